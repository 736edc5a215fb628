// A search frame of a web-page category (favorites, history) over an index the real browser
// crawlers filled from the committed fixtures, on a fake clock (the frame driven as
// ResultFrameTestBase.h says).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ResultFrameTestBase.h"
#include "crawlerstest/BrowserTestSupport.h"

namespace search::testing {

template <typename Frame, typename Item>
class WebPageFrameTest
    : public ResultFrameTest<Frame, Item, Crawlers::testing::BrowserCrawlerTest> {
protected:
    void SetUp() override {
        Crawlers::testing::BrowserCrawlerTest::SetUp();
        ASSERT_TRUE(gui::EnsureHeadlessApplication());
        this->environment.index = this->m_index.get();
    }
    void TearDown() override {
        this->frame.reset();
        Crawlers::testing::BrowserCrawlerTest::TearDown();
    }
    // Selects the listed entry whose title is the text (only it); null when none is listed.
    Item* Select(const std::string& title) {
        std::int32_t row = -1;
        Item* item = this->Find(title, &row);
        if (item == nullptr) {
            ADD_FAILURE() << "not listed: " << title << " in "
                          << ::testing::PrintToString(this->Shown());
            return nullptr;
        }
        ResultFrameTest<Frame, Item, Crawlers::testing::BrowserCrawlerTest>::Select(row);
        return item;
    }
    // The indexed document of the location (the crawler test's own look-up).
    std::int32_t FindDocument(const std::string& uri) {
        return Crawlers::testing::CrawlerTest::Find(uri);
    }
};

}  // namespace search::testing
