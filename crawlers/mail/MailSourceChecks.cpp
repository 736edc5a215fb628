#include "crawlers/mail/MailSourceChecks.h"

#include <filesystem>

#include "Zem/StringHelpers.h"
#include "Zem/ZemRegistry.h"
#include "mapi/MailProfiles.h"
#include "readers/oe/OutlookExpressStore.h"

namespace Crawlers {

namespace {

namespace reg = platform::registry;

constexpr char kVersionKey[] = "\\SOFTWARE\\Microsoft\\Outlook Express\\Version Info";
constexpr char kAddressBookLibraryKey[] = "\\SOFTWARE\\Microsoft\\WAB\\DLLPath";
// Office versions by number: 1 is 9.0, 3 is 11.0.
constexpr std::int32_t kOffice9 = 1;

std::int32_t VersionEntry(const std::string& text, std::size_t& from) {
    const std::size_t comma = text.find(',', from);
    const std::string entry =
        Zem::Trim(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    from = comma == std::string::npos ? text.size() : comma + 1;
    std::int32_t value = 0;
    for (char c : entry) {
        if (c < '0' || c > '9' || value > 100000) {
            return 0;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

bool IsRegularFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

bool IsOutlookAvailable() {
    return MailReaders::IsOutlookConfiguredFromVersion(kOffice9);
}

void GetOutlookExpressVersion(std::int32_t& major, std::int32_t& minor) {
    major = 0;
    minor = 0;
    Zem::TZemRegistry registry(reg::HKEY_LOCAL_MACHINE, reg::KEY_READ);
    std::string current;
    if (!registry.TryOpenKey(kVersionKey) || !registry.TryReadString("Current", current)) {
        return;
    }
    std::size_t from = 0;
    major = VersionEntry(current, from);
    minor = from < current.size() ? VersionEntry(current, from) : 0;
}

namespace {

// An identity exists and the default one's store holds its folder database.
bool DefaultIdentityHasFolders() {
    Readers::TDBXFileReader reader;
    if (reader.GetIdentityCount(nullptr) == 0) {
        return false;
    }
    const std::string id = reader.GetDefaultIdentityID();
    if (id.empty()) {
        return false;
    }
    const std::string root = reader.GetStoreRoot(id);
    return !root.empty() && IsRegularFile(Readers::TDBXFileReader::GetFoldersFileName(root));
}

}  // namespace

bool IsOutlookExpressAvailable() {
    std::int32_t major = 0;
    std::int32_t minor = 0;
    GetOutlookExpressVersion(major, minor);
    return major >= 5 && DefaultIdentityHasFolders();
}

bool IsAddressBookAvailable() {
    Zem::TZemRegistry versions(reg::HKEY_LOCAL_MACHINE, reg::KEY_READ);
    std::string current;
    if (!versions.TryOpenKey(kVersionKey) || !versions.TryReadString("Current", current)) {
        return false;
    }
    Zem::TZemRegistry library(reg::HKEY_LOCAL_MACHINE, reg::KEY_READ);
    std::string libraryFile;
    if (!library.TryOpenKey(kAddressBookLibraryKey) || !library.TryReadString("", libraryFile) ||
        libraryFile.empty() || !IsRegularFile(libraryFile)) {
        return false;
    }
    return DefaultIdentityHasFolders();
}

}  // namespace Crawlers
