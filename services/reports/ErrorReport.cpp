#include "services/reports/ErrorReport.h"

#include <sys/statfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <fstream>

#include "Zem/ErrorLog.h"
#include "Zem/SystemHelpers.h"
#include "Zem/ZemRegistry.h"
#include "appconfig/VersionInfo.h"
#include "platform/Launch.h"
#include "vcl/Strings.h"

namespace Services::Reports {

namespace reg = platform::registry;

namespace {

constexpr const char kErrorReportKey[] = "SOFTWARE\\Talvoren\\ErrorReport";

std::string Trim(const std::string& s) {
    const std::size_t a = s.find_first_not_of(" \t");
    const std::size_t b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The value of the first "key : value" line of a /proc file.
std::string ProcValue(const char* file, const std::string& key) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos && Trim(line.substr(0, colon)) == key) {
            return Trim(line.substr(colon + 1));
        }
    }
    return std::string();
}

std::int64_t Kilobytes(const std::string& text) {
    return std::atoll(text.c_str());
}

std::string NowText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char date[32];
    char time[32];
    std::strftime(date, sizeof date, "%Y-%m-%d", &local);
    std::strftime(time, sizeof time, "%H:%M:%S", &local);
    return std::string(date) + " - " + time;
}

std::string Field(const std::string& label, const std::string& value) {
    return "  " + label + ": " + value;
}

}  // namespace

TProductInformation BasicProductInformation(const std::string& fileName) {
    TProductInformation p;
    p.FileName = fileName;
    try {
        App::TTalvorenVersionInfo info(fileName);
        p.ProductName = info.ProductName;
        p.ProductVersion = info.ProductVersion;
        p.LanguageCode = info.Language;
        p.VersionNumber = info.VersionNumber;
        p.ProductCode = info.Edition;
        p.BuildNumber = info.BuildNumber;
        p.InternalName = info.InternalName;
    } catch (const std::exception&) {
        // No version information: the fields stay empty.
    }
    return p;
}

void RefreshMemoryStatus(TEnvironmentInfo& info) {
    info.PhysicalMemory = Kilobytes(ProcValue("/proc/meminfo", "MemTotal"));
    info.AvailablePageFile = Kilobytes(ProcValue("/proc/meminfo", "SwapFree"));
    info.AvailableMemory =
        Kilobytes(ProcValue("/proc/meminfo", "MemAvailable")) + info.AvailablePageFile;
}

TEnvironmentInfo ReadEnvironmentInfo() {
    TEnvironmentInfo info;
    utsname name{};
    if (::uname(&name) == 0) {
        info.Platform = name.sysname;
        info.OSVersionText =
            std::string(name.release) + " " + name.version + " (" + name.machine + ")";
    }
    info.ProcessorVendor = ProcValue("/proc/cpuinfo", "vendor_id");
    info.ProcessorIdentifier = ProcValue("/proc/cpuinfo", "model name");
    info.ProcessorSpeed = std::atof(ProcValue("/proc/cpuinfo", "cpu MHz").c_str());
    struct statfs fs {};
    if (::statfs(".", &fs) == 0) {
        char text[32];
        std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(fs.f_type));
        info.FileSystem = text;
    }
    info.DefaultBrowser = platform::DefaultHandlerDesktopFile("http");
    RefreshMemoryStatus(info);
    return info;
}

void TBaseAppErrorReport::SetErrorDetails(const std::vector<std::string>* stack,
                                          const std::vector<std::string>* registers) {
    if (stack != nullptr) {
        CallStack = *stack;
    }
    if (registers != nullptr) {
        Registers = *registers;
    }
    RefreshMemoryStatus(Environment);
}

TBaseAppErrorReport& GetBaseAppErrorReport() {
    static TBaseAppErrorReport report;
    return report;
}

std::string StoredUserEmail() {
    Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_READ);
    std::string value;
    if (registry.TryOpenKey(kErrorReportKey)) {
        registry.TryReadString("UserEmail", value);
    }
    return value;
}

