#include "integration/ProgramClient.h"

#include <gtest/gtest.h>

#include "Zem/ZemRegistry.h"
#include "configtest/ConfigTestFolder.h"
#include "integration/BandRegistration.h"
#include "services/reports/UsageReporting.h"

namespace Integration {
namespace {

namespace bus = platform::bus;

std::string Text(const bus::TValue& value) {
    if (const auto* s = std::get_if<std::string>(&value)) {
        return *s;
    }
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
        return std::to_string(*i);
    }
    return std::get<bool>(value) ? "true" : "false";
}

// A program that records the calls; it can be absent until started, hidden, or fail a method.
class ProgramClientTest : public App::testing::ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        TProgramClientHooks hooks;
        hooks.call = [this](const std::string& method, const std::vector<bus::TValue>& args) {
            bus::TReply reply;
            if (!m_running) {
                reply.errorName = "org.freedesktop.DBus.Error.ServiceUnknown";
                return reply;
            }
            std::string line = method;
            for (const auto& arg : args) {
                line += " " + Text(arg);
            }
            m_calls.push_back(line);
            if (method == m_failing) {
                reply.errorName = "org.talvoren.DesktopSearch.Error.E_FAIL";
            } else if (method == "GetVisible") {
                reply.values.emplace_back(m_visible);
            } else if (method.rfind("Get", 0) == 0) {
                reply.values.emplace_back(std::int32_t{7});
            }
            return reply;
        };
        hooks.startProgram = [this] {
            ++m_starts;
            m_running = m_startable;
            return m_startable;
        };
        hooks.showError = [this](const std::string& text) { m_errors.push_back(text); };
        hooks.spawn = [this](const std::vector<std::string>& argv) {
            std::string line;
            for (const std::string& arg : argv) {
                line += (line.empty() ? "" : " ") + arg;
            }
            m_spawned.push_back(line);
            return true;
        };
        SetProgramClientHooksForTesting(std::move(hooks));
    }
    void TearDown() override {
        SetProgramClientHooksForTesting({});
        ConfigTest::TearDown();
    }
    bool m_running = true;
    bool m_startable = true;
    bool m_visible = true;
    std::string m_failing;
    int m_starts = 0;
    std::vector<std::string> m_calls;
    std::vector<std::string> m_errors;
    std::vector<std::string> m_spawned;
};

TEST(ProgramClientNamesTest, ReportNamesAndTheActivationProgram) {
    EXPECT_EQ(WebSearchReportName("date"), "d");
    EXPECT_EQ(WebSearchReportName("The Web"), "wcd_The_Web");
    EXPECT_EQ(WebSearchReportName("a&b/c"), "wcd_a%26b%2fc");
    EXPECT_EQ(ActivationProgramPath("/opt/t/bin/libTalvorenDesktopSearchIntegration.so"),
              "/opt/t/bin/TalvorenDesktopSearch");
    EXPECT_EQ(ActivationProgramPath("/x/libOtherINTEGRATIONs.so.1"), "/x/Other");
}

TEST_F(ProgramClientTest, WebSearchesAreCountedAndActivateTheProgramAsTheBrandAsks) {
    Integration::SetLibraryPathForTesting("/opt/t/bin/libTalvorenDesktopSearchIntegration.so");
    Services::Reports::TReportingManager reader(App::GetBaseRegistryKey() + "\\SUD");
    reader.SetKeyByte(kWebSearchReportKeyByte);
    // Nothing is counted or started without the brand's switches.
    ReportWebSearch("Search", "TheWeb");
    EXPECT_TRUE(m_spawned.empty());
    EXPECT_EQ(reader.CollectReport("Search"), "");
    WriteBrandingFile("branding.ini",
                      "[Application]\r\nEnableReportSearchCount=1\r\nEnableReportActivation=1\r\n");
    App::SetBrandingFolderForTesting(m_branding);
    ReportWebSearch("Search", "TheWeb");
    EXPECT_NE(reader.CollectReport("Search"), "");
    EXPECT_EQ(m_spawned, std::vector<std::string>{"/opt/t/bin/TalvorenDesktopSearch /activate"});
    {
        Zem::TZemRegistry registry(platform::registry::HKEY_CURRENT_USER,
                                   platform::registry::KEY_ALL_ACCESS);
        registry.OpenKey(App::GetBaseRegistryKey(), true);
        registry.WriteInteger("UserActivated", 0);
    }
    ReportWebSearch("Search", "TheWeb");
    EXPECT_EQ(m_spawned.size(), 2u);
    {
        Zem::TZemRegistry registry(platform::registry::HKEY_CURRENT_USER,
                                   platform::registry::KEY_ALL_ACCESS);
        registry.OpenKey(App::GetBaseRegistryKey(), true);
        registry.WriteInteger("UserActivated", 1);
    }
    ReportWebSearch("Search", "TheWeb");
    EXPECT_EQ(m_spawned.size(), 2u);  // activated: not started again
    // With updates switched off nothing happens at all.
    WriteBrandingFile("branding.ini", "[Application]\r\nSUDOff=1\r\nEnableReportSearchCount=1\r\n");
    App::SetBrandingFolderForTesting(m_branding);
    reader.DeleteReport("Search");
    ReportWebSearch("Search", "TheWeb");
    EXPECT_EQ(reader.CollectReport("Search"), "");
    Integration::SetLibraryPathForTesting(std::string());
}

