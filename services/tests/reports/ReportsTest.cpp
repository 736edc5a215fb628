#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "Zem/ZemRegistry.h"
#include "appconfig/Branding.h"
#include "platform/RegistryStore.h"
#include "services/reports/ErrorManager.h"
#include "services/reports/StreamScrambler.h"
#include "services/reports/UsageReporting.h"
#include "servicestest/LoopbackHttpServer.h"
#include "vreltest/SettingsSandbox.h"

namespace Services::Reports {
namespace {

namespace reg = platform::registry;
using Services::testing::Connection;
using Services::testing::LoopbackHttpServer;
using Services::testing::Request;
using Services::testing::Response;

TEST(StreamScrambler, RoundTripsDeterministicallyAndKeepsTheGeneratorSeed) {
    TIAEncryption scrambler;
    TIAEncryption::SetGeneratorSeed(12345);
    for (const std::size_t n : {0u, 1u, 2047u, 2048u, 5000u}) {
        SCOPED_TRACE(n);
        std::string plain(n, '\0');
        for (std::size_t i = 0; i < n; ++i) {
            plain[i] = static_cast<char>(i * 7 + 3);
        }
        const std::string scrambled = scrambler.Encode(plain);
        EXPECT_EQ(scrambled.size(), n);
        EXPECT_EQ(scrambler.Encode(plain), scrambled);
        EXPECT_EQ(scrambler.Decode(scrambled), plain);
        if (n > 16) {
            EXPECT_NE(scrambled, plain);
        }
    }
    EXPECT_EQ(TIAEncryption::GeneratorSeed(), 12345u);
    TIAEncryption other;
    other.SetKeyByte(0xA7);
    EXPECT_NE(other.Encode("files"), scrambler.Encode("files"));
}

class ReportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_settings = std::make_unique<vreltest::SettingsSandbox>("reports");
        m_folder = m_settings->Root();
        Brand("");
        TReportingManager::SetTodayForTesting("20261228");
    }
    void TearDown() override {
        FreeClientSideReporting();
        App::SetBrandingFolderForTesting(std::string());
        TReportingManager::SetTodayForTesting(std::string());
        m_settings.reset();
    }
    void Brand(const std::string& ini, const std::string& cfg = std::string()) {
        std::filesystem::create_directories(m_folder + "brand");
        std::ofstream(m_folder + "brand/branding.ini") << "[Application]\n" << ini;
        std::ofstream(m_folder + "brand/branding.cfg") << cfg;
        App::SetBrandingFolderForTesting(m_folder + "brand/");
    }
    void UserKeyExists() {
        Zem::TZemRegistry r(reg::HKEY_CURRENT_USER, reg::KEY_ALL_ACCESS);
        r.OpenKey(App::GetBaseRegistryKey(), true);
    }
    std::unique_ptr<vreltest::SettingsSandbox> m_settings;
    std::string m_folder;
};

TEST_F(ReportsTest, SearchesAreCountedPerCategoryAndCollectedIntoTheRequest) {
    Brand("EnableReportSearchCount=1\n");
    UserKeyExists();
    TClientSideReporting& reporting = GetClientSideReporting();
    for (const char* category : {"files", "files", "emails", "files", "My News"}) {
        reporting.StampDate("Search", category);
    }
    const std::string request = reporting.CollectReport("Search");
    for (const char* pair : {"cf=3&", "ce=1&", "d=20261228&", "wc_My_News=1&"}) {
        EXPECT_NE(request.find(pair), std::string::npos) << pair << " in " << request;
    }
    EXPECT_EQ(request.find("sud.aspx?v="), 0u) << request;
    // The version field holds the program's version number.
    EXPECT_NE(request.substr(11, 1), "|") << request;
    EXPECT_NE(request.find("&u=" + reporting.UserID() + "&"), std::string::npos);
    EXPECT_EQ(request.find("osp="), std::string::npos);
    EXPECT_TRUE(request.size() > 32 &&
                request.substr(request.size() - 32) == "&f=/desktopsearchupdateinfo.scuf")
        << request;
    // Only category names are stored, scrambled.
    Zem::TZemRegistry r(reg::HKEY_CURRENT_USER, reg::KEY_READ);
    ASSERT_TRUE(
        r.TryOpenKey(App::GetBaseRegistryKey() + "\\SUD\\" + reporting.ScrambledName("Search")));
    reporting.DeleteReport("Search");
    EXPECT_EQ(reporting.TReportingManager::CollectReport("Search"), "");
}

TEST(ProductVersionNumber, IsTheMiddleWord) {
    const struct {
        const char* productVersion;
        const char* number;
    } kCases[] = {
        {"DESKTOPSEARCH 1.61 ENG", "1.61"},
        {"1.61 ENG", "1.61"},
        {"1.2.3.4", "1.2.3.4"},
        {" CODE 2.0  FRA ", "2.0"},
        {"", ""},
        {"   ", ""},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(ProductVersionNumber(c.productVersion), c.number) << c.productVersion;
    }
}

// A counter that was not a number raised into the search that counted it.
TEST_F(ReportsTest, AStoredCounterThatIsNoNumberCountsFromNought) {
    Brand("EnableReportSearchCount=1\n");
    UserKeyExists();
    TClientSideReporting& reporting = GetClientSideReporting();
    reporting.SetValue("Search", "files", "garbage");
    EXPECT_NO_THROW(reporting.StampDate("Search", "files"));
    EXPECT_NE(reporting.CollectReport("Search").find("cf=1&"), std::string::npos);
}

