#include "integration/RebarTools.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace Integration {
namespace {

class FakeRebar : public IRebar {
public:
    std::int32_t BandCount() override { return static_cast<std::int32_t>(children.size()); }
    bool GetBandInfo(std::int32_t index, TRebarBandInfo& info) override {
        sizes.push_back(info.cbSize);
        if (unreadable.count(index) != 0) {
            return false;
        }
        info.hwndChild = children[static_cast<std::size_t>(index)];
        return true;
    }
    bool GetBandRect(std::int32_t, TRect& rect) override {
        rect = {0, 0, 100, 23};
        return true;
    }
    bool SetBandInfo(std::int32_t, const TRebarBandInfo& info) override {
        sent = info;
        return true;
    }
    std::vector<std::uintptr_t> children;
    std::set<std::int32_t> unreadable;
    std::vector<std::uint32_t> sizes;
    TRebarBandInfo sent;
};

TEST(RebarToolsTest, FindBandByChildSearchesFromTheLastBand) {
    FakeRebar rebar;
    rebar.children = {7, 9, 7, 8};
    EXPECT_EQ(TZemRebarTools::FindBandByChild(rebar, 7), 2);  // the higher of two
    EXPECT_EQ(TZemRebarTools::FindBandByChild(rebar, 5), -1);
    rebar.unreadable = {2};
    EXPECT_EQ(TZemRebarTools::FindBandByChild(rebar, 7), 0);  // an unreadable band is passed over
    for (std::uint32_t size : rebar.sizes) {
        EXPECT_EQ(size, 80u);
    }
    FakeRebar empty;
    EXPECT_EQ(TZemRebarTools::FindBandByChild(empty, 0), -1);
}

TEST(RebarToolsTest, SetBandInfoSendsASizedCopy) {
    FakeRebar rebar;
    rebar.children = {1};
    TRebarBandInfo info;
    info.fMask = RBBIM_STYLE;
    info.fStyle = RBBS_BREAK;
    EXPECT_TRUE(TZemRebarTools::SetBandInfo(rebar, 0, info));
    EXPECT_EQ(info.cbSize, 0u);
    EXPECT_EQ(rebar.sent.cbSize, 80u);
    EXPECT_EQ(rebar.sent.fStyle, RBBS_BREAK);
}

}  // namespace
}  // namespace Integration
