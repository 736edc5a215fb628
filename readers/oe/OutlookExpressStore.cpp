#include "readers/oe/OutlookExpressStore.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "DBXFormat.h"
#include "Zem/SystemHelpers.h"
#include "Zem/ZemRegistry.h"
#include "platform/Locale.h"

namespace Readers {

namespace reg = platform::registry;

namespace {

const char kIdentitiesKey[] = "Identities";
const char kStoreKey[] = "\\Software\\Microsoft\\Outlook Express\\5.0";
const char kAccountsKey[] = "Software\\Microsoft\\Internet Account Manager\\Accounts";

std::unique_ptr<vcl::TFileStream> OpenStoreFile(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return nullptr;
    }
    try {
        return std::make_unique<vcl::TFileStream>(path, vcl::fmOpenRead);
    } catch (const vcl::EFOpenError&) {
        return nullptr;
    }
}

std::string Directory(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

std::string GetOutlookExpressFolderPath(const TOutlookExpressFolder& folder) {
    std::string path = folder.Name;
    for (const TOutlookExpressFolder* up = folder.Parent; up != nullptr; up = up->Parent) {
        path = up->Name + "\\" + path;
    }
    return path;
}

TDBXFileReader::TDBXFileReader() = default;
TDBXFileReader::~TDBXFileReader() = default;

void TDBXFileReader::GetIdentities(vcl::TStrings& list) {
    Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_READ);
    if (registry.TryOpenKey(kIdentitiesKey)) {
        registry.GetKeyNames(list);
    }
}

std::int32_t TDBXFileReader::GetIdentityCount(vcl::TStrings* userNames) {
    vcl::TStringList ids;
    GetIdentities(ids);
    if (userNames != nullptr) {
        for (std::int32_t i = 0; i < ids.GetCount(); ++i) {
            userNames->Add(GetIdentityUserName(ids.Get(i)));
        }
    }
    return ids.GetCount();
}

std::string TDBXFileReader::GetIdentityUserName(const std::string& id) {
    Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_READ);
    std::string name;
    if (registry.TryOpenKey(std::string(kIdentitiesKey) + "\\" + id)) {
        registry.TryReadString("Username", name);
    }
    return name;
}

std::string TDBXFileReader::GetDefaultIdentityID() {
    Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_READ);
    std::string id;
    if (registry.TryOpenKey(kIdentitiesKey)) {
        registry.TryReadString("Default User ID", id);
    }
    return id;
}

bool TDBXFileReader::IdentityHasPassword(const std::string&) {
    return false;
}

std::string TDBXFileReader::GetStoreRoot(const std::string& id) {
    Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_READ);
    std::string root;
    if (!registry.TryOpenKey(std::string(kIdentitiesKey) + "\\" + id + kStoreKey) ||
        !registry.TryReadString("Store Root", root)) {
        return {};
    }
    root = Zem::ExpandEnvironmentVars(root);
    // Doubled separators after the first character become one; a trailing one goes.
    std::string clean;
    for (std::size_t i = 0; i < root.size(); ++i) {
        const bool separator = root[i] == '\\' || root[i] == '/';
        if (separator && i > 1 && root[i - 1] == root[i]) {
            continue;
        }
        clean += root[i];
    }
    while (clean.size() > 1 && (clean.back() == '\\' || clean.back() == '/')) {
        clean.pop_back();
    }
    return clean;
}

std::string TDBXFileReader::GetFoldersFileName(const std::string& storeRoot) {
    std::string root = storeRoot;
    while (!root.empty() && (root.back() == '/' || root.back() == '\\')) {
        root.pop_back();
    }
    return root + "/Folders.dbx";
}

bool TDBXFileReader::GetIdentityEmailAddresses(const std::string& id, vcl::TStrings& list) {
    Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_READ);
    std::string accounts = std::string(kIdentitiesKey) + "\\" + id + "\\" + kAccountsKey;
    if (!registry.KeyExists(accounts)) {
        accounts = kAccountsKey;
    }
    if (!registry.TryOpenKey(accounts)) {
        return false;
    }
    vcl::TStringList names;
    registry.GetKeyNames(names);
    for (std::int32_t i = 0; i < names.GetCount(); ++i) {
        Zem::TZemRegistry account(reg::HKEY_CURRENT_USER, reg::KEY_READ);
        std::string address;
        if (account.TryOpenKey(accounts + "\\" + names.Get(i)) &&
            account.TryReadString("SMTP Email Address", address)) {
            list.Add(address);
        }
    }
    return names.GetCount() > 0;
}

