// Every reply model: its JSON keys, their kinds, which keys are required,
// and the list rules, one table row per model.
#include <gtest/gtest.h>

#include "ModelCatalogue.h"
#include "model/SettingModel.h"

namespace vk::test {
namespace {

// Parameterised fixture: each test runs once per entry of catalogue(). An entry gives model (the
// test name), full (an object holding every key), optional (the keys that may be missing) and
// mapped, which reads JSON into the model and writes it back, or gives nullopt when no model is
// made.
class Catalogue : public ::testing::TestWithParam<CatalogueEntry> {};

// Keys, key maps and kinds at once: a model read from an object with every
// key writes back exactly that object (same keys, same JSON kinds).
TEST_P(Catalogue, ObjectWithEveryKeyWritesBackUnchanged) {
    const auto& row = GetParam();
    // Comparing dump() texts checks keys and JSON kinds together, because nlohmann's == treats 1
    // and 1.0 as equal but their texts differ.
    auto written = row.mapped(row.full);
    ASSERT_TRUE(written) << "no model from " << row.full.dump();
    EXPECT_EQ(written->dump(), row.full.dump());
}

TEST_P(Catalogue, OnlyTheOptionalKeysMayBeMissingOrNull) {
    const auto& row = GetParam();
    // Each key is tried twice, once erased and once set to null. Both must make a model exactly
    // when the key is optional, so a required key that is null counts as missing.
    for (const auto& [key, value] : row.full.items()) {
        const bool optional = row.optional.count(key) > 0;
        Json without = row.full;
        without.erase(key);
        EXPECT_EQ(row.mapped(without).has_value(), optional) << "without " << key;
        Json nulled = row.full;
        nulled[key] = nullptr;
        EXPECT_EQ(row.mapped(nulled).has_value(), optional) << key << " null";
    }
    // Checks the table itself: an optional key that is absent from full would never be tried by
    // the loop above.
    for (const auto& key : row.optional) EXPECT_TRUE(row.full.contains(key)) << key;
}

TEST_P(Catalogue, MinimalObjectMakesModelAndEmptyOptionalsAreLeftOut) {
    const auto& row = GetParam();
    Json minimal = row.full;
    // All optional keys are erased at once. The written text must then equal this minimal object,
    // so an unset optional is written as no key at all, not as null or a default.
    for (const auto& key : row.optional) minimal.erase(key);
    auto written = row.mapped(minimal);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->dump(), minimal.dump());
}

TEST_P(Catalogue, KeysOfNoPropertyAreIgnored) {
    const auto& row = GetParam();
    Json extra = row.full;
    // "userId" is a member name, not a JSON key (the archive test finds "ID" and no "userId" in
    // the written text). Reading must ignore it as well as the unknown nested key, so the output
    // still equals full.
    extra["Unknown"] = {{"nested", {1, 2, 3}}};
    extra["userId"] = "not the key map's JSON key";
    auto written = row.mapped(extra);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->dump(), row.full.dump());
}

TEST_P(Catalogue, ValuesThatAreNotObjectsMakeNoModel) {
    const auto& row = GetParam();
    // The text "{}" is a JSON string, not an object. The array holding full checks that a valid
    // object one level down is not taken.
    for (const Json& value : {Json::array(), Json(1), Json("{}"), Json(nullptr), Json::array({row.full})}) {
        EXPECT_FALSE(row.mapped(value)) << value.dump();
    }
}

// Test names come from each entry's model name, so the names must be unique and usable as gtest
// identifiers.
INSTANTIATE_TEST_SUITE_P(Models, Catalogue, ::testing::ValuesIn(catalogue()),
                         [](const auto& info) { return info.param.model; });

// ---- Lists --------------------------------------------------------------

struct PageCase {
    // Used both as the printed case name and as the catalogue row that mapPage looks up.
    const char* name;
    Json page;          // a valid page
    Json badElement;    // an element without a required key
    Json goodElement;   // an element without its optional keys
};