void StoreUserEmail(const std::string& address) {
    Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_ALL_ACCESS);
    registry.OpenKey(kErrorReportKey, true);
    registry.WriteString("UserEmail", address);
}

void TBaseAppErrorReportGenerator::Generate(std::vector<std::string>& lines) const {
    const TBaseAppErrorReport& record = GetBaseAppErrorReport();
    switch (Kind) {
        case TErrorReportKind::ProblemReport:
            lines.push_back("Problem report submitted on " + NowText());
            break;
        case TErrorReportKind::UnhandledError:
            lines.push_back("An error occurred on " + NowText() + ".");
            break;
        case TErrorReportKind::ApplicationReport:
            lines.push_back("Application report submitted on " + NowText());
            break;
    }
    lines.push_back("");
    if (Kind == TErrorReportKind::UnhandledError) {
        lines.push_back("Error:");
        for (const std::string& e : ErrorLines) {
            lines.push_back(e);
        }
    }
    lines.push_back("Error report:");
    lines.push_back("  Email: " + ContactAddress);
    lines.push_back("  Problem description:");
    for (const std::string& d : Description) {
        lines.push_back("    " + d);
    }
    lines.push_back("");
    const TProductInformation& p = record.Product;
    lines.push_back("Product:");
    lines.push_back(Field("Product name", p.ProductName));
    lines.push_back(Field("Product version", p.ProductVersion));
    lines.push_back(Field("Language", p.LanguageCode));
    lines.push_back(Field("Version number", p.VersionNumber));
    lines.push_back(Field("Product code", p.ProductCode));
    lines.push_back("  Build: " + p.BuildNumber);
    lines.push_back(Field("File", p.FileName));
    lines.push_back("");
    if (ErrorDetails && Kind != TErrorReportKind::ProblemReport) {
        char base[32];
        std::snprintf(base, sizeof base, "0x%08llx",
                      static_cast<unsigned long long>(
                          reinterpret_cast<std::uintptr_t>(Zem::GetCodeModuleHandle())));
        lines.push_back("Error stack:");
        lines.push_back(Field("Base address", base));
        for (const std::string& s : record.CallStack) {
            lines.push_back("  " + s);
        }
        if (!record.Registers.empty()) {
            lines.push_back("");
            lines.push_back("Registers:");
            for (const std::string& r : record.Registers) {
                lines.push_back("  " + r);
            }
        }
        lines.push_back("");
    }
    if (SystemInformation) {
        const TEnvironmentInfo& e = record.Environment;
        char speed[32];
        std::snprintf(speed, sizeof speed, "%f", e.ProcessorSpeed);
        lines.push_back("System information:");
        lines.push_back(Field("Platform", e.Platform.empty() ? "Unknown" : e.Platform));
        lines.push_back(Field("OS version", e.OSVersionText));
        lines.push_back(Field("Processor vendor", e.ProcessorVendor));
        lines.push_back(Field("Processor", e.ProcessorIdentifier));
        lines.push_back(Field("Processor speed", speed));
        lines.push_back(Field("File system", e.FileSystem));
        lines.push_back(Field("Physical memory", std::to_string(e.PhysicalMemory) + " k"));
        lines.push_back(Field("Available memory", std::to_string(e.AvailableMemory) + " k"));
        lines.push_back(
            Field("Available virtual memory", std::to_string(e.AvailablePageFile) + " k"));
        lines.push_back(Field("Default browser", e.DefaultBrowser));
        lines.push_back(Field("Screen resolution", e.ScreenResolution));
        lines.push_back("");
    }
    if (ErrorLog && Zem::GetErrorLogCount() > 0) {
        lines.push_back("Error log:");
        vcl::TStringList log;
        Zem::GetErrorLog(log);
        for (std::int32_t i = 0; i < log.GetCount(); ++i) {
            lines.push_back(log.Get(i));
        }
    }
}

std::string TBaseAppErrorReportGenerator::GenerateText() const {
    std::vector<std::string> lines;
    Generate(lines);
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

}  // namespace Services::Reports
