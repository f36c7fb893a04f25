// Building and signing one payment order text with a 2048-bit key, against
// a bare EVP_DigestSign (RSA-SHA1, PKCS#1 v1.5) of the same bytes with the
// same key. Target: the app's road at most 1.2 times the bare signature
// (counter "ratio" of BM_OrderRoadOverBareSign).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include "model/OrderModel.h"
#include "pay/AliPayManager.h"
#include "platform/storage/Settings.h"

namespace {

struct Fixture {
    EVP_PKEY* key = nullptr;
    std::string body;  // the settings' form: Base64 of the PKCS#8 key on one line
    vk::OrderModel order;
    std::string orderText;

    Fixture() {
        key = EVP_RSA_gen(2048);
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
        char* data = nullptr;
        long length = BIO_get_mem_data(bio, &data);
        std::string pem(data, static_cast<size_t>(length));
        BIO_free(bio);
        for (size_t i = pem.find('\n') + 1; i < pem.find("-----END"); ++i)
            if (pem[i] != '\n') body.push_back(pem[i]);
        vk::Settings::install(nlohmann::json{
            {"service", {{"host", "127.0.0.1"}, {"port", 10080}, {"scheme", "http"}}},
            {"alipay",
             {{"partner", "2088000000000000"}, {"sellerId", "seller@example.invalid"},
              {"showUrl", "m.alipay.example.invalid"}, {"privateKey", body}, {"returnScheme", "XboUgbDSS"}}}});
        order.OrderNo = "LS202612140001";
        order.Name = "30元话费";
        order.Describe = "充值320分钟通话时长";
        order.Price = 30;
        orderText = vk::AliPayManager::makeOrder(order).value().description();
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

std::string bareSign(EVP_PKEY* key, const std::string& text) {
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    EVP_PKEY_CTX* ctx = nullptr;
    EVP_DigestSignInit(md, &ctx, EVP_sha1(), nullptr, key);
    EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING);
    size_t length = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    EVP_DigestSign(md, nullptr, &length, data, text.size());
    std::string signature(length, '\0');
    EVP_DigestSign(md, reinterpret_cast<unsigned char*>(signature.data()), &length, data, text.size());
    EVP_MD_CTX_free(md);
    return signature;
}

void BM_BareDigestSign(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) benchmark::DoNotOptimize(bareSign(f.key, f.orderText));
}
BENCHMARK(BM_BareDigestSign)->Unit(benchmark::kMicrosecond);

// The order filled from the settings, its text, the signature, Base64,
// escaping and the signed text.
void BM_BuildAndSignOrder(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        auto text = vk::AliPayManager::signedOrder(f.order);
        if (!text) {
            state.SkipWithError("the order could not be signed");
            break;
        }
        benchmark::DoNotOptimize(text.value());
    }
}
BENCHMARK(BM_BuildAndSignOrder)->Unit(benchmark::kMicrosecond);

// Both, interleaved, so that machine load affects them alike.
void BM_OrderRoadOverBareSign(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Fixture& f = fixture();
    Clock::duration app{}, bare{};
    for (auto _ : state) {
        auto start = Clock::now();
        benchmark::DoNotOptimize(vk::AliPayManager::signedOrder(f.order).ok());
        auto middle = Clock::now();
        benchmark::DoNotOptimize(bareSign(f.key, f.orderText));
        auto end = Clock::now();
        app += middle - start;
        bare += end - middle;
    }
    state.counters["ratio"] = bare.count() ? static_cast<double>(app.count()) / static_cast<double>(bare.count()) : 0;
}
BENCHMARK(BM_OrderRoadOverBareSign)->Unit(benchmark::kMicrosecond)->Iterations(300);

} // namespace
