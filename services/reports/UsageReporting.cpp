#include "services/reports/UsageReporting.h"

#include <cstdio>
#include <ctime>
#include <memory>

#include "Zem/EscapeString.h"
#include "Zem/SystemHelpers.h"
#include "Zem/ZemRegistry.h"
#include "appconfig/Branding.h"
#include "appconfig/GuidText.h"
#include "appconfig/VersionInfo.h"
#include "vcl/Strings.h"

namespace Services::Reports {

namespace reg = platform::registry;
using Zem::TZemRegistry;

namespace {

// The update server built in; a brand's branding file may name another.
constexpr const char kBuiltInUpdateAddress[] = "http://update.talvoren.com/";
constexpr std::int32_t kChecksumOffset = 32;
constexpr std::int32_t kChecksumModulus = 65536;

std::string& TodayOverride() {
    static std::string today;
    return today;
}

std::string Today() {
    if (!TodayOverride().empty()) {
        return TodayOverride();
    }
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &utc);
    return text;
}

std::string ToHex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        out += digits[static_cast<std::uint8_t>(c) >> 4];
        out += digits[static_cast<std::uint8_t>(c) & 15];
    }
    return out;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string FromHex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        const int hi = HexValue(hex[i]);
        const int lo = HexValue(hex[i + 1]);
        if (hi < 0 || lo < 0) {
            break;
        }
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

// A stored counter that is not a decimal number counts as 0.
std::int32_t CounterValue(const std::string& text) {
    if (text.empty() || text.size() > 10) {
        return 0;
    }
    std::int64_t v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return 0;
        }
        v = v * 10 + (c - '0');
    }
    return v > INT32_MAX - 1 ? 0 : static_cast<std::int32_t>(v);
}

std::string EscapeUrl(const std::string& text) {
    Zem::TEscapeStringURL escaper;
    escaper.ProcessBuffer(text.data(), static_cast<std::int32_t>(text.size()));
    return escaper.GetResult();
}

}  // namespace

TReportingManager::TReportingManager(std::string baseKey) : m_baseKey(std::move(baseKey)) {}

void TReportingManager::SetTodayForTesting(const std::string& today) {
    TodayOverride() = today;
}

std::string TReportingManager::ScrambledName(const std::string& name) const {
    return ToHex(m_scrambler.Encode(name));
}

std::string TReportingManager::UnscrambledName(const std::string& hex) const {
    return m_scrambler.Decode(FromHex(hex));
}

void TReportingManager::SetValue(const std::string& report, const std::string& name,
                                 const std::string& text) {
    TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_ALL_ACCESS);
    registry.OpenKey(m_baseKey + "\\" + ScrambledName(report), true);
    registry.WriteString(ScrambledName(EncodeName(name)), text);
}

void TReportingManager::StampDate(const std::string& report, const std::string& name) {
    SetValue(report, "date", Today());
    try {
        TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_ALL_ACCESS);
        registry.OpenKey(m_baseKey + "\\" + ScrambledName(report), true);
        const std::string valueName = ScrambledName(EncodeName(name));
        std::string stored;
        registry.TryReadString(valueName, stored);
        registry.WriteString(valueName, std::to_string(CounterValue(stored) + 1));
    } catch (const vcl::Exception&) {
        // A counter that cannot be written is not counted.
    }
}

std::string TReportingManager::CollectReport(const std::string& report) {
    std::string out;
    try {
        TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_READ);
        if (!registry.TryOpenKey(m_baseKey + "\\" + ScrambledName(report))) {
            return out;
        }
        vcl::TStringList names;
        registry.GetValueNames(names);
        for (std::int32_t i = 0; i < names.GetCount(); ++i) {
            std::string value;
            registry.TryReadString(names.Get(i), value);
            out += UnscrambledName(names.Get(i)) + "=" + value + "&";
        }
    } catch (const vcl::Exception&) {
        // What was collected so far goes.
    }
    return out;
}

void TReportingManager::DeleteReport(const std::string& report) {
    try {
        TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_ALL_ACCESS);
        if (registry.TryOpenKey(m_baseKey)) {
            registry.DeleteKey(ScrambledName(report));
        }
    } catch (const vcl::Exception&) {
    }
}

std::int32_t TReportingManager::Checksum(const std::string& text) {
    std::int64_t sum = 0;
    for (char c : text) {
        if (c == '&' || c == '=') {
            c = ' ';
        }
        sum += static_cast<std::uint8_t>(c) - kChecksumOffset;
    }
    return static_cast<std::int32_t>(sum % kChecksumModulus);
}

TClientSideReporting::TClientSideReporting()
    : TReportingManager(App::GetBaseRegistryKey() + "\\SUD") {
    SetKeyByte(kUsageKeyByte);
    TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_READ);
    if (registry.TryOpenKey(App::GetBaseRegistryKey())) {
        std::int32_t activated = 0;
        std::string storedId;
        m_activated = registry.TryReadInteger("UserActivated", activated) && activated == 1;
        registry.TryReadString("UserID", storedId);
        m_userId = GetUserID();
        if (m_userId != storedId) {
            m_activated = false;
        }
    }
}

std::string TClientSideReporting::EncodeName(const std::string& name) const {
    static const std::pair<const char*, const char*> kNames[] = {
        {"Machine", "m"},    {"User", "u"},     {"date", "d"},      {"files", "cf"},
        {"emails", "ce"},    {"music", "cm"},   {"videos", "cv"},   {"theweb", "w"},
        {"favorites", "cb"}, {"history", "ch"}, {"contacts", "cc"}, {"pictures", "cp"}};
    for (const auto& [from, to] : kNames) {
        if (name == from) {
            return to;
        }
    }
    std::string blanks = name;
    for (char& c : blanks) {
        if (c == ' ') {
            c = '_';
        }
    }
    return "wc_" + EscapeUrl(blanks);
}

