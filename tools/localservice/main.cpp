// velkor-localservice: the local stand-in of the service, answering the
// app's commands from the sample data set (tools/localservice/data) on a
// loopback port until it is stopped (SIGINT or SIGTERM).
//
//   velkor-localservice --settings FILE [--data DIR] [--alipay-public-key PEM] [--address-only]
//   velkor-localservice --port N [--data DIR] [--alipay-public-key PEM]
//   velkor-localservice --settings FILE --seed-address-book
//   velkor-localservice --help
//
// With settings it serves on the port of the settings' service when that
// service is this machine over plain http, and exits with code 3 when the
// settings name another service. Alipay's reports of paid orders count only
// with an order signed by the merchant's Alipay key: the stand-in checks
// them with the public half of the key the settings hold, or of the one
// --alipay-public-key names (a PEM file); without either, none counts. GET /health answers "velkor-localservice". --address-only prints "HOST PORT" and
// exits. --seed-address-book writes the sample address book into the data
// folder of the settings when it has none, and exits. --port 0 takes any
// free port. Usage and data errors exit with 2,
// a port that cannot be had with 1.

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "localservice/AddressBookSeed.h"
#include "localservice/AlipayPublicKey.h"
#include "localservice/LocalAddress.h"
#include "localservice/LocalService.h"
#include "localservice/SampleData.h"
#include "platform/core/Log.h"
#include "platform/storage/AppPaths.h"
#include "platform/storage/FileIO.h"
#include "platform/storage/Settings.h"
#include "service/AppSettings.h"
#include "support/ServiceDouble.h"

namespace {

constexpr int kNotLocal = 3;

constexpr const char* kUsage =
    "usage: velkor-localservice --settings FILE [--data DIR] [--alipay-public-key PEM] [--address-only]\n"
    "       velkor-localservice --port N [--data DIR] [--alipay-public-key PEM]\n"
    "       velkor-localservice --settings FILE --seed-address-book\n";

int usage(const std::string& problem) {
    std::cerr << "velkor-localservice: " << problem << "\n" << kUsage;
    return 2;
}

int help() {
    std::cout << "velkor-localservice: the local stand-in of the Velkor service, with sample data.\n\n"
              << kUsage
              << "\n"
                 "  --settings FILE          serve on the port of the settings' service (exit 3 when\n"
                 "                           the settings name a service on another machine)\n"
                 "  --port N                 serve on 127.0.0.1:N (0: any free port)\n"
                 "  --data DIR               the sample data folder\n"
                 "  --alipay-public-key PEM  the public half of the merchant's Alipay key (with\n"
                 "                           --settings: else that of the settings' own key); a paid\n"
                 "                           order counts only when that key verifies its signature\n"
                 "  --address-only           print the settings' \"HOST PORT\" and exit\n"
                 "  --seed-address-book      write the sample address book into the settings' data\n"
                 "                           folder when it has none, and exit\n"
                 "  --help                   this text\n"
                 "\nIt serves until SIGINT or SIGTERM; GET /health answers its name.\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::optional<std::filesystem::path> settingsFile;
    std::optional<int> port;
    std::filesystem::path dataDir = VELKOR_LOCALSERVICE_DATA_DIR;
    std::optional<std::filesystem::path> publicKeyFile;
    bool addressOnly = false;
    bool seed = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto next = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        if (arg == "--help" || arg == "-h") {
            return help();
        } else if (arg == "--alipay-public-key") {
            auto value = next();
            if (!value) return usage("--alipay-public-key needs a file");
            publicKeyFile = *value;
        } else if (arg == "--settings") {
            auto value = next();
            if (!value) return usage("--settings needs a file");
            settingsFile = *value;
        } else if (arg == "--port") {
            auto value = next();
            try {
                size_t used = 0;
                port = value ? std::stoi(*value, &used) : -1;
                if (value && used != value->size()) port = -1;
            } catch (const std::exception&) {
                port = -1;
            }
            if (*port < 0 || *port > 65535) return usage("--port needs a number from 0 to 65535");
        } else if (arg == "--data") {
            auto value = next();
            if (!value) return usage("--data needs a folder");
            dataDir = *value;
        } else if (arg == "--seed-address-book") {
            seed = true;
        } else if (arg == "--address-only") {
            addressOnly = true;
        } else {
            return usage("unknown argument " + arg);
        }
    }
    if (settingsFile.has_value() == port.has_value()) return usage("give either --settings or --port");
    if (addressOnly && !settingsFile) return usage("--address-only goes with --settings");
    if (seed && !settingsFile) return usage("--seed-address-book goes with --settings");

    std::string publicKey;
    if (publicKeyFile) {
        auto text = vk::readFile(*publicKeyFile);
        if (!text || text->find("-----BEGIN PUBLIC KEY-----") == std::string::npos) {
            std::cerr << "velkor-localservice: " << publicKeyFile->string() << " holds no PEM public key\n";
            return 2;
        }
        publicKey = *text;
    }

    std::string host = "127.0.0.1";
    if (settingsFile) {
        auto settings = vk::Settings::load(*settingsFile);
        if (!settings) {
            std::cerr << "velkor-localservice: " << settings.error().message << "\n";
            return 2;
        }
        std::string why;
        if (seed) {
            vk::AppPaths::configure(vk::AppSettings::dataRoot(*settings.value()));
            if (vk::localservice::seedAddressBook(dataDir, vk::AppPaths::current().addressBookFile(), &why)) return 0;
            std::cerr << "velkor-localservice: " << why << "\n";
            return 2;
        }
        auto address = vk::localservice::localAddressFor(*settings.value(), &why);
        if (!address) {
            std::cerr << "velkor-localservice: no local stand-in: " << why << "\n";
            return kNotLocal;
        }
        if (addressOnly) {
            std::cout << address->host << " " << address->port << "\n";
            return 0;
        }
        host = address->host;
        port = address->port;
        if (!publicKeyFile) {
            if (auto derived = vk::localservice::alipayPublicKeyOf(*settings.value())) publicKey = *derived;
        }
    }

    // The signals are taken by sigwait below; blocked before the server's
    // threads start, so none of them takes one.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::optional<vk::test::ServiceDouble> service;
    try {
        service.emplace(*port);
    } catch (const std::exception& e) {
        std::cerr << "velkor-localservice: " << e.what() << "\n";
        return 1;
    }
    service->setRecording(false);
    const std::string baseUrl = "http://" + host + ":" + std::to_string(service->port());
    try {
        vk::localservice::LocalService local(vk::localservice::SampleData::load(dataDir, baseUrl));
        if (!publicKey.empty()) local.setAlipayPublicKey(publicKey);
        else vk::log::warning("local service: no Alipay key to check paid orders with (the settings hold none that can be read): no Alipay payment will count");
        local.install(*service);
        std::cout << "velkor-localservice: the local stand-in of the service listens on " << baseUrl
                  << " (sample data: " << dataDir.string() << ")" << std::endl;
        vk::log::info("local service: listening on " + baseUrl);
        int signal = 0;
        sigwait(&stopSignals, &signal);
        vk::log::info("local service: stopped");
        service.reset();  // stops serving before the handlers' owner goes
    } catch (const vk::localservice::SampleDataError& e) {
        std::cerr << "velkor-localservice: " << e.what() << "\n";
        return 2;
    }
    return 0;
}
