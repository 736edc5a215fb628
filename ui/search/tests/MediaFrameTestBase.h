// A search frame of a media category over an index of real media files, on a fake clock (the
// frame driven as ResultFrameTestBase.h says).
#pragma once

#include <gtest/gtest.h>

#include "ResultFrameTestBase.h"
#include "SearchTestSettings.h"
#include "uisearchtest/MediaIndexFixture.h"

namespace search::testing {

template <typename Frame, typename Item>
class MediaFrameTest : public ResultFrameTest<Frame, Item, SettingsTest> {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        ASSERT_TRUE(gui::EnsureHeadlessApplication());
        fixture.Open(this->m_root.substr(0, this->m_root.size() - 1));
        this->environment.index = fixture.index.get();
    }
    void TearDown() override {
        this->frame.reset();
        fixture.index.reset();
        SettingsTest::TearDown();
    }

    MediaIndexFixture fixture;
};

}  // namespace search::testing
