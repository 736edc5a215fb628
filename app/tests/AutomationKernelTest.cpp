/*
 * Drives the automation kernel against a fake main window and compares what a call returns with
 * what it made the window do. The fake keeps the calls it receives as text lines, so a test sets
 * the fake's state, calls the kernel, then reads the result code and the list. Status events take
 * a separate path, through a callback that collects them. Tests that go through HandleBusCall also
 * cover the translation of result codes into error names and messages.
 */
#include "app/AutomationKernel.h"

#include <gtest/gtest.h>

#include "FakeMainWindow.h"
#include "app/CommandWords.h"

namespace App {
namespace {

using platform::E_FAIL;
using platform::E_INVALIDARG;
using platform::S_OK;
using testing::TFakeMainWindow;

class AutomationKernelTest : public ::testing::Test {
protected:
    // The callback captures this and turns an event into its name, a blank and its status, such as
    // "OnStatusChange 2".
    AutomationKernelTest()
        : kernel(&window, "/opt/tds/bin/TalvorenDesktopSearch",
                 [this](const std::string& event, std::int32_t status) {
                     events.push_back(event + " " + std::to_string(status));
                 }) {}
    // Declared before the kernel, as is the event list: members are built in this order and
    // destroyed in reverse, so both exist for as long as the kernel can reach them.
    TFakeMainWindow window;
    std::vector<std::string> events;
    TQuorDesktopSearchKernel kernel;
};

// One bit names one category. Zero, two bits together (3), a bit past the last category (512) and
// a negative number give the empty text.
TEST_F(AutomationKernelTest, CategoryIdentifiersByBit) {
    const std::pair<std::int32_t, const char*> rows[] = {
        {1, "theweb"},    {2, "files"},   {4, "music"},     {8, "pictures"},
        {16, "videos"},   {32, "emails"}, {64, "contacts"}, {128, "favorites"},
        {256, "history"}, {0, ""},        {3, ""},          {512, ""},
        {-1, ""}};
    for (const auto& [tab, id] : rows) {
        EXPECT_EQ(GetCategoryIdentifier(tab), id) << tab;
    }
}

TEST_F(AutomationKernelTest, OptionsPagesWithEmailsOnTheirOwnPage) {
    // E-mails (2) opened the files page before.
    const std::pair<std::int32_t, std::int32_t> rows[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4},
                                                          {5, 5}, {6, 6}, {7, 0}, {-3, 0}};
    // Pages 0 to 6 pass through unchanged, while 7 and -3 fall back to page 0 and still answer
    // S_OK.
    for (const auto& [tab, page] : rows) {
        window.calls.clear();
        EXPECT_EQ(kernel.ShowOptionsDialog(tab), S_OK);
        EXPECT_EQ(window.calls,
                  std::vector<std::string>{"OpenOptionsLater " + std::to_string(page)});
    }
}

// On a display nobody sees, the options and the about window answered success and showed
// nothing: the caller now gets an error that says why, and nothing is asked of the window.
TEST_F(AutomationKernelTest, DialogsThatNobodyWouldSeeAnswerWhy) {
    window.unseenReason = "Not shown: the program runs on a display that nobody sees";
    for (const char* method : {"ShowOptionsDialog", "ShowAboutDialog"}) {
        window.calls.clear();
        const auto reply =
            std::string(method) == "ShowAboutDialog"
                ? kernel.HandleBusCall(method, {})
                : kernel.HandleBusCall(method, {platform::bus::TValue{std::int32_t{1}}});
        EXPECT_EQ(reply.errorName, "org.talvoren.DesktopSearch.Error.E_FAIL") << method;
        // The message is the result code in hexadecimal, a colon and the window's reason; without
        // a reason the code stands alone.
        EXPECT_EQ(reply.errorMessage,
                  "0x80004005: Not shown: the program runs on a display that nobody sees")
            << method;
        EXPECT_TRUE(window.calls.empty()) << method;
    }
    // Seen again: both open, and a later call's error text is not left from before.
    window.unseenReason.clear();
    EXPECT_FALSE(kernel.HandleBusCall("ShowAboutDialog", {}).Failed());
    EXPECT_EQ(window.calls, std::vector<std::string>{"ShowAboutLater"});
}

TEST_F(AutomationKernelTest, EveryMethodFailsWithoutAMainWindow) {
    window.exists = false;
    // The outputs start with values a failed call must not leave behind: RetrieveXMLResults has to
    // empty the text and GetPaused has to turn the flag to false.
    std::string text = "x";
    bool flag = true;
    std::int32_t number = 5;
    EXPECT_EQ(kernel.MinimizeToTray(), E_FAIL);
    EXPECT_EQ(kernel.Quit(), E_FAIL);
    EXPECT_EQ(kernel.ExecuteCommandLine(""), E_FAIL);
    EXPECT_EQ(kernel.ExecuteSearch(tabFiles, "q"), E_FAIL);
    EXPECT_EQ(kernel.RetrieveXMLResults(tabFiles, 5, text), E_FAIL);
    EXPECT_EQ(text, "");
    EXPECT_EQ(kernel.ShowOptionsDialog(1), E_FAIL);
    EXPECT_EQ(kernel.UpdateIndex(tabFiles), E_FAIL);
    EXPECT_EQ(kernel.GetPaused(flag), E_FAIL);
    EXPECT_FALSE(flag);
    // The handle and the visibility answer without a window.
    EXPECT_EQ(kernel.GetMainWindowHandle(number), S_OK);
    EXPECT_EQ(kernel.GetVisible(flag), S_OK);
    EXPECT_FALSE(flag);
    EXPECT_TRUE(window.calls.empty());
}

TEST_F(AutomationKernelTest, CommandLinesAndSearches) {
    EXPECT_EQ(kernel.ExecuteCommandLine(""), S_OK);
    EXPECT_EQ(kernel.ExecuteCommandLine(" \"music\" \"a b\""), S_OK);
    // The index operator alone creates an empty frame, which lets the files search succeed; music
    // gets none and fails, though the window is still asked.
    window.frames["files"];
    EXPECT_EQ(kernel.ExecuteSearch(tabFiles, "word"), S_OK);
    EXPECT_EQ(kernel.ExecuteSearch(tabMusic, "word"), E_FAIL);
    // Two categories combined have no identifier, so this fails without a line in the call list.
    EXPECT_EQ(kernel.ExecuteSearch(tabFiles | tabMusic, "word"), E_FAIL);
    EXPECT_EQ(kernel.ExecuteSearch2(tabWeb, "w", 3), E_FAIL);
    window.webAvailable = true;
    EXPECT_EQ(kernel.ExecuteSearch2(tabWeb, "w", 3), S_OK);
    EXPECT_EQ(kernel.ExecuteSearch2(tabFiles, "w", 3), S_OK);
    // An exception thrown by the window's search must come back as E_FAIL and not leave the
    // kernel.
    window.throwOnSearch = true;
    EXPECT_EQ(kernel.ExecuteSearch(tabFiles, "boom"), E_FAIL);
    // The program's path is put in quotes before the parameter text, whose own leading blank gives
    // the two blanks here. An empty command line shows the window instead. The two SearchWeb lines
    // are the refused and the accepted web search.
    EXPECT_EQ(
        window.calls,
        (std::vector<std::string>{
            "ShowMainWindow (0)",
            "ExecuteCommandLineText \"/opt/tds/bin/TalvorenDesktopSearch\"  \"music\" \"a b\"",
            "SearchInCategory files word (0)", "SearchInCategory music word (0)", "SearchWeb 3 w",
            "SearchWeb 3 w", "SearchInCategory files w (0)", "SearchInCategory files boom (0)"}));
}

TEST(AutomationKernelCommandLineTest, AProgramFileWithQuotesAndBlanksKeepsTheParametersApart) {
    TFakeMainWindow window;
    for (const std::string program : {"/home/a\"b c/prog", "/opt/x \"\"/prog\"", "\""}) {
        window.calls.clear();
        TQuorDesktopSearchKernel kernel(&window, program, nullptr);
        EXPECT_EQ(kernel.ExecuteCommandLine(HandOverText({"files", "zebra"})), S_OK);
        EXPECT_EQ(kernel.ExecuteCommandLine(""), S_OK);
        ASSERT_EQ(window.calls.size(), 2u) << program;
        const std::string prefix = "ExecuteCommandLineText ";
        ASSERT_EQ(window.calls[0].rfind(prefix, 0), 0u) << window.calls[0];
        // Past the recorded prefix the text begins with the quoted program; splitting must take it
        // as one word and drop it, so that just the two handed-over words remain.
        EXPECT_EQ(ParametersOfText(window.calls[0].substr(prefix.size())),
                  (std::vector<std::string>{"files", "zebra"}))
            << program;
        EXPECT_EQ(window.calls[1], "ShowMainWindow (0)") << program;
    }
}

TEST_F(AutomationKernelTest, XmlResultsSkipGroupsAndStopAtTheCount) {
    auto& frame = window.frames["files"];
    frame.entries.push_back({true, "Today", "", {}});
    for (int i = 0; i < 8; ++i) {
        frame.entries.push_back({false,
                                 "doc" + std::to_string(i),
                                 "/home/u/doc" + std::to_string(i),
                                 {{"Title", "doc" + std::to_string(i)}}});
        // After doc3 come a group heading and an entry with an empty title. Neither is written or
        // counted, so doc4 is the fifth item, with ItemId 5, and doc5 is beyond the limit.
        if (i == 3) {
            frame.entries.push_back({true, "Older", "", {}});
            frame.entries.push_back({false, "", "/no/title", {{"Title", ""}}});
        }
    }
    std::string xml;
    ASSERT_EQ(kernel.RetrieveXMLResults(tabFiles, 5, xml), S_OK);
    std::size_t items = 0;
    for (std::size_t at = xml.find("<Item>"); at != std::string::npos;
         at = xml.find("<Item>", at + 1)) {
        ++items;
    }
    EXPECT_EQ(items, 5u);
    EXPECT_NE(xml.find("<ItemId>1</ItemId>\r\n    <Title>doc0</Title>"), std::string::npos);
    EXPECT_NE(xml.find("<ItemId>5</ItemId>\r\n    <Title>doc4</Title>"), std::string::npos);
    EXPECT_EQ(xml.find("Today"), std::string::npos);
    EXPECT_EQ(xml.find("doc5"), std::string::npos);
    // A count of 0 is reached before anything is written: the empty report.
    ASSERT_EQ(kernel.RetrieveXMLResults(tabFiles, 0, xml), S_OK);
    EXPECT_NE(xml.find("<Item/>"), std::string::npos);
    EXPECT_EQ(xml.find("doc"), std::string::npos);
    // A huge count is bounded by the results; a negative one is refused; the web has no list.
    ASSERT_EQ(kernel.RetrieveXMLResults(tabFiles, 0x7FFFFFFF, xml), S_OK);
    EXPECT_NE(xml.find("doc7"), std::string::npos);
    EXPECT_EQ(kernel.RetrieveXMLResults(tabFiles, -1, xml), E_INVALIDARG);
    EXPECT_EQ(kernel.RetrieveXMLResults(tabWeb, 5, xml), E_FAIL);
    EXPECT_EQ(kernel.RetrieveXMLResults(tabMusic, 5, xml), E_FAIL);
    EXPECT_EQ(xml, "");
}

TEST_F(AutomationKernelTest, StatusPausedAndVisible) {
    std::int32_t status = -5;
    const std::pair<TIndexingState, std::int32_t> rows[] = {
        {TIndexingState::kRunning, statusIndexing},
        {TIndexingState::kPaused, statusPaused},
        {TIndexingState::kIdle, statusIdle},
        {TIndexingState::kCommitting, statusCommiting}};
    for (const auto& [state, expected] : rows) {
        window.state = state;
        ASSERT_EQ(kernel.GetStatus(status), S_OK);
        EXPECT_EQ(status, expected);
    }
    // An unknown state still answers S_OK but leaves the caller's number alone; 99 is none of the
    // four statuses, so a write would show.
    window.state = TIndexingState::kUnknown;
    status = 99;
    ASSERT_EQ(kernel.GetStatus(status), S_OK);
    EXPECT_EQ(status, 99);

    EXPECT_EQ(kernel.SetPaused(true), S_OK);
    bool paused = false;
    EXPECT_EQ(kernel.GetPaused(paused), S_OK);
    EXPECT_TRUE(paused);
    EXPECT_EQ(kernel.SetVisible(true), S_OK);
    bool visible = false;
    EXPECT_EQ(kernel.GetVisible(visible), S_OK);
    EXPECT_TRUE(visible);
    EXPECT_EQ(kernel.SetVisible(false), S_OK);
    // The window is already hidden here, so this call succeeds without a second MinimizeToTray
    // line.
    EXPECT_EQ(kernel.SetVisible(false), S_OK);
    EXPECT_EQ(window.calls, (std::vector<std::string>{"SetPausedByUser (1)", "UpdateStatus",
                                                      "ShowMainWindow (0)", "MinimizeToTray (1)"}));
    window.calls.clear();
    // The web has no topic to refresh: the call succeeds without a line, and only the e-mails are
    // recorded, as topic 6.
    EXPECT_EQ(kernel.UpdateIndex(tabWeb), S_OK);
    EXPECT_EQ(kernel.UpdateIndex(tabEmails), S_OK);
    EXPECT_EQ(window.calls, std::vector<std::string>{"RefreshTopic 6 (1)"});
}

// Nine notifications give five events. The kernel acts as if idle had already been reported, so
// the first idle is dropped, and so is a repeat of the last status: indexing sends 2, committing
// 3, idle 0, paused 1. Quitting is an event of its own.
TEST_F(AutomationKernelTest, StatusEventsOnlyOnChange) {
    kernel.NotifyIdle();  // the first idle is not sent
    kernel.NotifyIndexing();
    kernel.NotifyIndexing();
    kernel.NotifyCommitting();
    kernel.NotifyIdle();
    kernel.NotifyIdle();
    kernel.NotifyPaused(true);
    kernel.NotifyPaused(true);
    kernel.NotifyQuit();
    EXPECT_EQ(events,
              (std::vector<std::string>{"OnStatusChange 2", "OnStatusChange 3", "OnStatusChange 0",
                                        "OnStatusChange 1", "OnQuit 0"}));
}

TEST_F(AutomationKernelTest, BusCallsMapHResultsToErrors) {
    using platform::bus::TValue;
    // Over the bus page 9 is refused with E_INVALIDARG, unlike 7 or -3 given to the method
    // directly, which fall back to page 0.
    auto reply = kernel.HandleBusCall("ShowOptionsDialog", {std::int32_t{9}});
    EXPECT_EQ(reply.errorName, "org.talvoren.DesktopSearch.Error.E_INVALIDARG");
    EXPECT_EQ(reply.errorMessage, "0x80070057");
    // The value is a variant, so the text is made a std::string: with some library versions a bare
    // literal would become the boolean. Category 3 is two bits and so fails.
    reply = kernel.HandleBusCall("ExecuteSearch", {std::int32_t{3}, std::string("q")});
    EXPECT_EQ(reply.errorName, "org.talvoren.DesktopSearch.Error.E_FAIL");
    EXPECT_EQ(reply.errorMessage, "0x80004005");
    reply = kernel.HandleBusCall("GetMainWindowHandle", {});
    ASSERT_FALSE(reply.Failed());
    EXPECT_EQ(std::get<std::int32_t>(reply.values.at(0)), 4242);
    // Arguments missing (the bus checks them first; the kernel still does not crash).
    reply = kernel.HandleBusCall("ExecuteSearch", {});
    EXPECT_EQ(reply.errorName, "org.talvoren.DesktopSearch.Error.E_FAIL");
    // Every method of the interface is handled.
    for (const auto& method : AutomationBusInterface().methods) {
        std::vector<TValue> args;
        for (const auto& arg : method.in) {
            switch (arg.type) {
                case platform::bus::TArgType::kBoolean:
                    args.emplace_back(false);
                    break;
                case platform::bus::TArgType::kInt32:
                    args.emplace_back(std::int32_t{2});
                    break;
                case platform::bus::TArgType::kString:
                    args.emplace_back(std::string());
                    break;
            }
        }
        reply = kernel.HandleBusCall(method.name, args);
        // Only E_NOTIMPL would mean a declared method without a handler. Other errors may occur,
        // since no frame was added to the fake.
        EXPECT_NE(reply.errorName, "org.talvoren.DesktopSearch.Error.E_NOTIMPL") << method.name;
        if (!reply.Failed()) {
            EXPECT_EQ(reply.values.size(), method.out.size()) << method.name;
        }
    }
}

TEST_F(AutomationKernelTest, AnInvalidQueryAnswersWithItsErrorText) {
    window.frames["files"];
    window.searchError = "The query is not valid.";
    auto reply = kernel.HandleBusCall("ExecuteSearch", {std::int32_t{tabFiles}, std::string("(")});
    EXPECT_EQ(reply.errorName, "org.talvoren.DesktopSearch.Error.E_FAIL");
    EXPECT_EQ(reply.errorMessage, "0x80004005: The query is not valid.");
    reply = kernel.HandleBusCall("ExecuteSearch2",
                                 {std::int32_t{tabFiles}, std::string("("), std::int32_t{0}});
    EXPECT_EQ(reply.errorMessage, "0x80004005: The query is not valid.");
    // The next call is answered on its own: the text went with the failed one.
    window.searchError.clear();
    reply = kernel.HandleBusCall("ExecuteSearch", {std::int32_t{tabFiles}, std::string("a")});
    EXPECT_FALSE(reply.Failed());
    // This failure has another cause, the missing music frame, and its message is the bare code:
    // no text of the earlier query is attached.
    reply = kernel.HandleBusCall("ExecuteSearch", {std::int32_t{tabMusic}, std::string("a")});
    EXPECT_EQ(reply.errorMessage, "0x80004005");
}

}  // namespace
}  // namespace App
