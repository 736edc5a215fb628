// What happens to an unhandled error: the error window (the user interface's, given as a
// function) shows the report and may send it; the program then ends with a non-zero exit code.
// The report goes only to the brand's configured report address, by an HTTP POST, and only when
// the user sends it.
// Threading: the UI thread; the terminate handler runs on the thread that failed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "services/reports/ErrorReport.h"

namespace Services::Reports {

// The exit code of a program ended by an unhandled error.
constexpr int kUnhandledErrorExitCode = 70;

class TBaseAppErrorManager {
public:
    bool Enabled = true;
    bool Terminating = false;
    // Shows the error window of a kind for an error line (empty for a problem report) and
    // returns when it is closed. Unset: the report text goes to the standard error stream.
    std::function<void(TErrorReportKind kind, const std::string& errorLine)> ShowWindow;

    // Shows the window for an unhandled error and ends the process (never returns).
    [[noreturn]] void ShowErrorWindow(const std::string& errorLine);
    void ShowReportProblemWindow();
    // Makes every exception that leaves a thread end in ShowErrorWindow.
    void InstallTerminateHandler();

private:
    bool m_showing = false;
};

TBaseAppErrorManager& GetBaseAppErrorManager();

// At program start: the product information of the program file, and the brand's switch.
void InitErrorReporting(const std::string& programFile);

// The report address for a build and a product: the brand's override (branding line 24) or
// the built-in one, with "%s" placeholders for the build and the product in lower case.
std::string ErrorReportAddress(const std::string& build, const std::string& product);
std::string PrivacyPolicyAddress();

// POSTs the report text; true when the server answered a 2xx status and a body that, trimmed,
// is "1". Blocks until the transfer ends or Cancel is asked for.
bool SendErrorReport(const std::string& reportText, const std::string& build,
                     const std::string& product, std::string* response = nullptr);

}  // namespace Services::Reports