// Makes gtest print a case by its name instead of dumping its Json members.
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class PageLists : public ::testing::TestWithParam<PageCase> {};

// Goes through the catalogue row of that model name, so every name in the Pages table must be a
// catalogue model.
std::optional<Json> mapPage(const std::string& name, const Json& page) {
    return catalogueRow(name).mapped(page);
}

TEST_P(PageLists, OneElementThatMakesNoModelMakesNoPage) {
    const auto& c = GetParam();
    Json page = c.page;
    // The bad element is tried after the valid rows and then as the only row. Either way the whole
    // page fails, rather than the element being skipped as decodeEach does for adverts.
    page["rows"].push_back(c.badElement);
    EXPECT_FALSE(mapPage(c.name, page));
    page["rows"] = Json::array({c.badElement});
    EXPECT_FALSE(mapPage(c.name, page));
}

TEST_P(PageLists, ElementsKeepTheirOrderAndMayLackOptionalKeys) {
    const auto& c = GetParam();
    Json page = c.page;
    page["rows"].push_back(c.goodElement);
    auto written = mapPage(c.name, page);
    ASSERT_TRUE(written);
    // Only the rows are compared, which checks both their order and that the good element keeps no
    // optional keys it never had.
    EXPECT_EQ((*written)["rows"].dump(), page["rows"].dump());
}

TEST_P(PageLists, RowsMustBeAnArrayOfObjects) {
    const auto& c = GetParam();
    Json page = c.page;
    page["rows"] = Json::array();
    EXPECT_TRUE(mapPage(c.name, page)) << "an empty page is a page";
    // Each value fails differently: null, a number, the text "[]", an object, an array holding a
    // number, and an array holding an array.
    for (const Json& rows : {Json(nullptr), Json(1), Json("[]"), Json::object(), Json::array({1}),
                             Json::array({Json::array()})}) {
        page["rows"] = rows;
        EXPECT_FALSE(mapPage(c.name, page)) << rows.dump();
    }
    // rows is a required key of every page in the table.
    page.erase("rows");
    EXPECT_FALSE(mapPage(c.name, page)) << "a page without rows";
}

