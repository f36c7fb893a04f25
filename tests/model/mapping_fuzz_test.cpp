// Bad replies through the mapping: truncated, deeply nested, huge numbers,
// wrong kinds and bytes that are not UTF-8. Each makes no model; none
// crashes, hangs or leaks.
#include <gtest/gtest.h>

#include <random>

#include "ModelCatalogue.h"

namespace vk::test {
namespace {

TEST(MappingFuzz, EveryTruncationOfAReplyMakesNoModel) {
    for (const auto& row : catalogue()) {
        const std::string text = row.full.dump();
        ASSERT_TRUE(row.makesFromText(text)) << row.model;
        for (std::size_t n = 0; n < text.size(); ++n) {
            EXPECT_FALSE(row.makesFromText(std::string_view(text).substr(0, n))) << row.model << " cut at " << n;
        }
    }
}

TEST(MappingFuzz, DeepNestingMakesNoModel) {
    auto nested = [](std::size_t depth, const std::string& inner = "") {
        return std::string(depth, '[') + inner + std::string(depth, ']');
    };
    const auto& page = catalogueRow("PayRecordModel");
    const std::string head = R"({"result":1,"total":1,"page":1,"records":1,"rows":)";
    struct Case {
        std::string text;
        bool parses;  // JSON the parser takes (only the page refuses it)
    };
    const Case cases[] = {
        {nested(100000), false},                                      // a bare tower
        {head + nested(100000) + "}", false},                         // a tower as the rows
        {head + nested(300, "{}") + "}", false},                      // deeper than the parser takes
        {head + "[" + std::string(5000, '{') + "}", false},           // unbalanced
        {R"({"result":1,"Unknown":)" + nested(100000) + "}", false},  // under a key of no property
        {head + nested(50, R"({"OrderNo":"1","Price":1})") + "}", true},  // nested arrays are not rows
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(page.makesFromText(c.text)) << c.text.substr(0, 80);
        EXPECT_EQ(catalogueRow("RootModel").makesFromText(c.text), c.parses) << c.text.substr(0, 80);
    }
}

TEST(MappingFuzz, NumbersBeyondTheirKindMakeNoModel) {
    struct Case {
        const char* model;
        const char* key;
        const char* number;  // JSON text of the value
    };
    const Case cases[] = {
        {"RootModel", "result", "2147483648"},
        {"RootModel", "result", "-2147483649"},
        {"RootModel", "result", "1e400"},
        {"RootModel", "result", "\"99999999999999999999\""},
        {"UserModel", "ID", "9223372036854775808"},
        {"UserModel", "ID", "18446744073709551616"},
        {"UserModel", "ID", "1e19"},
        {"UserModel", "Level", "-1e300"},
        {"UserModel", "Money", "1e309"},
        {"UserModel", "Money", "\"1e309\""},
        {"UserModel", "Money", "\"NaN\""},
        {"UserModel", "Money", "\"inf\""},
        {"OrderModel", "Price", "1e309"},
        {"OrderModel", "State", "1e30"},
        {"AppModel", "Size", "-3.5e38"},
        {"PicAdvertModel", "ID", "123456789012345678901234567890"},
        {"PayRecordModel", "total", "9.3e18"},
    };
    for (const auto& c : cases) {
        const auto& row = catalogueRow(c.model);
        Json probe = row.full;
        probe[c.key] = "@@";
        std::string marked = probe.dump();
        marked.replace(marked.find("\"@@\""), 4, c.number);
        EXPECT_FALSE(row.makesFromText(marked)) << c.model << "." << c.key << " = " << c.number;
    }
}

// A present value of a kind that does not convert makes no model, on every
// key of every model: containers for scalars, non-numeric text for numbers,
// anything but an array of objects for lists.
TEST(MappingFuzz, WrongKindsOnEveryKeyMakeNoModel) {
    for (const auto& row : catalogue()) {
        for (const auto& [key, value] : row.full.items()) {
            std::vector<Json> wrong;
            if (value.is_array()) {
                wrong = {Json(1), Json("rows"), Json::object(), Json::array({"text"}), Json::array({Json::array()}),
                         Json::array({nullptr})};
            } else {
                wrong = {Json::array(), Json::object(), Json::array({value}), Json{{"value", value}}};
                if (value.is_number() || value.is_boolean()) {
                    for (const char* text : {"abc", "", "1,5", "0x10", "1 2", "++1"}) wrong.emplace_back(text);
                }
            }
            for (const auto& bad : wrong) {
                Json object = row.full;
                object[key] = bad;
                EXPECT_FALSE(row.mapped(object)) << row.model << "." << key << " = " << bad.dump();
            }
        }
    }
}

TEST(MappingFuzz, BytesThatAreNotUtf8MakeNoModel) {
    const std::string bad[] = {"\xff", "\xfe\xff", "\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf8\x88\x80\x80\x80",
                               "ok\x80", std::string("nul\0x", 5)};
    for (const auto& row : catalogue()) {
        for (const auto& [key, value] : row.full.items()) {
            if (!value.is_string()) continue;
            for (const auto& bytes : bad) {
                Json probe = row.full;
                probe[key] = "@@";
                std::string text = probe.dump();
                text.replace(text.find("\"@@\""), 4, "\"" + bytes + "\"");
                EXPECT_FALSE(row.makesFromText(text)) << row.model << "." << key;
            }
        }
        // In a key, too.
        std::string text = row.full.dump();
        text.insert(1, "\"\xff\xfe\":1,");
        EXPECT_FALSE(row.makesFromText(text)) << row.model;
    }
}

// Random damage: whatever the mapping makes of it, it makes without a
// crash, and a model it does make writes back to text that reads back.
TEST(MappingFuzz, RandomDamageNeverCrashesAndMadeModelsRoundTrip) {
    std::mt19937 random(20240101);
    const char alphabet[] = "{}[]\",:0123456789.eE+-truefalsn \\u\xff\x80";
    int made = 0, refused = 0;
    for (const auto& row : catalogue()) {
        const std::string text = row.full.dump();
        for (int round = 0; round < 2000; ++round) {
            std::string damaged = text;
            const int edits = 1 + static_cast<int>(random() % 4);
            for (int e = 0; e < edits; ++e) {
                const std::size_t at = random() % damaged.size();
                const char c = alphabet[random() % (sizeof(alphabet) - 1)];
                switch (random() % 3) {
                case 0: damaged[at] = c; break;
                case 1: damaged.insert(damaged.begin() + static_cast<std::ptrdiff_t>(at), c); break;
                default: if (damaged.size() > 1) damaged.erase(at, 1);
                }
            }
            auto parsed = json::parseText(damaged);
            auto written = parsed ? row.mapped(*parsed) : std::nullopt;
            if (!written) {
                EXPECT_FALSE(row.makesFromText(damaged));
                ++refused;
                continue;
            }
            ++made;
            auto again = row.mapped(*written);
            ASSERT_TRUE(again) << row.model << ": " << damaged;
            EXPECT_EQ(again->dump(), written->dump());
        }
    }
    // The damage must reach both outcomes for the test to mean anything.
    EXPECT_GT(made, 0);
    EXPECT_GT(refused, 0);
}

} // namespace
} // namespace vk::test