bool TDBXFileReader::LoadFolders(const std::string& foldersFile, bool force) {
    if (Loaded && !force) {
        return true;
    }
    std::unique_ptr<vcl::TFileStream> file = OpenStoreFile(foldersFile);
    if (file == nullptr) {
        return false;
    }
    std::uint8_t header[Dbx::kHeaderSize];
    std::int64_t fileSize = 0;
    if (!Dbx::ReadHeader(*file, Dbx::kFoldersSignature, header, fileSize)) {
        return false;
    }
    const std::uint32_t count = Dbx::Get32(header + Dbx::kFolderCountAt);
    const std::uint32_t root = Dbx::Get32(header + Dbx::kFolderRootAt);
    if (count == 0 || root == 0) {
        return false;
    }
    const std::string directory = Directory(foldersFile);
    std::vector<std::unique_ptr<TOutlookExpressFolder>> folders;
    Dbx::TDBXRecord record;
    for (std::uint32_t offset : Dbx::CollectRecords(*file, fileSize, root, count)) {
        if (offset == 0) {
            continue;
        }
        record.Read(*file, fileSize, offset);
        auto folder = std::make_unique<TOutlookExpressFolder>();
        if (record.Has(0) && record.Has(2)) {
            folder->Name = record.String(2);
            folder->ID = static_cast<std::int32_t>(record.Number(0, 4));
            if (record.Has(1)) {
                folder->ParentID = static_cast<std::int32_t>(record.Number(1, 4));
            }
            if (record.Has(3)) {
                folder->FileName = directory + "/" + record.String(3);
            }
        }
        folders.push_back(std::move(folder));
    }
    std::stable_sort(folders.begin(), folders.end(),
                     [](const auto& a, const auto& b) { return a->ID < b->ID; });
    // Parents are looked up among the folders of this database by id (the first of an id).
    std::vector<TOutlookExpressFolder*> byId;
    byId.reserve(folders.size());
    for (const auto& folder : folders) {
        byId.push_back(folder.get());
    }
    for (auto& folder : folders) {
        if (folder->ParentID < 1) {
            RootFolders.push_back(std::move(folder));
            continue;
        }
        const auto at = std::lower_bound(
            byId.begin(), byId.end(), folder->ParentID,
            [](const TOutlookExpressFolder* f, std::int32_t id) { return f->ID < id; });
        // A folder cannot be its own parent; a folder whose parent is missing is dropped.
        if (at == byId.end() || (*at)->ID != folder->ParentID || *at == folder.get()) {
            continue;
        }
        folder->Parent = *at;
        (*at)->SubFolders.push_back(std::move(folder));
    }
    Loaded = true;
    return true;
}

void TDBXFileReader::ReadMessages(const std::string& messageFile,
                                  std::vector<std::unique_ptr<TOutlookExpressSMMessage>>& list,
                                  bool loadBodies, bool parseBodies) {
    std::unique_ptr<vcl::TFileStream> file = OpenStoreFile(messageFile);
    if (file == nullptr) {
        return;
    }
    std::uint8_t header[Dbx::kHeaderSize];
    std::int64_t fileSize = 0;
    if (!Dbx::ReadHeader(*file, Dbx::kMessagesSignature, header, fileSize)) {
        return;
    }
    const std::uint32_t count = Dbx::Get32(header + Dbx::kMessageCountAt);
    const std::uint32_t root = Dbx::Get32(header + Dbx::kMessageRootAt);
    if (count == 0 || root == 0) {
        return;
    }
    Dbx::TDBXRecord record;
    std::int64_t budget = fileSize;
    for (std::uint32_t offset : Dbx::CollectRecords(*file, fileSize, root, count)) {
        if (offset == 0) {
            continue;
        }
        record.Read(*file, fileSize, offset);
        auto message = std::make_unique<TOutlookExpressSMMessage>();
        message->DBXFile = messageFile;
        if (record.Has(4)) {
            message->BodyOffset = static_cast<std::int64_t>(record.Number(4, 8));
            message->BodyInFile = message->BodyOffset > 0 && message->BodyOffset < fileSize;
            if (loadBodies && message->BodyInFile &&
                !message->LoadBodyFrom(*file, parseBodies, &budget)) {
                continue;
            }
        }
        if (record.Has(0)) {
            message->MessageIndex = static_cast<std::uint32_t>(record.Number(0, 4));
        }
        message->DateSaved = record.Date(6);
        message->DateSent = record.Date(2);
        message->DateReceived = record.Date(18);
        const auto wide = [&record](std::int32_t index, std::u16string& field) {
            if (record.Has(index)) {
                field = platform::AnsiToWide(record.String(index));
            }
        };
        wide(8, message->Subject);
        wide(13, message->SenderName);
        wide(14, message->SenderAddress);
        wide(19, message->ReceiverNames);
        wide(20, message->ReceiverAddresses);
        if (record.Has(7)) {
            message->MessageIDText = record.String(7);
        }
        if (record.Has(12)) {
            message->FurtherText = record.String(12);
        }
        if (record.Has(16)) {
            switch (record.Number(16, 4)) {
                case 1:
                    message->Priority = 2;
                    break;
                case 3:
                    message->Priority = 1;
                    break;
                case 5:
                    message->Priority = 0;
                    break;
                default:
                    break;
            }
        }
        list.push_back(std::move(message));
    }
}

}  // namespace Readers