TEST_F(ReportsTest, NothingIsCountedWithoutTheBrandsConsent) {
    for (const char* ini : {"", "EnableReportSearchCount=1\nSUDOff=1\n"}) {
        SCOPED_TRACE(ini);
        Brand(ini);
        UserKeyExists();
        FreeClientSideReporting();
        TClientSideReporting& reporting = GetClientSideReporting();
        int checks = 0;
        reporting.OnActivationCheck = [&] { ++checks; };
        reporting.StampDate("Search", "files");
        EXPECT_EQ(reporting.TReportingManager::CollectReport("Search"), "");
        EXPECT_EQ(checks, 0);
    }
}

TEST_F(ReportsTest, TheFirstSearchActivatesOnceWithTheSystemFields) {
    Brand("EnableReportActivation=1\n");
    UserKeyExists();
    {
        Zem::TZemRegistry r(reg::HKEY_LOCAL_MACHINE, reg::KEY_ALL_ACCESS);
        r.OpenKey(App::GetInstallIDRegistryKey(), true);
        r.WriteString("InstallID", "{INSTALL}");
    }
    TClientSideReporting& reporting = GetClientSideReporting();
    std::vector<std::string> requests;
    reporting.OnActivationCheck = [&] { requests.push_back(reporting.CollectReport("Search")); };
    reporting.StampDate("Search", "files");
    reporting.StampDate("Search", "files");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].find("osp="), std::string::npos);
    EXPECT_NE(requests[0].find("m={INSTALL}&"), std::string::npos);
    EXPECT_EQ(reporting.CollectReport("Search").find("osp="), std::string::npos);
    EXPECT_TRUE(reporting.Activated());
    EXPECT_EQ(TReportingManager::Checksum(""), 0);
}

TEST_F(ReportsTest, TheReportTextHoldsWhatTheKindAsksFor) {
    TBaseAppErrorReportGenerator generator;
    generator.Kind = TErrorReportKind::ProblemReport;
    generator.ContactAddress = "user@example.org";
    generator.Description = {"It stopped."};
    generator.ErrorLines = {"  Access violation."};
    std::string text = generator.GenerateText();
    EXPECT_NE(text.find("  Email: user@example.org\r\n"), std::string::npos);
    EXPECT_NE(text.find("    It stopped.\r\n"), std::string::npos);
    EXPECT_EQ(text.find("Access violation"), std::string::npos);  // never in a problem report
    EXPECT_EQ(text.find("Error stack:"), std::string::npos);
    EXPECT_NE(text.find("System information:"), std::string::npos);
    generator.Kind = TErrorReportKind::UnhandledError;
    generator.SystemInformation = false;
    text = generator.GenerateText();
    EXPECT_NE(text.find("Error:\r\n  Access violation.\r\n"), std::string::npos);
    EXPECT_NE(text.find("Error stack:"), std::string::npos);
    EXPECT_EQ(text.find("System information:"), std::string::npos);
}

class ErrorReportServer {
public:
    explicit ErrorReportServer(std::string answer) : m_answer(std::move(answer)) {}
    std::vector<Request> requests;
    std::mutex mutex;
    LoopbackHttpServer server{[this](const Request& r, Connection& c) {
        std::lock_guard<std::mutex> lock(mutex);
        requests.push_back(r);
        c.Send(Response(200, m_answer));
    }};

private:
    std::string m_answer;
};

TEST_F(ReportsTest, AReportIsPostedToTheBrandsAddressAndCountsWhenTheServerSaysSo) {
    for (const char* answer : {" 1 \r\n", "0", ""}) {
        SCOPED_TRACE(answer);
        ErrorReportServer reports(answer);
        Brand("", std::string(24, '\n') +
                      reports.server.Url("/report/default.asp?submit=ok&build=%s&product=%s") +
                      "\n");
        EXPECT_EQ(SendErrorReport("the report\r\n", "783", "DESKTOPSEARCH"),
                  std::string(answer) == " 1 \r\n");
        ASSERT_EQ(reports.requests.size(), 1u);
        EXPECT_EQ(reports.requests[0].method, "POST");
        EXPECT_EQ(reports.requests[0].target,
                  "/report/default.asp?submit=ok&build=783&product=desktopsearch");
        EXPECT_NE(reports.requests[0].body.find("the report\r\n"), std::string::npos);
    }
}

// An unhandled error ended the process with exit code 0.
TEST_F(ReportsTest, AnUnhandledErrorShowsTheReportSendsItAndEndsWithAFailure) {
    ErrorReportServer reports("1");
    Brand("", std::string(24, '\n') + reports.server.Url("/report?build=%s&product=%s") + "\n");
    EXPECT_EXIT(
        {
            InitErrorReporting("/no/such/program");
            GetBaseAppErrorManager().ShowWindow = [](TErrorReportKind kind,
                                                     const std::string& error) {
                TBaseAppErrorReportGenerator generator;
                generator.Kind = kind;
                generator.ErrorLines = {error};
                const std::string text = generator.GenerateText();
                std::fprintf(stderr, "%s", text.c_str());
                std::fprintf(stderr, "sent: %d\n", SendErrorReport(text, "783", "Product") ? 1 : 0);
            };
            // An exception that leaves a thread.
            std::thread([] { throw std::runtime_error("the index is on fire"); }).join();
        },
        ::testing::ExitedWithCode(kUnhandledErrorExitCode),
        "An error occurred on .*Error:\r\n  the index is on fire\\.\r\n(.|\n|\r)*sent: 1");
    std::lock_guard<std::mutex> lock(reports.mutex);
    ASSERT_EQ(reports.requests.size(), 1u);
    EXPECT_NE(reports.requests[0].body.find("the index is on fire."), std::string::npos);
}

}  // namespace
}  // namespace Services::Reports
