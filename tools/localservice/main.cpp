// velkor-localservice: the local stand-in of the service, answering the
// app's commands from the sample data set (tools/localservice/data) on a
// loopback port until it is stopped (SIGINT or SIGTERM).
//
//   velkor-localservice --settings FILE [--data DIR] [--address-only]
//   velkor-localservice --port N [--data DIR]
//   velkor-localservice --settings FILE --seed-address-book
//
// With settings it serves on the port of the settings' service when that
// service is this machine over plain http, and exits with code 3 when the
// settings name another service. --address-only prints "HOST PORT" and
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
#include "localservice/LocalAddress.h"
#include "localservice/LocalService.h"
#include "localservice/SampleData.h"
#include "platform/core/Log.h"
#include "platform/storage/AppPaths.h"
#include "platform/storage/Settings.h"
#include "support/ServiceDouble.h"

namespace {

constexpr int kNotLocal = 3;

int usage(const std::string& problem) {
    std::cerr << "velkor-localservice: " << problem << "\n"
              << "usage: velkor-localservice --settings FILE [--data DIR] [--address-only]\n"
              << "       velkor-localservice --port N [--data DIR]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::optional<std::filesystem::path> settingsFile;
    std::optional<int> port;
    std::filesystem::path dataDir = VELKOR_LOCALSERVICE_DATA_DIR;
    bool addressOnly = false;
    bool seed = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto next = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        if (arg == "--settings") {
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

    std::string host = "127.0.0.1";
    if (settingsFile) {
        auto settings = vk::Settings::load(*settingsFile);
        if (!settings) {
            std::cerr << "velkor-localservice: " << settings.error().message << "\n";
            return 2;
        }
        std::string why;
        if (seed) {
            vk::Settings::install(settings.value());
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
