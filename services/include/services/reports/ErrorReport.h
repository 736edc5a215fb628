// The plain-text error report: the product, the machine, the user's description and contact
// address, for an unhandled error also the error and its stack, and the in-memory error log.
// The user sees the whole text before anything is sent.
// Threading: the UI thread (the process-wide record is not locked).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Services::Reports {

struct TProductInformation {
    std::string ProductName;
    std::string ProductVersion;
    std::string LanguageCode;
    std::string VersionNumber;
    std::string ProductCode;
    std::string BuildNumber;
    std::string InternalName;
    std::string FileName;
};

// From the version information of a program file; fields stay empty when it has none.
TProductInformation BasicProductInformation(const std::string& fileName);

struct TEnvironmentInfo {
    std::string Platform;  // the system's name
    std::string OSVersionText;
    std::string ProcessorVendor;
    std::string ProcessorIdentifier;
    double ProcessorSpeed = 0;  // MHz
    std::string FileSystem;
    std::int64_t PhysicalMemory = 0;  // KB
    std::int64_t AvailableMemory = 0;
    std::int64_t AvailablePageFile = 0;
    std::string DefaultBrowser;
    std::string ScreenResolution;  // filled by the user interface
};

// Read from the running system; what cannot be read stays empty.
TEnvironmentInfo ReadEnvironmentInfo();
void RefreshMemoryStatus(TEnvironmentInfo& info);

// The process-wide record.
struct TBaseAppErrorReport {
    TEnvironmentInfo Environment = ReadEnvironmentInfo();
    TProductInformation Product;
    std::vector<std::string> CallStack;
    std::vector<std::string> Registers;
    void SetErrorDetails(const std::vector<std::string>* stack,
                         const std::vector<std::string>* registers);
};
TBaseAppErrorReport& GetBaseAppErrorReport();

// The stored contact address (HKEY_CURRENT_USER "SOFTWARE\Talvoren\ErrorReport" "UserEmail").
std::string StoredUserEmail();
void StoreUserEmail(const std::string& address);

enum class TErrorReportKind : std::int32_t {
    ProblemReport = 0,
    UnhandledError = 1,
    ApplicationReport = 2
};

struct TBaseAppErrorReportGenerator {
    TErrorReportKind Kind = TErrorReportKind::ProblemReport;
    std::string ContactAddress;
    std::vector<std::string> Description;
    std::vector<std::string> ErrorLines;
    bool SystemInformation = true;
    bool ErrorDetails = true;
    bool ErrorLog = true;

    void Generate(std::vector<std::string>& lines) const;
    // Lines ended by CR LF.
    std::string GenerateText() const;
};

}  // namespace Services::Reports
