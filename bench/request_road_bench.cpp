// One command on the loopback interface, from the moment it is sent to the
// moment its success block runs on the main queue, beside the floor of the
// same run: a plain libcurl request (one easy handle, no threads) for the
// same command from the same server.
//
//   BM_CurlEasyFloor        libcurl alone: POST, reply read, the handle kept
//   BM_HttpClientReply      HttpClient::send until its completion runs (on
//                           the global queue), the main thread waiting on a
//                           condition variable
//   BM_CommandToSuccess     NetworkHelper::requestForModule until the
//                           success block runs, the main thread turning the
//                           run loop as the headless shell does; interleaved
//                           with plain requests for its command_over_floor
//
// Target: command_over_floor at most 2.
// The server is the service double on 127.0.0.1, which closes every
// connection after one reply, so every figure includes a TCP connect.

#include <benchmark/benchmark.h>

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <vector>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Reachability.h"
#include "platform/storage/Settings.h"
#include "service/NetworkHelper.h"
#include "service/ProjDataConfig.h"
#include "service/RequestParams.h"
#include "support/ServiceDouble.h"

namespace {

constexpr const char* kCommand = "GetServerTime";

// A reply the size of a typical small command's.
nlohmann::json smallReply() {
    return {{"result", 1}, {"tip", "获取成功"}, {"total", 1}, {"rows", {{{"ServerTime", "2024-03-15 10:20:00"}}}}};
}

// The service double and the settings that point the app at it, shared by
// every benchmark of the run.
struct Road {
    vk::test::ServiceDouble service;

    Road() {
        service.setRecording(false);
        service.reply(kCommand, smallReply());
        vk::Settings::install(nlohmann::json{
            {"service", {{"host", service.host()}, {"port", service.port()}, {"scheme", "http"}}},
            {"reachability", {{"probeHost", "127.0.0.1"}}}});
        vk::Reachability::setStatusForTesting(vk::Reachability::Status::wifi);
        vk::RunLoop::main().adoptCurrentThread();
    }

    std::string commandUrl() const { return vk::ProjDataConfig::GET_BASE_URL() + kCommand + ".aspx"; }

    static Road& shared() {
        static Road road;
        return road;
    }
};

const char* kFormBody = "OS=IOS&SellerID=0&ShareUserID=-1&apiVersion=1.0&UserID=-1";

size_t collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// The floor: one libcurl easy handle posting the command's form, as a
// program with no threads of its own would.
class PlainRequest {
public:
    explicit PlainRequest(std::string url) : url_(std::move(url)) {
        headers_ = curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
        headers_ = curl_slist_append(headers_, "Expect:");
    }
    ~PlainRequest() {
        curl_slist_free_all(headers_);
        curl_easy_cleanup(easy_);
    }
    PlainRequest(const PlainRequest&) = delete;
    PlainRequest& operator=(const PlainRequest&) = delete;

    // True when the command's reply arrived whole.
    bool perform() {
        body_.clear();
        curl_easy_setopt(easy_, CURLOPT_URL, url_.c_str());
        curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, kFormBody);
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, &body_);
        return curl_easy_perform(easy_) == CURLE_OK && body_.find("\"result\":1") != std::string::npos;
    }

private:
    std::string url_;
    CURL* easy_ = curl_easy_init();
    curl_slist* headers_ = nullptr;
    std::string body_;
};

double microsecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    auto middle = values.begin() + values.size() / 2;
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

void BM_CurlEasyFloor(benchmark::State& state) {
    PlainRequest plain(Road::shared().commandUrl());
    for (auto _ : state) {
        if (!plain.perform()) {
            state.SkipWithError("the plain request failed");
            break;
        }
    }
}
BENCHMARK(BM_CurlEasyFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_HttpClientReply(benchmark::State& state) {
    Road& road = Road::shared();
    const std::string url = road.commandUrl();
    std::mutex mutex;
    std::condition_variable replied;
    for (auto _ : state) {
        bool done = false;
        int status = 0;
        vk::HttpClient::shared().post(url, {{"Content-Type", "application/x-www-form-urlencoded"}}, kFormBody, 30,
                                      [&](const vk::HttpResponse& response) {
                                          std::lock_guard lock(mutex);
                                          status = response.status;
                                          done = true;
                                          replied.notify_one();
                                      });
        std::unique_lock lock(mutex);
        replied.wait(lock, [&] { return done; });
        if (status != 200) {
            state.SkipWithError("the client's request failed");
            break;
        }
    }
}
BENCHMARK(BM_HttpClientReply)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Each iteration also times one plain request, outside the measured time,
// so that the ratio compares the two under the same load: the counters give
// the medians of both and command_over_floor, their ratio.
void BM_CommandToSuccess(benchmark::State& state) {
    Road& road = Road::shared();
    PlainRequest plain(road.commandUrl());
    vk::RunLoop& loop = vk::RunLoop::main();
    std::vector<double> commandTimes, floorTimes;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bool succeeded = false, failed = false;
        vk::RequestParams params;
        vk::NetworkHelper::insertUserInfoToDictionary(params);
        vk::NetworkHelper::requestForModule<std::string>(
            kCommand, params,
            [](const nlohmann::json& reply) { return reply["rows"][0]["ServerTime"].get<std::string>(); },
            [&](const std::string& time) { succeeded = !time.empty(); },
            [&](const std::string&, std::int32_t) { failed = true; });
        while (!succeeded && !failed) loop.runOnce(0.05);
        commandTimes.push_back(microsecondsSince(start));
        if (failed) {
            state.SkipWithError("the command failed");
            break;
        }

        state.PauseTiming();
        const auto floorStart = std::chrono::steady_clock::now();
        const bool plainOk = plain.perform();
        floorTimes.push_back(microsecondsSince(floorStart));
        state.ResumeTiming();
        if (!plainOk) {
            state.SkipWithError("the plain request failed");
            break;
        }
    }
    const double command = median(commandTimes), floor = median(floorTimes);
    state.counters["command_us"] = command;
    state.counters["curl_floor_us"] = floor;
    state.counters["command_over_floor"] = floor > 0 ? command / floor : 0;
}
BENCHMARK(BM_CommandToSuccess)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
