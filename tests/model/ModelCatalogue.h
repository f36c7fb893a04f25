/*
 * Builds one test row per reply model and keeps them in a single vector. Each row carries a full
 * JSON object, the set of keys allowed to be absent or null, and two callbacks that entry<T>
 * builds for the model type. One callback decodes an object into T and encodes it back; the other
 * only reports whether reply text parses into T. catalogueRow finds a row by its model name. The
 * two PrintTo overloads let gtest print a model as its JSON text and a row as its model name.
 */
#pragma once

// The reply models as test rows: for each, a JSON object that carries every
// key with a value of the property's kind (non-integral reals, so a real
// written back as an integer shows), and the keys that may be absent.

#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/AppModel.h"
#include "model/DetailedBillModel.h"
#include "model/DetailedTaskModel.h"
#include "model/OrderModel.h"
#include "model/PayRecordModel.h"
#include "model/PicAdvertModel.h"
#include "model/ProductModel.h"
#include "model/RootModel.h"
#include "model/ShareWayModel.h"
#include "model/SignInModel.h"
#include "model/SummaryModel.h"
#include "model/UpdateVersionModel.h"
#include "model/UserModel.h"
#include "model/WelcomePicModel.h"
#include "platform/json/Mapping.h"

namespace vk {
// Failure messages show a model as its JSON text.
template <json::Model T>
void PrintTo(const T& model, std::ostream* os) {
    *os << json::toJsonText(model);
}
} // namespace vk

