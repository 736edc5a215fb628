#include "services/reports/ErrorManager.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <typeinfo>

#include "appconfig/Branding.h"
#include "services/UrlMoniker.h"
#include "vcl/Exception.h"

namespace Services::Reports {

namespace {

constexpr const char kBuiltInReportAddress[] =
    "http://errors.talvoren.com/report/default.asp?submit=ok&build=%s&product=%s";
constexpr const char kBuiltInPrivacyAddress[] =
    "http://www.talvoren.com/go/?dest=errorreportprivacy001";

std::string Lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + 32);
        }
    }
    return s;
}

// "%s" placeholders filled in order; any other "%" stays.
std::string Fill(const std::string& pattern, const std::vector<std::string>& values) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's' &&
            next < values.size()) {
            out += values[next++];
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

std::string Trim(const std::string& s) {
    const std::size_t a = s.find_first_not_of(" \t\r\n");
    const std::size_t b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

std::string DescribeCurrentException() {
    const std::exception_ptr current = std::current_exception();
    if (!current) {
        return "  Unhandled error.";
    }
    try {
        std::rethrow_exception(current);
    } catch (const vcl::Exception& e) {
        return "  " + e.Message() + ".";
    } catch (const std::exception& e) {
        return std::string("  ") + e.what() + ".";
    } catch (...) {
        return "  Unhandled error.";
    }
}

void OnTerminate() {
    GetBaseAppErrorManager().ShowErrorWindow(DescribeCurrentException());
}

}  // namespace

TBaseAppErrorManager& GetBaseAppErrorManager() {
    static TBaseAppErrorManager manager;
    return manager;
}

void TBaseAppErrorManager::ShowErrorWindow(const std::string& errorLine) {
    // An error while the window is open opens no second one.
    if (Enabled && !m_showing) {
        m_showing = true;
        try {
            GetBaseAppErrorReport().SetErrorDetails(nullptr, nullptr);
            if (ShowWindow) {
                ShowWindow(TErrorReportKind::UnhandledError, errorLine);
            } else {
                TBaseAppErrorReportGenerator generator;
                generator.Kind = TErrorReportKind::UnhandledError;
                generator.ErrorLines = {errorLine};
                const std::string text = generator.GenerateText();
                std::fwrite(text.data(), 1, text.size(), stderr);
            }
        } catch (...) {
        }
    }
    // The program did not end as it should: that is never a success.
    std::fflush(nullptr);
    ::_exit(kUnhandledErrorExitCode);
}

void TBaseAppErrorManager::ShowReportProblemWindow() {
    if (ShowWindow) {
        ShowWindow(TErrorReportKind::ProblemReport, std::string());
    }
}

void TBaseAppErrorManager::InstallTerminateHandler() {
    std::set_terminate(&OnTerminate);
}

void InitErrorReporting(const std::string& programFile) {
    GetBaseAppErrorReport().Product = BasicProductInformation(programFile);
    TBaseAppErrorManager& manager = GetBaseAppErrorManager();
    manager.Enabled = !App::IsErrorReportingDisabled();
    manager.InstallTerminateHandler();
}

std::string ErrorReportAddress(const std::string& build, const std::string& product) {
    return Fill(App::GetBrandingConfigLine(24, kBuiltInReportAddress), {build, Lower(product)});
}

std::string PrivacyPolicyAddress() {
    return App::GetBrandingConfigLine(23, kBuiltInPrivacyAddress);
}

bool SendErrorReport(const std::string& reportText, const std::string& build,
                     const std::string& product, std::string* response) {
    TUrlMoniker moniker;
    try {
        moniker.SetURL(ErrorReportAddress(build, product));
        moniker.Operation = TUrlMonikerOperation::umPost;
        moniker.Refresh = true;
        moniker.NoCache = true;
        moniker.Timeout = 60000;
        if (!reportText.empty()) {
            moniker.PostData().WriteBuffer(reportText.data(),
                                           static_cast<std::int32_t>(reportText.size()));
        }
        moniker.Execute();
    } catch (const vcl::Exception&) {
        return false;
    }
    std::string body;
    if (vcl::TStream* data = moniker.GetData(); data != nullptr && data->GetSize() > 0) {
        body.resize(static_cast<std::size_t>(data->GetSize()));
        data->SetPosition(0);
        data->ReadBuffer(body.data(), static_cast<std::int32_t>(body.size()));
    }
    if (response != nullptr) {
        *response = body;
    }
    const std::int32_t status = moniker.GetStatusCode();
    return status >= 200 && status <= 299 && Trim(body) == "1";
}

}  // namespace Services::Reports