// In SignInModel an empty object is the bad element and SignInDate alone the good one, so
// SignInDate is its one required key. In DetailedTaskModel a null State is enough to fail, because
// null counts as missing.
INSTANTIATE_TEST_SUITE_P(
    Pages, PageLists,
    ::testing::Values(
        PageCase{"PayRecordModel", catalogueRow("PayRecordModel").full, {{"Price", 1.5}, {"AppName", "x"}}, {{"OrderNo", "N3"}, {"Price", 2.5}}},
        PageCase{"SignInModel", catalogueRow("SignInModel").full, Json::object(), {{"SignInDate", "2024-01-03"}}},
        PageCase{"DetailedBillModel", catalogueRow("DetailedBillModel").full, {{"Name", "x"}, {"Minute", 1.5}},
                 {{"Name", "y"}, {"Minute", 2.5}, {"PayTime", ""}}},
        PageCase{"DetailedTaskModel", catalogueRow("DetailedTaskModel").full,
                 {{"Name", "x"}, {"Money", 1.5}, {"CreateTime", "t"}, {"URL", "u"}, {"State", nullptr}},
                 {{"Name", "y"}, {"Money", 2.5}, {"CreateTime", "t"}, {"URL", ""}, {"State", "通过"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Edge cases of single commands ---------------------------------------

TEST(CatalogueEdges, OrderWithOnlyNumberAndPriceHasNoNameOrDescription) {
    // Price arrives as the text "30" and still reads as a number. Name, Describe, State and
    // AppName are optional members left empty.
    auto order = json::fromJsonText<OrderModel>(R"({"result":1,"OrderNo":"V100","Price":"30"})");
    ASSERT_TRUE(order);
    EXPECT_EQ(order->OrderNo, "V100");
    EXPECT_FLOAT_EQ(order->Price, 30.0f);
    EXPECT_FALSE(order->Name);
    EXPECT_FALSE(order->Describe);
    EXPECT_FALSE(order->State);
    EXPECT_FALSE(order->AppName);
}

TEST(CatalogueEdges, OrderPriceIsKeptAsTheServiceWroteItAndWritesItsShortForm) {
    // Comparing with the double 0.1 shows Price is held at double precision. The written "0.1"
    // shows it is written in its shortest form rather than a longer expansion.
    auto order = json::decode<OrderModel>({{"OrderNo", "V1"}, {"Price", 0.1}});
    ASSERT_TRUE(order);
    EXPECT_EQ(order->Price, 0.1);
    EXPECT_EQ(json::encode(*order)["Price"].dump(), "0.1");
    // Beyond single precision: the cent is not rounded away.
    order = json::fromJsonText<OrderModel>(R"({"OrderNo":"V2","Price":16777217.01})");
    ASSERT_TRUE(order);
    EXPECT_EQ(order->Price, 16777217.01);
}

TEST(CatalogueEdges, ShareReplyWithOnlyResultMakesAnEmptyShare) {
    // Only result is present, so a default ShareWayModel is made. Writing it gives "{}", so every
    // member is optional and result is not written back here.
    auto share = json::fromJsonText<ShareWayModel>(R"({"result":1})");
    ASSERT_TRUE(share);
    EXPECT_EQ(*share, ShareWayModel{});
    EXPECT_EQ(json::toJsonText(*share), "{}");
}

TEST(CatalogueEdges, PayListWithARecordWithoutOrderNumberMakesNoPage) {
    // The triple braces make rows an array of one object, which lacks OrderNo.
    const Json reply = {{"result", 1}, {"total", 1}, {"page", 1}, {"records", 1},
                        {"rows", {{{"Price", 10}, {"AppName", "50元话费"}}}}};
    EXPECT_FALSE(json::decode<PayRecordModel>(reply));
}

TEST(CatalogueEdges, PayListRowsBecomeTheOrderList) {
    // The page's rows land in OrderList and its total in total. The second row has no PayType, so
    // that optional stays empty.
    auto page = json::decode<PayRecordModel>(catalogueRow("PayRecordModel").full);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->OrderList.size(), 2u);
    EXPECT_EQ(page->OrderList[0].OrderNo, "NO20240101");
    EXPECT_EQ(page->OrderList[0].State, 1);
    EXPECT_EQ(page->OrderList[1].OrderNo, "NO2");
    EXPECT_FALSE(page->OrderList[1].PayType);
    EXPECT_EQ(page->result, 1);
    EXPECT_EQ(page->total, 3);
}

TEST(CatalogueEdges, PageListsLandInTheirMembers) {
    // Each page model keeps its rows in its own member: SignInDateList for sign-ins, DetailedList
    // for bills and tasks.
    auto signIn = json::decode<SignInModel>(catalogueRow("SignInModel").full);
    ASSERT_TRUE(signIn);
    ASSERT_EQ(signIn->SignInDateList.size(), 2u);
    EXPECT_EQ(signIn->SignInDateList[1].SignInDate, "2024-01-02");
    EXPECT_TRUE(signIn->Notify);
    EXPECT_EQ(signIn->tip, "已签到");

    auto bills = json::decode<DetailedBillModel>(catalogueRow("DetailedBillModel").full);
    ASSERT_TRUE(bills);
    ASSERT_EQ(bills->DetailedList.size(), 1u);
    EXPECT_EQ(bills->DetailedList[0].Name, "签到");
    EXPECT_DOUBLE_EQ(bills->totalminute, 8.75);

    auto tasks = json::decode<DetailedTaskModel>(catalogueRow("DetailedTaskModel").full);
    ASSERT_TRUE(tasks);
    ASSERT_EQ(tasks->DetailedList.size(), 1u);
    EXPECT_EQ(tasks->DetailedList[0].State, "审核中");
}

TEST(CatalogueEdges, AdvertIdBecomesPicId) {
    // picAdvertRow(n) gives an advert whose JSON key ID is n, and ID lands in PicID. An object
    // keyed PicID in place of ID makes no model, because ID is required.
    auto ad = json::decode<PicAdvertModel>(picAdvertRow(7));
    ASSERT_TRUE(ad);
    EXPECT_EQ(ad->PicID, 7);
    EXPECT_EQ(ad->PicFile, "http://img.example.invalid/ad/7.png");
    EXPECT_FALSE(json::decode<PicAdvertModel>(Json{{"PicID", 7}, {"PicName", "a"}, {"PicFile", "f"}, {"URL", ""},
                                                   {"Minute", 1}, {"SellerName", "s"}, {"ViewTime", ""}}))
        << "the JSON key is ID";
}

TEST(CatalogueEdges, AdvertRowsThatMakeNoModelAreSkippedAndTheRestArriveInOrder) {
    // Rows at index 1 and 3 are damaged, one with a null ViewTime and one without PicFile.
    // decodeEach skips both, reports 2 skipped, and keeps IDs 1 and 3 in order.
    Json rows = Json::array({picAdvertRow(1), picAdvertRow(2), picAdvertRow(3), picAdvertRow(4)});
    rows[1]["ViewTime"] = nullptr;
    rows[3].erase("PicFile");
    std::size_t skipped = 0;
    auto ads = json::decodeEach<PicAdvertModel>(rows, &skipped);
    ASSERT_EQ(ads.size(), 2u);
    EXPECT_EQ(ads[0].PicID, 1);
    EXPECT_EQ(ads[1].PicID, 3);
    EXPECT_EQ(skipped, 2u);
}

TEST(CatalogueEdges, ProductIdComesFromIdAsText) {
    // The integer ID becomes the text "12" in ProductId, while the text Price "9.9" becomes a
    // number.
    auto product = json::decode<ProductModel>(
        Json{{"ID", 12}, {"Name", "n"}, {"AppName", "a"}, {"Describe", "d"}, {"Price", "9.9"}});
    ASSERT_TRUE(product);
    EXPECT_EQ(product->ProductId, "12");
    EXPECT_DOUBLE_EQ(product->Price, 9.9);
}

TEST(CatalogueEdges, UpgradeReplyWithoutForceMakesNoOffer) {
    // Force is required, so a reply with result 1 but no Force makes no offer. result given as the
    // text "1" still equals kSuccess, and Force 0 reads as false.
    EXPECT_FALSE(json::fromJsonText<UpdateVersionModel>(
        R"({"result":1,"tip":"发现新版本","UpgradeFile":"f","URL":"http://x","Version":"2.0"})"));
    auto offer = json::fromJsonText<UpdateVersionModel>(
        R"({"result":"1","UpgradeFile":"f","URL":"http://x","Version":"2.0","Force":0})");
    ASSERT_TRUE(offer);
    EXPECT_FALSE(offer->Force);
    EXPECT_FALSE(offer->tip);
    EXPECT_EQ(offer->result, RootModel::kSuccess);
}

TEST(CatalogueEdges, SettingRowKeepsItsFiveValuesInOrder) {
    // The constructor takes icon, title, value, style and settingStyle in that order, and
    // kStyleDisclosure is style 0.
    const SettingModel row("", "赏金余额", "12.50元", SettingModel::kStyleDisclosure, 1);
    EXPECT_EQ(row.title, "赏金余额");
    EXPECT_EQ(row.value, "12.50元");
    EXPECT_EQ(row.style, 0);
    EXPECT_EQ(row.settingStyle, 1);
    EXPECT_TRUE(row.icon.empty());
}

} // namespace
} // namespace vk::test
