/*
 * Checks how the local service pages the earn-grid ads: page sn returns the whole list, rotated so
 * that it starts sn - 1 places further on. The fixture installs a LocalService loaded from the
 * sample data. page() requests one list and reduces it to picture ids.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "localservice/LocalService.h"
#include "localservice/SampleData.h"
#include "service/ADShareModuleData.h"
#include "support/ServiceTest.h"

namespace vk::test {
namespace {

class LocalAdPagesTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        local.emplace(localservice::SampleData::load(VELKOR_LOCALSERVICE_DATA_DIR, service.baseUrl()));
        local->install(service);
    }

    std::vector<std::int64_t> page(AdvertPos position, std::int64_t sn) {
        Outcome<std::vector<PicAdvertModel>> list;
        ADShareModuleData::requestPicAdvertListWithAdvertPosID(position, sn, nullptr, list.success(), list.failure());
        EXPECT_TRUE(runUntil([&] { return list.done(); }));
        std::vector<std::int64_t> ids;
        // A failed request leaves value empty, so ids comes back empty and the size assertion
        // fails.
        for (const auto& ad : list.value.value_or(std::vector<PicAdvertModel>{})) ids.push_back(ad.PicID);
        return ids;
    }

    std::optional<localservice::LocalService> local;
};

TEST_F(LocalAdPagesTest, EachPageStartsOneAdFurtherRoundTheList) {
    const auto first = page(AdvertPosEarnGrid, ADShareModuleData::kFirstList);
    // At least two ads are needed, or every rotation would look the same.
    ASSERT_GE(first.size(), 2u);
    const auto n = static_cast<std::int64_t>(first.size());
    for (std::int64_t sn : std::vector<std::int64_t>{1, 2, 3, n, n + 1, 3 * n + 2}) {
        SCOPED_TRACE(sn);
        const auto ids = page(AdvertPosEarnGrid, sn);
        ASSERT_EQ(ids.size(), first.size());
        // For n = 4 and sn = 6, position 0 holds first[(0 + 5) % 4] = first[1]. Pages 1 and n + 1
        // both equal the first list.
        for (std::int64_t i = 0; i < n; ++i) EXPECT_EQ(ids[i], first[(i + sn - 1) % n]);
    }
}

} // namespace
} // namespace vk::test
