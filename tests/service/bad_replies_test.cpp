/*
 * Feeds malformed, oversized and randomly mutated replies to the reply reading path. Each must end
 * in one failure, stay within bounded memory, or at least never throw. The first tests serve a
 * scripted body from the service double and request the picture ad list or sign-in list, waiting
 * on an Outcome that counts successes and failures. badBodies builds its cases from validAdReply,
 * a well-formed three-row reply, and from nested, which builds deep brackets. The mutation test
 * skips the network and calls ReplyReader and reply::rows directly, so thousands of rounds stay
 * cheap.
 */
#include <random>

#include "platform/net/HttpResponse.h"
#include "service/ADShareModuleData.h"
#include "service/ReplyReader.h"
#include "service/ReplyShapes.h"
#include "service/UserModuleData.h"
#include "support/CostlyReplies.h"
#include "support/PeakMemory.h"
#include "support/ServiceTest.h"

namespace vk::test {
namespace {

// Three rows with every field set and result 1, the base that truncation and mutation cut into.
std::string validAdReply() {
    nlohmann::json rows = nlohmann::json::array();
    for (int id = 1; id <= 3; ++id) {
        rows.push_back({{"ID", id}, {"PicName", "图片"}, {"PicFile", "http://127.0.0.1/p.png"}, {"URL", "http://x/"},
                        {"Minute", 0.25}, {"SellerName", "商家"}, {"ViewTime", ""}});
    }
    return nlohmann::json{{"result", 1}, {"tip", "好"}, {"rows", rows}}.dump();
}

// nested("[", "]", 2) gives [[1]]; the inner text defaults to 1.
std::string nested(const std::string& open, const std::string& close, int depth, const std::string& inner = "1") {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    s += inner;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

// Replies that must end in a failure for a PicAdvertList request.
std::vector<std::pair<std::string, std::string>> badBodies() {
    std::vector<std::pair<std::string, std::string>> bodies;
    const std::string valid = validAdReply();
    // Prefixes at every ninth byte, starting with the empty body at n = 0, then the body missing
    // only its closing brace.
    for (size_t n = 0; n < valid.size(); n += 9) bodies.emplace_back("truncated at " + std::to_string(n), valid.substr(0, n));
    bodies.emplace_back("one byte short", valid.substr(0, valid.size() - 1));
    // Nesting from 300 to 200,000 levels, one case never closed, must fail like any other
    // unreadable reply.
    bodies.emplace_back("deep arrays", nested("[", "]", 100000));
    bodies.emplace_back("deep objects", nested("{\"a\":", "}", 50000));
    bodies.emplace_back("deep rows", "{\"result\":1,\"rows\":" + nested("[", "]", 300) + "}");
    bodies.emplace_back("deep unclosed", std::string(200000, '['));
    // Numbers past a double, past 64-bit integers, and a row ID of 1e300 must not be taken as a
    // result or an ID.
    bodies.emplace_back("result beyond double", R"({"result":1e400,"rows":[]})");
    bodies.emplace_back("result beyond 64 bits", R"({"result":123456789012345678901234567890})");
    bodies.emplace_back("negative huge result", R"({"result":-99999999999999999999999})");
    bodies.emplace_back("row id beyond 64 bits",
                        R"({"result":1,"rows":[{"ID":1e300,"PicName":"","PicFile":"","URL":"","Minute":1,"SellerName":"","ViewTime":""}]})");
    // Fields of the wrong JSON type, including a row ID as text and Minute as a list.
    bodies.emplace_back("result as list", R"({"result":[1],"rows":[]})");
    bodies.emplace_back("result as object", R"({"result":{"v":1}})");
    bodies.emplace_back("rows as object", R"({"result":1,"rows":{"ID":1}})");
    bodies.emplace_back("row id as word",
                        R"({"result":1,"rows":[{"ID":"abc","PicName":"","PicFile":"","URL":"","Minute":1,"SellerName":"","ViewTime":""}]})");
    bodies.emplace_back("row minute as list",
                        R"({"result":1,"rows":[{"ID":1,"PicName":"","PicFile":"","URL":"","Minute":[],"SellerName":"","ViewTime":""}]})");
    // Text that is not valid UTF-8: raw 0xff 0xfe, an overlong encoding, a lone surrogate escape
    // and a Latin-1 byte.
    bodies.emplace_back("invalid UTF-8 in a text", "{\"result\":1,\"tip\":\"\xff\xfe\",\"rows\":[]}");
    bodies.emplace_back("overlong UTF-8", "{\"result\":1,\"tip\":\"\xc0\xaf\"}");
    bodies.emplace_back("lone surrogate escape", R"({"result":1,"tip":"\ud800"})");
    bodies.emplace_back("Latin-1 bytes", "{\"result\":0,\"tip\":\"caf\xe9\"}");
    // The explicit length 16 keeps the NUL and the bytes after it, which the const char*
    // constructor would drop. Like two documents in a row, one complete document followed by more
    // text must fail.
    bodies.emplace_back("NUL then garbage", std::string("{\"result\":1}\0xyz", 16));
    bodies.emplace_back("two documents", R"({"result":1}{"result":1})");
    // Valid JSON that is not an object.
    bodies.emplace_back("null", "null");
    bodies.emplace_back("a text", "\"result\"");
    bodies.emplace_back("true", "true");
    bodies.emplace_back("random bytes", std::string("\x01\x02\x80\x90{[\"", 7));
    return bodies;
}

class BadRepliesTest : public ServiceTest {};

// Each bad body is served as text/plain and must give exactly one failure and no success. The
// failure message must not echo the invalid 0xff byte.
TEST_F(BadRepliesTest, EveryBadReplyEndsInOneFailureThroughTheRoad) {
    for (const auto& [name, body] : badBodies()) {
        SCOPED_TRACE(name);
        ScriptedReply reply;
        reply.body = body;
        reply.mimeType = "text/plain";
        service.reply("PicAdvertList", reply);
        Outcome<std::vector<PicAdvertModel>> outcome;
        ADShareModuleData::requestPicAdvertListWithAdvertPosID(AdvertPosEarnGrid, -1, nullptr, outcome.success(),
                                                               outcome.failure());
        ASSERT_TRUE(runUntil([&] { return outcome.done(); }));
        // settle runs after the outcome is done, so any later callback would still be counted
        // before the checks.
        settle();
        EXPECT_EQ(outcome.successes, 0);
        EXPECT_EQ(outcome.failures, 1);
        EXPECT_EQ(outcome.message.find("\xff"), std::string::npos);
    }
}

// Replies within the reply limit whose parsed value would take many times
// their size fail like any reply that cannot be read, and a plain reply of
// the same size is read. Either way the road takes at most 64 MB of memory
// more than it takes to carry a reply of that size (the first case, one long
// text, shows what carrying it takes here: the service double in this
// process packs and sends it, the HTTP client receives it).
TEST_F(BadRepliesTest, RepliesThatWouldTakeManyTimesTheirSizeFailWithinBoundedMemory) {
    // 8 << 20 is 8,388,608 bytes and 8192 less is 8,380,416. The plain body grows by rows of about
    // 4 KB until it reaches this size, so it stays below the limit asserted for every case.
    const size_t size = (8u << 20) - 8192;
    std::string plain = R"({"result":1,"tip":"","rows":[)";
    for (int i = 0; plain.size() < size; ++i) {
        if (i) plain += ',';
        plain += nlohmann::json{{"ID", i}, {"PicName", std::string(4000, 'p')}, {"PicFile", "http://127.0.0.1/p.png"},
                                {"URL", ""}, {"Minute", 0.5}, {"SellerName", "店"}, {"ViewTime", ""}}
                     .dump();
    }
    plain += "]}";
    struct Case {
        const char* name;
        std::string body;
        int successes;
    };
    // Only the plain reply may succeed; the long text comes first because its growth becomes the
    // baseline.
    const std::vector<Case> cases = {
        {"one long text", R"({"result":1,"tip":")" + std::string(size, 't') + R"(","rows":[]})", 0},
        {"2.7 million empty objects", repeatedRowsReply("{}"), 0},
        {"2.7 million empty arrays", repeatedRowsReply("[]"), 0},
        {"a million members", manyMembersReply(), 0},
        {"2,000 ads with 4 KB names", plain, 1},
    };
    // The first case's peak growth is taken as the cost of carrying a reply this size, and each
    // later case may exceed it by less than 64 MB.
    double carrying = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.body.size(), 8u << 20);
        ScriptedReply reply;
        reply.body = c.body;
        reply.mimeType = "text/plain";
        service.reply("PicAdvertList", reply);
        settle();
        // Memory is compared only when the peak mark can be reset, and not under AddressSanitizer.
        // VmRSS is the current resident size and VmHWM the peak since the reset, as Linux reports
        // them.
        const bool measured = resetPeakMemory() && !kAddressSanitizerBuild;
        const double before = statusMb("VmRSS:");
        {
            Outcome<std::vector<PicAdvertModel>> outcome;
            ADShareModuleData::requestPicAdvertListWithAdvertPosID(AdvertPosEarnGrid, -1, nullptr, outcome.success(),
                                                                   outcome.failure());
            // A longer wait than the default, for bodies of several MB.
            ASSERT_TRUE(runUntil([&] { return outcome.done(); }, 60));
            settle();
            EXPECT_EQ(outcome.successes, c.successes);
            EXPECT_EQ(outcome.failures, 1 - c.successes);
        }
        if (!measured) continue;
        const double growth = statusMb("VmHWM:") - before;
        if (carrying == 0) carrying = growth;
        else EXPECT_LT(growth - carrying, 64) << "peak resident memory beyond carrying the reply, MB";
    }
}

// Sign-in list replies with Days as text, a SignInDate as a list, or Days too large for an integer
// must each fail once with code 5 and the fixed reading message.
TEST_F(BadRepliesTest, ShapeDFailsOnWrongTypes) {
    const std::vector<std::string> bodies = {
        R"({"result":1,"Days":"many","TotalMinute":1,"Minute":1,"Notify":true,"Today":false,"rows":[]})",
        R"({"result":1,"Days":1,"TotalMinute":1,"Minute":1,"Notify":true,"Today":false,"rows":[{"SignInDate":[]}]})",
        R"({"result":1,"Days":1e300,"TotalMinute":1,"Minute":1,"Notify":true,"Today":false,"rows":[]})",
    };
    for (const auto& body : bodies) {
        SCOPED_TRACE(body);
        ScriptedReply reply;
        reply.body = body;
        service.reply("SignInList", reply);
        Outcome<SignInModel> outcome;
        UserModuleData::requestSignInList(nullptr, outcome.success(), outcome.failure());
        ASSERT_TRUE(runUntil([&] { return outcome.done(); }));
        EXPECT_EQ(outcome.failures, 1);
        EXPECT_EQ(outcome.message, "读取数据异常");
        EXPECT_EQ(outcome.code, 5);
    }
}

// Many more mutated replies than the road can carry in a test, through the
// same reading and mapping the road applies: each gives a failure value or
// a reply object whose rows map or are skipped; nothing throws or crashes.
TEST_F(BadRepliesTest, MutatedRepliesNeverCrashTheReading) {
    const std::string valid = validAdReply();
    std::mt19937 random(20160314);
    std::uniform_int_distribution<int> byte(0, 255);
    int failures = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string body = valid;
        // Rounds cycle through 1 to 4 edits.
        const int edits = 1 + round % 4;
        for (int e = 0; e < edits; ++e) {
            const size_t at = random() % body.size();
            // An edit overwrites one byte with any value, erases 1 to 8 bytes, or inserts one of
            // the 11 characters in the literal, each meaningful in JSON syntax.
            switch (random() % 3) {
            case 0: body[at] = static_cast<char>(byte(random)); break;
            case 1: body.erase(at, 1 + random() % 8); break;
            case 2: body.insert(at, 1, "[{\"}]:,\\0e-"[random() % 11]); break;
            }
            // Keeps the body non-empty so the next random() % body.size() never divides by zero.
            if (body.empty()) body = " ";
        }
        HttpResponse response;
        response.status = 200;
        response.mimeType = "application/json";
        response.body = body;
        ReplyReading reading;
        // A reading either fails or gives an object, whose result, tip and row mapping must then
        // not throw.
        ASSERT_NO_THROW(reading = ReplyReader::read(response));
        if (reading.kind == ReplyReading::Kind::failure) {
            ++failures;
            continue;
        }
        ASSERT_EQ(reading.kind, ReplyReading::Kind::object);
        ASSERT_NO_THROW(ReplyReader::resultOf(reading.object));
        ASSERT_NO_THROW(ReplyReader::tipOf(reading.object));
        ASSERT_NO_THROW(reply::rows<PicAdvertModel>(reading.object));
    }
    // At least one of the 3000 rounds must fail, showing the edits reach the failure path.
    EXPECT_GT(failures, 0) << "the mutations broke no reply";
}

} // namespace
} // namespace vk::test
