/*
 * Tests the schema-driven JSON mapping. Each model builds its schema once, and `vj::decode`,
 * `encode`, `toJsonText`, `fromJsonText`, `decodeList`, `decodeEach` and `encodeList` all use that
 * schema to move values between `Json` and the struct. The tests check which inputs make a model
 * and which make none, and the exact failure reason written through the optional string pointer.
 * They also cover key renames in both directions, inherited base schemas, and round trips that
 * must compare equal through the defaulted `operator==`. Table tests change one property of a
 * known-good object at a time, and fuzz tables of malformed text check that failure is reported
 * rather than thrown.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/Mapping.h"

using vk::json::Json;
namespace vj = vk::json;

namespace {

// Small models shaped like the app's replies: a common reply, a user with a
// renamed key, a page of rows that inherits the common reply, and models
// with every kind of property.

struct Reply {
    int result = 0;
    std::optional<std::string> tip;
    // The defaulted comparison lets the round-trip tests compare whole models at once, including
    // the optional members.
    bool operator==(const Reply&) const = default;
    static const vj::Schema<Reply>& jsonSchema() {
        // A function-local static, so every decode and encode of `Reply` shares one schema built
        // on first use. `field` makes `result` required, while `optional` lets `tip` be absent or
        // null and leaves it empty then.
        static const auto schema =
            vj::Schema<Reply>("Reply").field(&Reply::result, "result").optional(&Reply::tip, "tip");
        return schema;
    }
};

struct Account {
    std::int64_t userId = 0;
    std::string ConsumerNo;
    std::optional<std::string> enablePassWord;
    std::int64_t Level = 0;
    double Money = 0;
    std::optional<std::string> ShopURL;
    std::string SMinute;
    bool operator==(const Account&) const = default;
    static const vj::Schema<Account>& jsonSchema() {
        // `keyMap` makes the JSON key `ID` stand for `userId` both when reading and when writing.
        // Once renamed, the member name `userId` is no longer looked up in the input at all.
        static const auto schema = vj::Schema<Account>("Account")
                                       .keyMap("ID", "userId") // before the field: order does not matter
                                       .field(&Account::userId, "userId")
                                       .field(&Account::ConsumerNo, "ConsumerNo")
                                       .optional(&Account::enablePassWord, "enablePassWord")
                                       .field(&Account::Level, "Level")
                                       .field(&Account::Money, "Money")
                                       .optional(&Account::ShopURL, "ShopURL")
                                       .field(&Account::SMinute, "SMinute");
        return schema;
    }
};

struct Order {
    std::string OrderNo;
    std::optional<std::string> Name;
    float Price = 0;
    std::optional<std::int64_t> State;
    bool operator==(const Order&) const = default;
    static const vj::Schema<Order>& jsonSchema() {
        static const auto schema = vj::Schema<Order>("Order")
                                       .field(&Order::OrderNo, "OrderNo")
                                       .optional(&Order::Name, "Name")
                                       .field(&Order::Price, "Price")
                                       .optional(&Order::State, "State");
        return schema;
    }
};

struct OrderPage : Reply {
    std::int64_t total = 0;
    std::vector<Order> OrderList;
    bool operator==(const OrderPage&) const = default;
    static const vj::Schema<OrderPage>& jsonSchema() {
        // `inherit` brings in `Reply`'s properties with their own rules, so `result` stays
        // required and `tip` optional here. This `keyMap` comes after the field it renames, which
        // is the opposite order to `Account`.
        static const auto schema = vj::Schema<OrderPage>("OrderPage")
                                       .inherit(Reply::jsonSchema())
                                       .field(&OrderPage::total, "total")
                                       .field(&OrderPage::OrderList, "OrderList")
                                       .keyMap("rows", "OrderList");
        return schema;
    }
};

struct Upgrade : Reply {
    std::string URL;
    bool Force = false;
    bool operator==(const Upgrade&) const = default;
    static const vj::Schema<Upgrade>& jsonSchema() {
        // `Force` is a required bool on top of the inherited `Reply` properties. A number such as
        // 0 is accepted for it and read as false.
        static const auto schema = vj::Schema<Upgrade>("Upgrade")
                                       .inherit(Reply::jsonSchema())
                                       .field(&Upgrade::URL, "URL")
                                       .field(&Upgrade::Force, "Force");
        return schema;
    }
};

// Declares its base's members itself instead of inheriting the base schema.
struct PlainPage : Reply {
    std::vector<std::string> rows;
    bool operator==(const PlainPage&) const = default;
    static const vj::Schema<PlainPage>& jsonSchema() {
        // Only `result` is declared from the base, so `tip` is neither read nor written for this
        // model even when the input carries it.
        static const auto schema = vj::Schema<PlainPage>("PlainPage")
                                       .field(&PlainPage::result, "result")
                                       .field(&PlainPage::rows, "rows");
        return schema;
    }
};

struct ShareWay {
    std::string URL, Title, Content;
    bool operator==(const ShareWay&) const = default;
    static const vj::Schema<ShareWay>& jsonSchema() {
        // `optional` is used on plain strings here. An absent key leaves the empty default, and
        // with nothing required, any object decodes.
        static const auto schema = vj::Schema<ShareWay>("ShareWay")
                                       .optional(&ShareWay::URL, "URL")
                                       .optional(&ShareWay::Title, "Title")
                                       .optional(&ShareWay::Content, "Content");
        return schema;
    }
};

// One property of each kind, all required except `note`.
struct Kinds {
    std::int32_t i32 = 0;
    std::int64_t i64 = 0;
    double real = 0;
    float single = 0;
    bool flag = false;
    std::string text;
    Reply nested;
    std::vector<std::string> tags;
    Json extra;
    std::optional<std::string> note;
    bool operator==(const Kinds&) const = default;
    static const vj::Schema<Kinds>& jsonSchema() {
        // Every member except `note` uses `field`, so dropping or spoiling any one of them leaves
        // no model.
        static const auto schema = vj::Schema<Kinds>("Kinds")
                                       .field(&Kinds::i32, "i32")
                                       .field(&Kinds::i64, "i64")
                                       .field(&Kinds::real, "real")
                                       .field(&Kinds::single, "single")
                                       .field(&Kinds::flag, "flag")
                                       .field(&Kinds::text, "text")
                                       .field(&Kinds::nested, "nested")
                                       .field(&Kinds::tags, "tags")
                                       .field(&Kinds::extra, "extra")
                                       .optional(&Kinds::note, "note");
        return schema;
    }
};

// Every property is present and valid, so a test can overwrite one key and attribute any change in
// outcome to that key alone.
Json validKinds() {
    return Json::parse(R"({"i32": 1, "i64": 2, "real": 2.5, "single": 0.5, "flag": true, "text": "t",
                          "nested": {"result": 1}, "tags": ["a"], "extra": {"k": [1]}, "note": "n"})");
}

// Carries `ID` rather than `userId`, leaves out the optional `enablePassWord` and `ShopURL`, and
// adds an `Unknown` key that the schema does not declare.
Json accountRow() {
    return Json::parse(R"({"ID": 42, "ConsumerNo": "13800138000", "Level": 3, "Money": 12.5,
                          "SMinute": "100分钟", "Unknown": [1, 2]})");
}

} // namespace

TEST(JsonMapping, RequiredOnlyReplyMakesModelAndMissingRequiredMakesNone) {
    // A required field present with no optional members makes a model, with `tip` left empty.
    auto reply = vj::decode<Reply>(Json{{"result", 1}});
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->result, 1);
    EXPECT_FALSE(reply->tip);

    std::string why;
    // The reason has the form "<Model>.<json key>: <cause>". A missing key and an explicit null
    // both refuse a required field, but they give different causes.
    EXPECT_FALSE(vj::decode<Reply>(Json{{"tip", "hello"}}, &why));
    EXPECT_EQ(why, "Reply.result: missing");
    EXPECT_FALSE(vj::decode<Reply>(Json{{"result", nullptr}, {"tip", "x"}}, &why));
    EXPECT_EQ(why, "Reply.result: null");
}

TEST(JsonMapping, TextNumberAndNumberTextConvert) {
    // Text "1" is read as the int 1, and the number 5 is read as the text "5".
    auto reply = vj::decode<Reply>(Json{{"result", "1"}, {"tip", 5}});
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->result, 1);
    EXPECT_EQ(reply->tip, "5");
}

TEST(JsonMapping, KeyMapRenamesBothWaysAndOptionalMissingStaysEmpty) {
    auto user = vj::decode<Account>(accountRow());
    ASSERT_TRUE(user);
    EXPECT_EQ(user->userId, 42);
    EXPECT_FALSE(user->ShopURL);
    EXPECT_FALSE(user->enablePassWord);
    EXPECT_EQ(user->SMinute, "100分钟");

    // The property name itself is not a key once the key map renames it.
    Json byName = accountRow();
    // With `ID` removed and `userId` supplied, nothing is found under the mapped key, so the
    // reason names `ID`, not the member.
    byName.erase("ID");
    byName["userId"] = 42;
    std::string why;
    EXPECT_FALSE(vj::decode<Account>(byName, &why));
    EXPECT_EQ(why, "Account.ID: missing");

    Json noMinute = accountRow();
    noMinute.erase("SMinute");
    // `SMinute` is required, so its absence alone refuses the whole account.
    EXPECT_FALSE(vj::decode<Account>(noMinute));
    Json nullShop = accountRow();
    // Null for an optional property makes a model with that property empty rather than failing.
    nullShop["ShopURL"] = nullptr;
    ASSERT_TRUE(vj::decode<Account>(nullShop));
    EXPECT_FALSE(vj::decode<Account>(nullShop)->ShopURL);
}

TEST(JsonMapping, WrittenModelCarriesJsonKeysAndReadsBackEqual) {
    auto user = vj::decode<Account>(accountRow());
    ASSERT_TRUE(user);
    user->enablePassWord = "typed";

    // Written output uses the JSON keys, leaves out empty optionals and never includes keys like
    // `Unknown` that were only seen on input.
    Json written = vj::encode(*user);
    EXPECT_TRUE(written.contains("ID"));
    EXPECT_FALSE(written.contains("userId"));
    EXPECT_FALSE(written.contains("ShopURL")); // empty optional left out
    EXPECT_FALSE(written.contains("Unknown"));
    EXPECT_EQ(written["enablePassWord"], "typed");

    const std::string text = vj::toJsonText(*user);
    // Text round trip through `toJsonText` and `fromJsonText`. `Money` 12.5 is exact in binary, so
    // whole-model equality holds.
    auto back = vj::fromJsonText<Account>(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, *user);

    // A written page keeps the renamed list key and its elements' optionals.
    OrderPage page;
    page.result = 1;
    page.total = 3;
    // The second order has no `Name` or `State`, so its written element must lack those keys. Its
    // 0.1f `Price` must also survive the trip through text, which depends on the short float form
    // checked further down.
    page.OrderList = {Order{"A1", "月卡", 30.0f, 1}, Order{"A2", std::nullopt, 0.1f, std::nullopt}};
    Json pageJson = vj::encode(page);
    ASSERT_TRUE(pageJson.contains("rows"));
    // Index 1 is the second order, whose `Name` is empty.
    EXPECT_FALSE(pageJson["rows"][1].contains("Name"));
    EXPECT_FALSE(pageJson.contains("tip"));
    auto pageBack = vj::fromJsonText<OrderPage>(vj::toJsonText(page));
    ASSERT_TRUE(pageBack);
    EXPECT_EQ(*pageBack, page);
}

TEST(JsonMapping, ModelWithEveryKindRoundTrips) {
    auto kinds = vj::decode<Kinds>(validKinds());
    ASSERT_TRUE(kinds);
    EXPECT_EQ(kinds->tags, std::vector<std::string>{"a"});
    EXPECT_EQ(kinds->extra, Json::parse(R"({"k": [1]})"));
    EXPECT_EQ(kinds->nested.result, 1);
    // Every kind of property, including the nested model, the text list and the raw `Json`, must
    // come back equal after a text round trip.
    auto back = vj::fromJsonText<Kinds>(vj::toJsonText(*kinds));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, *kinds);
}

TEST(JsonMapping, InheritedPropertiesAreRequiredAsInTheBase) {
    // The second row has `OrderNo` as the number 7, which becomes the text "7". Its `Price` is the
    // text "0.1", which becomes the float 0.1f.
    auto page = vj::decode<OrderPage>(Json::parse(
        R"({"result": 1, "total": 2, "rows": [{"OrderNo": "A1", "Price": 30}, {"OrderNo": 7, "Price": "0.1", "State": 1}]})"));
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->tip);
    ASSERT_EQ(page->OrderList.size(), 2u);
    EXPECT_EQ(page->OrderList[0].OrderNo, "A1");
    EXPECT_FALSE(page->OrderList[0].Name);
    EXPECT_FALSE(page->OrderList[0].State);
    EXPECT_EQ(page->OrderList[1].OrderNo, "7");
    EXPECT_FLOAT_EQ(page->OrderList[1].Price, 0.1f);
    EXPECT_EQ(page->OrderList[1].State, 1);

    std::string why;
    // Failure reasons use the derived model's name even for the inherited `result`. For the list,
    // they use the JSON key `rows`, not the member name `OrderList`.
    EXPECT_FALSE(vj::decode<OrderPage>(Json::parse(R"({"total": 1, "rows": []})"), &why));
    EXPECT_EQ(why, "OrderPage.result: missing");
    EXPECT_FALSE(vj::decode<OrderPage>(Json::parse(R"({"result": 1, "total": 1})"), &why));
    EXPECT_EQ(why, "OrderPage.rows: missing");

    // An optional `tip` being present does not make up for the missing required `Force`.
    EXPECT_FALSE(vj::decode<Upgrade>(Json::parse(R"({"result": 1, "tip": "new", "URL": "u"})"), &why));
    EXPECT_EQ(why, "Upgrade.Force: missing");
    auto upgrade = vj::decode<Upgrade>(Json::parse(R"({"result": 1, "URL": "u", "Force": 0})"));
    ASSERT_TRUE(upgrade);
    EXPECT_FALSE(upgrade->Force);
}

TEST(JsonMapping, BaseMembersCanBeDeclaredDirectly) {
    // The second element of `rows` is the number 2, read as the text "2". `tip` is dropped because
    // this schema never declares it.
    auto page = vj::decode<PlainPage>(Json::parse(R"({"result": 4, "tip": "ignored", "rows": ["a", 2]})"));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->result, 4);
    EXPECT_FALSE(page->tip); // not declared here: not read
    EXPECT_EQ(page->rows, (std::vector<std::string>{"a", "2"}));
    // `encode` writes only the declared `result` and `rows`.
    EXPECT_EQ(vj::encode(*page), Json::parse(R"({"result": 4, "rows": ["a", "2"]})"));
}

TEST(JsonMapping, FloatsAreWrittenInTheirShortestForm) {
    Order order{"A1", std::nullopt, 0.1f, std::nullopt};
    // A float is written in its shortest decimal form, 0.1 rather than its full double expansion.
    // Empty optionals are left out.
    EXPECT_EQ(vj::toJsonText(order), R"({"OrderNo":"A1","Price":0.1})");
    EXPECT_EQ(vj::fromJsonText<Order>(vj::toJsonText(order)), order);
}

TEST(JsonMapping, OneBadListElementMakesNoEnclosingModel) {
    std::string why;
    // The second row lacks `OrderNo`, so the whole page is refused. The reason path includes the
    // list index: rows[1].
    auto page = vj::decode<OrderPage>(
        Json::parse(R"({"result": 1, "total": 1, "rows": [{"OrderNo": "A1", "Price": 1}, {"Price": 2}]})"), &why);
    EXPECT_FALSE(page);
    EXPECT_EQ(why, "OrderPage.rows[1].OrderNo: missing");

    // A number where an object is expected, and an object where an array is expected, each fail
    // with the expected and actual kinds named.
    EXPECT_FALSE(vj::decode<OrderPage>(Json::parse(R"({"result": 1, "total": 1, "rows": [1]})"), &why));
    EXPECT_EQ(why, "OrderPage.rows[0]: expected object, got number");
    EXPECT_FALSE(vj::decode<OrderPage>(Json::parse(R"({"result": 1, "total": 1, "rows": {"OrderNo": "A"}})"), &why));
    EXPECT_EQ(why, "OrderPage.rows: expected array, got object");
}

TEST(JsonMapping, AllOptionalModelComesFromAnyObjectButNotFromOtherValues) {
    // An object with only unrelated keys still makes an all-default `ShareWay`, while an array or
    // a null `Json()` makes none.
    auto share = vj::decode<ShareWay>(Json{{"result", 1}});
    ASSERT_TRUE(share);
    EXPECT_EQ(*share, ShareWay{});
    std::string why;
    EXPECT_FALSE(vj::decode<ShareWay>(Json::array(), &why));
    EXPECT_EQ(why, "ShareWay: expected object, got array");
    EXPECT_FALSE(vj::decode<ShareWay>(Json(), &why));
}

TEST(JsonMapping, ListsAllOrNothingAndEachSkipsBadRows) {
    // Row 1 lacks the required `Price` and row 3 is a bare number. Only rows 0 and 2 are well
    // formed.
    const Json rows = Json::parse(R"([{"OrderNo": "A", "Price": 1}, {"OrderNo": "B"}, {"OrderNo": "C", "Price": 3}, 5])");
    std::string why;
    // `decodeList` stops at the first bad row. Its reason is prefixed with the model name and
    // index, as in "Order[1]".
    EXPECT_FALSE(vj::decodeList<Order>(rows, &why));
    EXPECT_EQ(why, "Order[1].Price: missing");

    std::size_t skipped = 0;
    // `decodeEach` keeps the good rows A and C in order and counts the 2 it dropped in `skipped`.
    // Given a non-array, it returns an empty list.
    auto each = vj::decodeEach<Order>(rows, &skipped);
    ASSERT_EQ(each.size(), 2u);
    EXPECT_EQ(each[0].OrderNo, "A");
    EXPECT_EQ(each[1].OrderNo, "C");
    EXPECT_EQ(skipped, 2u);
    EXPECT_TRUE(vj::decodeEach<Order>(Json{{"a", 1}}).empty());

    auto all = vj::decodeList<Order>(Json::parse(R"([{"OrderNo": "A", "Price": 1}])"));
    ASSERT_TRUE(all);
    // `Price` is a float member, so the written element carries 1.0 even though the input had the
    // integer 1.
    EXPECT_EQ(vj::encodeList(*all), Json::parse(R"([{"OrderNo": "A", "Price": 1.0}])"));
}

// What each kind of property makes of each kind of JSON value.
TEST(JsonMapping, ConversionTable) {
    // `expected` is the property's value in `encode`'s output. A null `expected` means the key
    // must be absent from that output.
    struct Case {
        const char* key;
        Json value;
        bool makes;
        Json expected; // the property as written back, when made
    };
    // 1e300 is far beyond the int32, int64 and float ranges, but it is still a finite double.
    const double big = 1e300;
    // Worked cases: -7.9 truncates to -7, " 12 " and "2.9" read as 12 and 2, true becomes 1, and
    // 2147483648 fails rather than wrapping. For `flag`, 2 and "1" are true and "yes" fails. For
    // `text`, false is written as "0".
    const std::vector<Case> cases = {
        // 32-bit integers
        {"i32", 7, true, 7},
        {"i32", -7.9, true, -7},                       // truncated toward zero
        {"i32", " 12 ", true, 12},                     // text read as a number
        {"i32", "2.9", true, 2},
        {"i32", "-0x10", false, {}},
        {"i32", "12abc", false, {}},
        {"i32", "", false, {}},
        {"i32", true, true, 1},
        {"i32", 2147483647, true, 2147483647},
        {"i32", 2147483648LL, false, {}},              // does not fit: no wrap-around
        {"i32", -2147483649LL, false, {}},
        {"i32", big, false, {}},
        {"i32", Json::array(), false, {}},
        {"i32", Json::object(), false, {}},
        // 64-bit integers
        {"i64", "9223372036854775807", true, 9223372036854775807LL},
        {"i64", "-9223372036854775808", true, std::numeric_limits<std::int64_t>::min()},
        {"i64", "9223372036854775808", false, {}},
        {"i64", 18446744073709551615ULL, false, {}},
        {"i64", "123456789012345678901234567890", false, {}},
        // reals
        {"real", "2.5", true, 2.5},
        {"real", 3, true, 3.0},
        {"real", "1e3", true, 1000.0},
        {"real", "nan", false, {}},
        {"real", "inf", false, {}},
        {"real", "1e400", false, {}},
        {"real", Json::array({1}), false, {}},
        {"single", big, false, {}},                    // beyond float
        {"single", 0.5, true, 0.5},
        // booleans
        {"flag", 0, true, false},
        {"flag", 2, true, true},
        {"flag", "1", true, true},
        {"flag", "false", true, false},
        {"flag", "yes", false, {}},
        // texts
        {"text", 5, true, "5"},
        {"text", 2.5, true, "2.5"},
        {"text", -3, true, "-3"},
        {"text", false, true, "0"},
        {"text", "中文", true, "中文"},
        {"text", Json::array({"a"}), false, {}},
        {"text", Json::object(), false, {}},
        // nested model, list of texts, raw JSON
        {"nested", Json{{"result", "4"}}, true, Json{{"result", 4}}},
        {"nested", Json{{"tip", "x"}}, false, {}},
        {"nested", "text", false, {}},
        {"tags", Json::array({"a", 1, 2.5}), true, Json::array({"a", "1", "2.5"})},
        {"tags", Json::array({"a", nullptr}), false, {}},
        {"tags", Json::array({Json::array()}), false, {}},
        {"tags", "a", false, {}},
        {"extra", 1, true, 1},
        {"extra", Json::array({nullptr}), true, Json::array({nullptr})},
        // optional text: null and absent are empty, a bad kind makes no model
        {"note", nullptr, true, Json()},
        {"note", Json::object(), false, {}},
    };
    // Each case starts from `validKinds` and overwrites only its own key, so any failure reason
    // belongs to that key. The reason is printed on a mismatch.
    for (const auto& c : cases) {
        Json input = validKinds();
        input[c.key] = c.value;
        std::string why;
        auto model = vj::decode<Kinds>(input, &why);
        EXPECT_EQ(model.has_value(), c.makes) << c.key << " = " << c.value.dump() << " (" << why << ")";
        // When no model is made there is nothing to encode, so the written-value check is skipped.
        if (!model || !c.makes) continue;
        Json written = vj::encode(*model);
        // This is the null `note` case: an empty optional must not appear in the output at all.
        if (c.expected.is_null()) {
            EXPECT_FALSE(written.contains(c.key)) << c.key;
        } else {
            EXPECT_EQ(written[c.key], c.expected) << c.key << " = " << c.value.dump();
        }
    }
}

TEST(JsonMapping, FailureReasonNamesThePathButNeverTheValue) {
    Json input = validKinds();
    // The reason names the path `tags[1]` and the wrong kind but none of the object's content.
    input["tags"] = Json::array({"ok", Json::object({{"secret", "p@ss"}})});
    std::string why;
    EXPECT_FALSE(vj::decode<Kinds>(input, &why));
    EXPECT_EQ(why, "Kinds.tags[1]: expected text, got object");

    input = validKinds();
    // The bad text is not echoed back either. Only the path and "text is not a number" are
    // reported.
    input["nested"] = Json{{"result", "p@ssword"}};
    EXPECT_FALSE(vj::decode<Kinds>(input, &why));
    EXPECT_EQ(why, "Kinds.nested.result: text is not a number");
}

// Malformed input of every sort: never a throw, never a crash, never a model
// that should not be.
TEST(JsonMapping, MalformedTextFuzzTable) {
    // `deep` is 100000 unclosed '[' and `deepObject` is 20000 unclosed object openings. Both
    // stress nesting depth.
    std::string deep(100000, '[');
    std::string deepObject;
    for (int i = 0; i < 20000; ++i) deepObject += "{\"a\":";
    // Truncated and trailing text, non-JSON literals, bad UTF-8, out-of-range numbers, embedded
    // NULs, a byte-order-mark prefix, extreme nesting, and well-formed JSON of the wrong shape.
    const std::vector<std::string> texts = {
        "",
        " ",
        "{",
        "}",
        "[",
        "nul",
        "{\"result\":}",
        "{\"result\":1,}",
        "{\"result\":1",
        "{result:1}",
        "{'result':1}",
        "{\"result\":1}garbage",
        "{\"result\":\"\xff\xfe\"}",          // not UTF-8
        "{\"result\":1,\"tip\":\"\xc3\"}",     // truncated UTF-8
        "{\"result\":1,\"tip\":\"\\ud800\"}",  // lone surrogate escape
        "{\"result\":1e400}",
        "{\"result\":-1e400}",
        "{\"result\":" + std::string(400, '9') + "}",
        "{\"result\":NaN}",
        "{\"result\":Infinity}",
        "{\"result\":0x10}",
        "{\"result\":01}",
        "{\"result\":1,\"tip\":\"a\\u0000b\"}",
        std::string("{\"result\":1,\"tip\":\"a\0b\"}", 24),
        "\xef\xbb\xbf{\"result\":1}",
        deep,
        deep + std::string(100000, ']'),
        deepObject,
        "[" + std::string(300, '[') + std::string(300, ']') + "]",
        "{\"result\":[[[[[[[[1]]]]]]]]}",
        "{\"result\":{\"result\":1}}",
        "{\"result\":true,\"tip\":[]}",
    };
    // A fresh `why` for each text: a made reply must leave it empty, and a refused one must fill
    // it.
    for (const auto& text : texts) {
        std::optional<Reply> reply;
        std::string why;
        EXPECT_NO_THROW(reply = vj::fromJsonText<Reply>(text, &why)) << text.substr(0, 40);
        if (reply) {
            EXPECT_TRUE(why.empty());
        } else {
            EXPECT_FALSE(why.empty()) << text.substr(0, 40);
        }
    }
    // The ones that are sound JSON of the right shape do make a reply.
    EXPECT_TRUE(vj::fromJsonText<Reply>("{\"result\":true,\"tip\":\"\"}"));
    EXPECT_TRUE(vj::fromJsonText<Reply>("\xef\xbb\xbf{\"result\":1}"));
    // Sound JSON, but `tip` is an array where text is expected, so no reply is made.
    EXPECT_FALSE(vj::fromJsonText<Reply>("{\"result\":true,\"tip\":[]}"));
    // 1e400 overflows a double, so this text is refused too.
    EXPECT_FALSE(vj::fromJsonText<Reply>("{\"result\":1e400}"));
}

TEST(JsonMapping, DeepRawValueIsRefusedWithoutRecursingThroughIt) {
    // Built by the (iterative) parser, far deeper than a raw property takes.
    const std::string deep = std::string(50000, '[') + std::string(50000, ']');
    // Parsing builds a 50000-deep array. `decode` must then refuse it as `extra` by depth alone,
    // without recursing through every level.
    Json value = Json::parse(deep);
    Json input = validKinds();
    input["extra"] = std::move(value);
    std::string why;
    EXPECT_FALSE(vj::decode<Kinds>(input, &why));
    EXPECT_EQ(why, "Kinds.extra: nested too deep");
}

TEST(JsonMapping, TextNotUtf8IsWrittenAsReplacementNotThrown) {
    // `tip` ends with a byte that is not valid UTF-8. Writing it must not throw, and reading it
    // back gives "ok" followed by the replacement character's bytes.
    Reply reply{1, std::string("ok\xff")};
    std::string text;
    EXPECT_NO_THROW(text = vj::toJsonText(reply));
    auto back = vj::fromJsonText<Reply>(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->tip, "ok\xef\xbf\xbd");
}