void TClientSideReporting::StampDate(const std::string& report, const std::string& name) {
    if (App::GetBrandingSUDOff()) {
        return;
    }
    if (!m_activated && App::IsReportActivationEnabled()) {
        m_sendingActivation = true;
        try {
            SendActivation();
        } catch (...) {
            m_sendingActivation = false;
            throw;
        }
        m_sendingActivation = false;
    }
    if (App::IsReportSearchCountEnabled()) {
        TReportingManager::StampDate(report, name);
    }
}

void TClientSideReporting::SendActivation() {
    TZemRegistry user(reg::HKEY_CURRENT_USER, reg::KEY_ALL_ACCESS);
    if (m_activated || !user.TryOpenKey(App::GetBaseRegistryKey())) {
        return;
    }
    try {
        user.WriteInteger("UserActivated", 1);
    } catch (const vcl::Exception&) {
    }
    m_activated = true;
    TZemRegistry machine(reg::HKEY_LOCAL_MACHINE, reg::KEY_READ);
    if (machine.TryOpenKey(App::GetInstallIDRegistryKey())) {
        std::string installId;
        machine.TryReadString("InstallID", installId);
        SetValue("Search", "Machine", installId);
        m_pendingActivation = {true, m_sendingActivation, installId};
        if (OnActivationCheck) {
            OnActivationCheck();
        }
    }
}

std::string ProductVersionNumber(const std::string& productVersion) {
    const std::size_t begin = productVersion.find_first_not_of(' ');
    if (begin == std::string::npos) {
        return std::string();
    }
    const std::size_t end = productVersion.find_last_not_of(' ') + 1;
    const std::string text = productVersion.substr(begin, end - begin);
    const std::size_t first = text.find(' ');
    if (first == std::string::npos) {
        return text;
    }
    const std::size_t last = text.rfind(' ');
    if (last == first) {
        return text.substr(0, first);
    }
    std::string middle = text.substr(first + 1, last - first - 1);
    const std::size_t from = middle.find_first_not_of(' ');
    const std::size_t to = middle.find_last_not_of(' ');
    return from == std::string::npos ? std::string() : middle.substr(from, to - from + 1);
}

std::string TClientSideReporting::CollectReport(const std::string& report) {
    // The activation travels with the first request built after it, also when its check had
    // to wait for a running one (whose end deleted the report's values, its machine value
    // among them).
    bool systemFields = m_sendingActivation;
    if (m_pendingActivation.waiting && report == "Search") {
        const TPendingActivation pending = m_pendingActivation;
        m_pendingActivation = {};
        try {
            SetValue("Search", "Machine", pending.machine);
        } catch (const vcl::Exception&) {
            // The request goes without the machine value rather than not at all.
        }
        systemFields = systemFields || pending.systemFields;
    }
    const std::string values = TReportingManager::CollectReport(report);
    std::string version, build;
    if (!App::GetBrandingVersionNumber(version) || !App::GetBrandingBuildNumber(build)) {
        try {
            App::TTalvorenVersionInfo info;
            if (version.empty()) {
                version = ProductVersionNumber(info.ProductVersion);
            }
            if (build.empty()) {
                build = info.BuildNumber;
            }
        } catch (const vcl::Exception&) {
        }
    }
    std::string system;
    if (systemFields) {
        const Zem::TWindowsVersion v = Zem::RunningWindowsVersion();
        system = "osp=" + std::to_string(v.platform) + "&osv=" + std::to_string(v.major) + "." +
                 std::to_string(v.minor) + ".0&";
    }
    const std::string brand = App::GetBrandingConfigLine(10, "DESKTOPSEARCH");
    const std::string address = App::GetBrandingConfigLine(11, kBuiltInUpdateAddress);
    const std::string file = App::GetBrandingConfigLine(12, "desktopsearchupdateinfo.scuf");
    std::string query =
        "v=" + version + "|" + build + "|" + brand + "&u=" + m_userId + "&" + system + values;
    if (address != kBuiltInUpdateAddress) {
        query += "r=" + EscapeUrl(address) + "&";
    }
    return App::GetSoftwareUpdatePage() + "?" + query + "i=" + std::to_string(Checksum(query)) +
           "&f=/" + file;
}

namespace {

std::unique_ptr<TClientSideReporting>& Instance() {
    static std::unique_ptr<TClientSideReporting> instance;
    return instance;
}

}  // namespace

TClientSideReporting& GetClientSideReporting() {
    if (!Instance()) {
        Instance() = std::make_unique<TClientSideReporting>();
    }
    return *Instance();
}

void FreeClientSideReporting() {
    Instance().reset();
}

std::string GetUserID() {
    TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_ALL_ACCESS);
    try {
        registry.OpenKey(App::GetBaseRegistryKey(), true);
        std::string stored;
        platform::GUID guid{};
        if (registry.TryReadString("UserID", stored) && App::TextToGuid(stored, guid)) {
            return stored;
        }
        if (!App::NewGuid(guid)) {
            return std::string();
        }
        const std::string text = App::GuidToText(guid);
        registry.WriteString("UserID", text);
        return text;
    } catch (const vcl::Exception&) {
        return std::string();
    }
}

}  // namespace Services::Reports
