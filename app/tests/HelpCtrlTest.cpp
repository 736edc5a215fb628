/*
 * Tests the opening of online help and the log of index status lines, both driven by injected
 * functions in place of the real clock, browser and disk. Help requests pass through a throttle
 * that compares the test's tick count with the last request, and the addresses that get through
 * are collected in order. The status log keeps a bounded list in memory and sends its lines to a
 * separate sink as they are accepted.
 */
#include "app/HelpCtrl.h"

#include <gtest/gtest.h>

#include "appconfig/AppConfig.h"
#include "configtest/ConfigTestFolder.h"

namespace App {
namespace {

class HelpCtrlTest : public testing::ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        // The root folder is set to the test's own folder before any help request, so no installed
        // brand supplies an address.
        GetAppConfig().GlobalSection().SetString(GlobalKeys::RootFolder, m_root);
    }
    // The tick count in milliseconds that the help controller reads through a lambda; a test moves
    // time by changing it.
    std::uint32_t m_now = 10000;
    std::vector<std::string> m_opened;
};

TEST_F(HelpCtrlTest, OnlineHelpByContextThrottledToOneLaunchIn500Ms) {
    WriteBrandingFile("branding.cfg",
                      "\n\n\n\n\n\n\n\n\n\n\n\n\n\nhttp://help.example/?c=@ContextId@\n");
    THelpCtrl help([this](const std::string& t) { m_opened.push_back(t); },
                   [this] { return m_now; });
    bool callHelp = true;
    EXPECT_TRUE(help.OnHelp(1, 42, callHelp));
    // The handler clears the flag, so the caller does not go on to start its own help.
    EXPECT_FALSE(callHelp);
    m_now += 400;
    help.OnHelp(1, 43, callHelp);
    EXPECT_EQ(help.LastAction(), "skipped");
    // Swallowed requests move the throttle on: 400 ms after the last one is still too soon.
    m_now += 400;
    help.OnHelp(1, 44, callHelp);
    // The launch was at 10000 and the swallowed requests at 10400 and 10800. At 11301 the last
    // request is 501 ms old, just past the limit, so context 45 opens.
    m_now += 501;
    help.OnHelp(1, 45, callHelp);
    // Another command does nothing.
    help.OnHelp(2, 46, callHelp);
    EXPECT_EQ(m_opened,
              (std::vector<std::string>{"http://help.example/?c=42", "http://help.example/?c=45"}));
    // The tick count wrapped: a launch again.
    m_now = 5;
    // The count is now below the last one, 5 against 11301. Without care for the wrap, help would
    // stay blocked until the count caught up.
    help.OnHelp(1, 47, callHelp);
    EXPECT_EQ(m_opened.back(), "http://help.example/?c=47");
}

// Without a brand's help address no page is opened: the user is told there is no help.
TEST_F(HelpCtrlTest, WithoutAHelpAddressNothingIsOpened) {
    THelpCtrl help([this](const std::string& t) { m_opened.push_back(t); },
                   [this] { return m_now; });
    bool callHelp = true;
    EXPECT_TRUE(help.OnHelp(1, 42, callHelp));
    EXPECT_EQ(help.LastAction(), "no help address");
    EXPECT_TRUE(m_opened.empty());
}

TEST_F(HelpCtrlTest, TheStatusLogKeepsTheLast250LinesAndSkipsRepeats) {
    std::vector<std::string> disk;
    TIndexStatusLog log([] { return std::string("12:00:00"); },
                        [&disk](const std::string& line) { disk.push_back(line); });
    log.Log("");
    log.Log("Indexing");
    log.Log("Indexing");
    EXPECT_EQ(log.Lines(), (std::deque<std::string>{"12:00:00  Indexing"}));
    for (int i = 0; i < 300; ++i) {
        log.Log("state " + std::to_string(i));
    }
    ASSERT_EQ(log.Lines().size(), 250u);
    // 301 lines were accepted, "Indexing" and states 0 to 299. The oldest 51 are dropped, so the
    // list starts at state 50.
    EXPECT_EQ(log.Lines().front(), "12:00:00  state 50");
    log.SetShown(true);
    log.Log("A & B");
    EXPECT_EQ(log.Lines().size(), 250u);
    EXPECT_EQ(log.Lines().back(), "12:00:00  A & B");
    // The ampersand is doubled for the label only, where a single one would mark an access key;
    // the log keeps the text as it came.
    EXPECT_EQ(log.StatusLabel(), "A && B");
    log.SetShown(false);
    EXPECT_EQ(log.Lines().back(), "12:00:00  A & B");
    // The sink got 1 + 300 + 1 lines: those dropped from memory are included, the empty and the
    // repeated one are not, and showing or hiding the log adds none.
    EXPECT_EQ(disk.size(), 302u);
}

}  // namespace
}  // namespace App