namespace vk::test {

using json::Json;

// The std::function members erase the model type, so rows for different models fit in one vector;
// only entry<T> knows T.
struct CatalogueEntry {
    std::string model;
    Json full;                                               // every key, each with a value
    std::set<std::string> optional;                          // keys that may be absent or null
    std::function<std::optional<Json>(const Json&)> mapped;  // made and written back; nothing: no model
    std::function<bool(std::string_view)> makesFromText;     // a model made from reply text
};

// gtest finds this overload by argument-dependent lookup, so a parameterised test shows a row as
// its model name and not as raw bytes.
inline void PrintTo(const CatalogueEntry& row, std::ostream* os) { *os << row.model; }

// The lambdas capture nothing, so their behaviour depends only on T. When optional is left at its
// default empty set, every key of full is required.
template <json::Model T>
CatalogueEntry entry(std::string name, Json full, std::set<std::string> optional = {}) {
    return CatalogueEntry{
        std::move(name), std::move(full), std::move(optional),
        [](const Json& object) -> std::optional<Json> {
            // When the object does not make a T, decode gives nothing, and mapped then returns
            // nullopt, the "no model" answer in the field's comment.
            auto model = json::decode<T>(object);
            if (!model) return std::nullopt;
            return json::encode(*model);
        },
        [](std::string_view text) { return json::fromJsonText<T>(text).has_value(); }};
}

// Every integer property gets an integer and every money property gets a real with a fractional
// part (12.5, 0.5, 10.25, 2.25). A real written back as an integer would therefore differ from
// this object.
inline Json userRow() {
    return {{"ID", 42},           {"ConsumerNo", "13800000000"}, {"Password", "0f1e2d3c"},
            {"enablePassWord", "typed-pw"}, {"Level", 3},         {"SellerID", 7},
            {"SellerName", "东方商家"}, {"Money", 12.5},             {"DayMoney", 0.5},
            {"SelfMoney", 10.25},   {"SubMoney", 2.25},            {"SubCount", 3},
            {"SelfGrade", "银牌"},  {"GradeDesc", "二级"},          {"ShopURL", "http://shop.example.invalid/s?id=1"},
            {"SMinute", "120分钟"}};
}

// This row is shared by the OrderModel row and by the first element of PayRecordModel's rows, so
// both models see the same order object.
inline Json orderRow() {
    return {{"OrderNo", "NO20240101"}, {"AppName", "50元话费"}, {"CreateTime", "2024-01-01 10:00:00"},
            {"Name", "话费充值"},      {"Describe", "50元"},     {"Price", 49.5},
            {"State", 1},              {"PayType", "支付宝"}};
}

// The id is written into both ID and the PicFile name, so different ids give distinct rows; the
// catalogue uses the default, 7.
inline Json picAdvertRow(int id = 7) {
    return {{"ID", id},
            {"PicName", "广告"},
            {"PicFile", "http://img.example.invalid/ad/" + std::to_string(id) + ".png"},
            {"URL", "http://www.example.invalid/ad?x=1"},
            {"Minute", 0.25},
            {"SellerName", "东方商家"},
            {"ViewTime", "2024-01-01 09:00:00"}};
}

// The function-local static is built on the first call, is initialised only once even when first
// calls overlap, and lives for the rest of the program, so returned references stay valid.
// SummaryModel, WelcomePicModel, ProductModel, PicAdvertModel and AppModel list no optional keys,
// so each of their keys is required. The second order in PayRecordModel's rows carries only
// OrderNo and Price, which works only because OrderModel's optional set names every other key.
inline const std::vector<CatalogueEntry>& catalogue() {
    static const std::vector<CatalogueEntry> rows = {
        entry<RootModel>("RootModel", {{"result", 1}, {"tip", "操作成功"}}, {"tip"}),
        entry<UserModel>("UserModel", userRow(), {"enablePassWord", "ShopURL"}),
        entry<SummaryModel>("SummaryModel", {{"Minute", 30}, {"Money", 1.5}, {"DayMoney", 2}, {"SelfMoney", 3},
                                             {"SubMoney", 4}, {"SubCount", 5}, {"SelfGrade", "金牌"},
                                             {"GradeDesc", "三级"}}),
        entry<UpdateVersionModel>("UpdateVersionModel",
                                  {{"result", 1}, {"tip", "发现新版本"}, {"UpgradeFile", "velkor-2.0.ipa"},
                                   {"URL", "http://dl.example.invalid/velkor"}, {"Version", "2.0"}, {"Force", true}},
                                  {"tip"}),
        entry<WelcomePicModel>("WelcomePicModel",
                               {{"Pic", "http://img.example.invalid/welcome.png"}, {"URL", "http://www.example.invalid"}}),
        entry<ProductModel>("ProductModel", {{"ID", "P01"}, {"Name", "50元话费"}, {"AppName", "50元"},
                                             {"Describe", "五十元话费"}, {"Price", 49.5}}),
        entry<OrderModel>("OrderModel", orderRow(),
                          {"AppName", "CreateTime", "Name", "Describe", "State", "PayType"}),
        entry<PayRecordModel>("PayRecordModel",
                              {{"result", 1}, {"tip", ""}, {"total", 3}, {"page", 1}, {"records", 25},
                               {"rows", {orderRow(), {{"OrderNo", "NO2"}, {"Price", 10.5}}}}},
                              {"tip"}),
        entry<SignInModel>("SignInModel",
                           {{"result", 1}, {"tip", "已签到"}, {"Days", 4}, {"TotalMinute", 1.25}, {"Minute", 0.25},
                            {"Notify", true}, {"Today", true},
                            {"rows", {{{"SignInDate", "2024-01-01"}}, {{"SignInDate", "2024-01-02"}}}}},
                           {"tip"}),
        entry<DetailedBillModel>("DetailedBillModel",
                                 {{"result", 1}, {"tip", "ok"}, {"total", 2}, {"page", 1}, {"records", 11},
                                  {"totalminute", 8.75},
                                  {"rows", {{{"Name", "签到"}, {"Minute", 0.5}, {"PayTime", "2024-01-01 08:00"}}}}},
                                 {"tip"}),
        entry<DetailedTaskModel>("DetailedTaskModel",
                                 {{"result", 1}, {"tip", "ok"}, {"total", 1}, {"page", 1}, {"records", 1},
                                  {"rows",
                                   {{{"Name", "下载应用"}, {"Money", 1.5}, {"CreateTime", "2024-01-01"},
                                     {"URL", "http://www.example.invalid/task"}, {"State", "审核中"}}}}},
                                 {"tip"}),
        entry<ShareWayModel>("ShareWayModel",
                             {{"URL", "http://www.example.invalid/fx"}, {"Title", "一起来赚"}, {"Content", "快来"}},
                             {"URL", "Title", "Content"}),
        entry<PicAdvertModel>("PicAdvertModel", picAdvertRow()),
        entry<AppModel>("AppModel", {{"AppName", "应用"}, {"AppFile", "http://dl.example.invalid/app.ipa"},
                                     {"URL", "http://www.example.invalid/app"}, {"Size", 12.5}, {"OS", "IOS"},
                                     {"Minute", 0.75}, {"SellerName", "东方商家"}}),
    };
    return rows;
}

// The search is linear and needs an exact name match. An unknown name throws
// std::invalid_argument, so a misspelt model name stops the test instead of quietly reading some
// other row.
inline const CatalogueEntry& catalogueRow(const std::string& model) {
    for (const auto& row : catalogue()) {
        if (row.model == model) return row;
    }
    throw std::invalid_argument("no catalogue row " + model);
}

} // namespace vk::test