TEST_F(ProgramClientTest, ASearchQuotesItsPartsAndEscapesQuotes) {
    EXPECT_EQ(ProgramSearchCommandLine("files", "say \"hi\""), "\"files\" \"say %22hi%22\"");
    EXPECT_EQ(ProgramSearchCommandLine("a\"b", ""), "\"a%22b\" \"\"");
    EXPECT_TRUE(RunProgramCommand("files", "report \"q1\""));
    EXPECT_EQ(m_calls,
              (std::vector<std::string>{"ExecuteCommandLine \"files\" \"report %22q1%22\"",
                                        "SetVisible true", "GetActiveFrameSearchComboHandle"}));
    EXPECT_TRUE(m_errors.empty());
    EXPECT_EQ(m_starts, 0);
}

TEST_F(ProgramClientTest, AFailingSearchBoxHandleStillBringsTheMainWindow) {
    m_failing = "GetActiveFrameSearchComboHandle";
    EXPECT_TRUE(RunProgramCommand("music", "x"));
    EXPECT_EQ(m_calls.back(), "GetMainWindowHandle");
    EXPECT_TRUE(m_errors.empty());
}

TEST_F(ProgramClientTest, OptionsOfAHiddenProgramGoToTheTrayFirstAndOpenTheIntegrationsPage) {
    m_visible = false;
    EXPECT_TRUE(ShowOptions());
    EXPECT_EQ(m_calls, (std::vector<std::string>{"GetVisible", "MinimizeToTray",
                                                 "ShowOptionsDialog 4", "GetMainWindowHandle"}));
    m_calls.clear();
    m_visible = true;
    EXPECT_TRUE(ShowAbout());
    EXPECT_EQ(m_calls,
              (std::vector<std::string>{"GetVisible", "ShowAboutDialog", "GetMainWindowHandle"}));
}

TEST_F(ProgramClientTest, AProgramThatIsNotRunningIsStartedOnce) {
    m_running = false;
    EXPECT_TRUE(RunProgramCommand("files", "x"));
    EXPECT_EQ(m_starts, 1);
    EXPECT_EQ(m_calls.front(), "ExecuteCommandLine \"files\" \"x\"");
    // One that cannot be started: the user is told, once, with the product's name.
    m_running = false;
    m_startable = false;
    m_calls.clear();
    EXPECT_FALSE(ShowOptions());
    EXPECT_EQ(m_starts, 2);
    EXPECT_TRUE(m_calls.empty());
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_NE(m_errors[0].find("Talvoren Desktop Search"), std::string::npos);
    EXPECT_EQ(m_errors[0], ProgramStartErrorText());
}

TEST_F(ProgramClientTest, AFailedCallEndsTheOperationWithTheMessage) {
    m_failing = "ExecuteCommandLine";
    EXPECT_FALSE(RunProgramCommand("files", "x"));
    EXPECT_EQ(m_calls, std::vector<std::string>{"ExecuteCommandLine \"files\" \"x\""});
    EXPECT_EQ(m_errors.size(), 1u);
    // The brand's title names the product.
    WriteBrandingFile("branding.cfg", "Brand Finder\n");
    App::SetBrandingFolderForTesting(m_branding);
    EXPECT_NE(ProgramStartErrorText().find("Brand Finder"), std::string::npos);
}

}  // namespace
}  // namespace Integration
