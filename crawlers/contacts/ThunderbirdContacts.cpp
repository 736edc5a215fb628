#include "crawlers/contacts/ThunderbirdContacts.h"

#include <sys/stat.h>

#include <limits>

#include "Zem/DateTimeHelpers.h"
#include "Zem/ErrorLog.h"
#include "Zem/StringHelpers.h"
#include "appconfig/AppConfig.h"
#include "crawlers/CrawlerServices.h"
#include "crawlers/KeywordExtractors.h"
#include "crawlers/browsers/BrowserDocuments.h"
#include "crawlers/mail/MailFields.h"
#include "platform/Utf16.h"
#include "readers/mail/MailFolderTrees.h"
#include "readers/mail/MorkReader.h"
#include "vcl/Filer.h"
#include "vcl/StringCompare.h"

namespace Crawlers {

using namespace IndexEngine;

namespace {

constexpr char kCardScope[] = "ns:addrbk:db:row:scope:card:all";
constexpr char kDeletedKind[] = "ns:addrbk:db:table:kind:deleted";
constexpr char kThunderbirdCaption[] = "Mozilla Thunderbird";

// Property name and column name (lower case) of each card value.
struct TCardColumn {
    const char* property;
    const char* column;
};
constexpr TCardColumn kCardColumns[tbCardValueCount] = {
    {"DisplayName", "displayname"},
    {"LastName", "lastname"},
    {"WorkPhone", "workphone"},
    {"FirstName", "firstname"},
    {"PrimaryEmail", "primaryemail"},
    {"JobTitle", "jobtitle"},
    {"SecondEmail", "secondemail"},
    {"WorkCountry", "workcountry"},
    {"HomePhone", "homephone"},
    {"Company", "company"},
    {"Notes", "notes"},
    {"Nickname", "nickname"},
    {"FaxNumber", "faxnumber"},
    {"PagerNumber", "pagernumber"},
    {"CellularNumber", "cellularnumber"},
    {"HomeAddress", "homeaddress"},
    {"HomeAddress2", "homeaddress2"},
    {"Homecity", "homecity"},
    {"HomeState", "homestate"},
    {"HomeZipCode", "homezipcode"},
    {"HomeCountry", "homecountry"},
    {"WorkAddress", "workaddress"},
    {"WorkAddress2", "workaddress2"},
    {"WorkCity", "workcity"},
    {"WorkState", "workstate"},
    {"WorkZipCode", "workzipcode"},
    {"Department", "department"},
    {"ScreenName", "_aimscreenname"},
    {"WebPage", "webpage1"},
    {"WebPage2", "webpage2"},
    {"CustomField1", "custom1"},
    {"CustomField2", "custom2"},
    {"CustomField3", "custom3"},
    {"CustomField4", "custom4"},
};

std::function<bool()>& ContactsCheck() {
    static std::function<bool()> check;
    return check;
}

bool CanIndexThunderbirdContacts() {
    const bool available =
        ContactsCheck() ? ContactsCheck()() : Readers::IsThunderbirdContactsAvailable();
    return available &&
           App::GetAppConfig().UserSection().GetBoolean(App::UserKeys::IndexContactsThunderbird);
}

double FileModified(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return 0;
    }
    return Zem::UTCToLocalDateTime(Zem::UnixToDateTime(static_cast<std::int64_t>(info.st_mtime)));
}

vcl::TPropInfo CardValueProperty(TTBCardValue which) {
    vcl::TPropInfo info;
    info.name = kCardColumns[which].property;
    info.kind = vcl::TTypeKind::tkString;
    info.getStr = [which](vcl::TObject& o) {
        return static_cast<TTBContactsIndexingOperation&>(o).Value(which);
    };
    info.setStr = [which](vcl::TObject& o, const std::string& v) {
        static_cast<TTBContactsIndexingOperation&>(o).SetValue(which, v);
    };
    return info;
}

// Parses an address book; false (logged) when it cannot be read or is damaged.
bool ReadAddressBook(const std::string& file, bool applyRowUpdates,
                     Readers::TMorkDatabaseReader& reader, const char* context) {
    std::string bytes;
    if (!ReadWholeFile(file, bytes)) {
        Zem::LogError(context, "The address book " + file + " could not be read");
        return false;
    }
    if (bytes.empty()) {
        return false;
    }
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        Zem::LogError(context, "The address book " + file + " is too large");
        return false;
    }
    reader.ApplyRowUpdates = applyRowUpdates;
    if (reader.Read(bytes.data(), static_cast<std::int32_t>(bytes.size())) !=
        Zem::kStateMachineDone) {
        Zem::LogError(context, "The address book " + file + " is damaged");
        return false;
    }
    return true;
}

std::string Lower(const std::string& text) {
    return vcl::AsciiLowerCase(text);
}

// The entries of the deleted table.
struct TDeletedEntries {
    std::set<std::string> listNames;
    std::set<std::string> displayNames;
    std::set<std::string> emails;

    bool HasCard(const std::string& displayName, const std::string& email) const {
        return (!displayName.empty() && displayNames.count(displayName) != 0) ||
               (!email.empty() && emails.count(email) != 0);
    }
};

TDeletedEntries ReadDeleted(Readers::TMorkDatabaseReader& reader) {
    TDeletedEntries deleted;
    for (const auto& table : reader.Tables) {
        if (table->Kind != kDeletedKind) {
            continue;
        }
        for (const auto& row : table->Rows) {
            for (const Readers::TColumnRecord& cell : row->Cells.Records()) {
                const std::string column = Lower(reader.GetColumnName(cell.Id));
                if (column == "listname") {
                    deleted.listNames.insert(cell.Text);
                } else if (column == "displayname") {
                    deleted.displayNames.insert(cell.Text);
                } else if (column == "primaryemail") {
                    deleted.emails.insert(cell.Text);
                }
            }
        }
    }
    return deleted;
}

std::u16string Joined(std::initializer_list<const std::string*> parts) {
    std::string text;
    for (const std::string* part : parts) {
        text += (text.empty() ? "" : " ") + *part;
    }
    return platform::Utf8ToUtf16(Zem::Trim(text));
}

// Adds the book's location and the contact's topic and type after the keywords were taken.
void AddContactLocation(TDesktopIndexCustomFieldsListWrapper& fields, const std::string& file) {
    fields.AddField(Fields::kDocLocation, platform::Utf8ToUtf16(file),
                    kDocLocationKeywordExtractor);
    fields.AddField(Fields::kTopic, std::int64_t{otContacts});
    fields.AddField(MailFields::kContactType, std::int64_t{ctThunderbird});
}

}  // namespace

void SetThunderbirdContactsCheck(std::function<bool()> check) {
    ContactsCheck() = std::move(check);
}

std::u16string ThunderbirdContactUri(const std::string& addressBookFile, std::int32_t recordKey) {
    return platform::Utf8ToUtf16(addressBookFile + "/" + std::to_string(recordKey));
}

std::vector<std::string> PrefsAddressBooks(const std::string& prefs) {
    static const std::string kPrefix = "user_pref(\"ldap_2.servers.";
    std::vector<std::string> files;
    std::string server;
    std::string file;
    const auto flush = [&] {
        // A book outside the profile folder is not read.
        if (!file.empty() && file.find('/') == std::string::npos && file != "." && file != "..") {
            files.push_back(file);
        }
    };
    for (const std::string& line : SplitLines(prefs)) {
        if (!StartsWithNoCase(line, kPrefix)) {
            continue;
        }
        const std::string rest = Lower(line.substr(kPrefix.size()));
        const std::size_t dot = rest.find('.');
        if (dot == std::string::npos) {
            continue;
        }
        const std::string lineServer = rest.substr(0, dot);
        if (lineServer != server) {
            flush();
            server = lineServer;
            file.clear();
        }
        const std::string key = server + ".filename\", \"";
        if (rest.compare(0, key.size(), key) == 0) {
            file = rest.substr(key.size());
            const std::size_t quote = file.find('"');
            if (quote != std::string::npos) {
                file.erase(quote, 3);
            }
        }
    }
    flush();
    return files;
}

// ---------------------------------------------------------------------------------------------

vcl::TClass TTBContactsCrawlingOperation::StaticClass() {
    static const vcl::TClassInfo info{
        "TTBContactsCrawlingOperation", TContactsCrawlingOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual, &vcl::ConstructVirtual<TTBContactsCrawlingOperation>,
        nullptr};
    return &info;
}

bool TTBContactsCrawlingOperation::CanExecute(std::uint32_t& delayMs) {
    delayMs = 0;
    return CanIndexThunderbirdContacts();
}

bool TTBContactsCrawlingOperation::Execute(std::uint32_t& delayMs) {
    delayMs = 0;
    const std::string profile = Readers::GetThunderbirdDefaultProfileFolder();
    if (profile.empty()) {
        return true;
    }
    // Each book once, also when prefs.js names one of the two standard books.
    std::set<std::string> queued;
    const auto queue = [&](const std::string& file) {
        if (queued.insert(file).second) {
            QueueOperation(new TTBContactsMABFileCrawlingOperation(profile + file), 0);
        }
    };
    for (const char* name : {"abook.mab", "history.mab"}) {
        if (IsRegularFile(profile + name)) {
            queue(name);
        }
    }
    std::string prefs;
    if (ReadWholeFile(profile + "prefs.js", prefs)) {
        for (const std::string& file : PrefsAddressBooks(prefs)) {
            queue(file);
        }
    }
    return true;
}

vcl::TClass TTBContactsMABFileCrawlingOperation::StaticClass() {
    using C = TTBContactsMABFileCrawlingOperation;
    static const vcl::TPropertyTable props{{
        vcl::StringProperty<C>("FileToCrawl", &C::GetFileToCrawl, &C::SetFileToCrawl),
    }};
    static const vcl::TClassInfo info{
        "TTBContactsMABFileCrawlingOperation", TContactsCrawlingOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual, &vcl::ConstructVirtual<C>, &props};
    return &info;
}

bool TTBContactsMABFileCrawlingOperation::CanExecute(std::uint32_t& delayMs) {
    delayMs = 0;
    return CanIndexThunderbirdContacts() && IsRegularFile(m_file);
}

bool TTBContactsMABFileCrawlingOperation::Execute(std::uint32_t& delayMs) {
    delayMs = 0;
    Readers::TMorkDatabaseReader reader;
    if (!ReadAddressBook(m_file, true, reader, "TTBContactsMABFileCrawlingOperation")) {
        return true;
    }
    const TDeletedEntries deleted = ReadDeleted(reader);
    for (const auto& table : reader.Tables) {
        if (table->Scope != kCardScope || table->Kind == kDeletedKind) {
            continue;
        }
        for (const auto& row : table->Rows) {
            TTBCardValues values;
            std::int32_t recordKey = 0;
            std::string listName;
            std::string members;
            for (const Readers::TColumnRecord& cell : row->Cells.Records()) {
                const std::string column = Lower(reader.GetColumnName(cell.Id));
                if (column == "recordkey") {
                    if (!Zem::TryHexToInt(cell.Text, recordKey)) {
                        recordKey = 0;
                    }
                    continue;
                }
                if (column == "listname") {
                    listName = cell.Text;
                    continue;
                }
                bool known = false;
                for (std::size_t i = 0; i < tbCardValueCount; ++i) {
                    if (column == kCardColumns[i].column) {
                        values[i] = cell.Text;
                        known = true;
                        break;
                    }
                }
                if (!known && column.starts_with("address")) {
                    members += "|" + cell.Text;
                }
            }
            if (listName.empty() || deleted.listNames.count(listName) != 0) {
                std::string& display = values[tbDisplayName];
                const std::string& email = values[tbPrimaryEmail];
                if ((display.empty() && email.empty()) || deleted.HasCard(display, email)) {
                    continue;
                }
                if (display.empty()) {
                    display = email.substr(0, email.find('@'));
                }
                auto* card = new TTBContactsIndexingOperation(m_file);
                card->SetValues(values);
                card->SetRecordKey(recordKey);
                QueueOperation(card, 0);
            } else {
                QueueOperation(
                    new TTBDistListContactsIndexingOperation(m_file, recordKey, members, listName),
                    0);
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

TTBContactsIndexingOperation::TTBContactsIndexingOperation(const std::string& addressBookFile)
    : m_fileTime(FileModified(addressBookFile)), m_file(addressBookFile) {}

vcl::TClass TTBContactsIndexingOperation::StaticClass() {
    using C = TTBContactsIndexingOperation;
    static const vcl::TPropertyTable props = [] {
        vcl::TPropertyTable table;
        table.properties.push_back(vcl::FloatProperty<C>(
            "FileModifiedTime", &C::GetFileModifiedTime, &C::SetFileModifiedTime));
        table.properties.push_back(vcl::StringProperty<C>("AddressbookFile", &C::GetAddressbookFile,
                                                          &C::SetAddressbookFile));
        for (std::uint8_t i = 0; i < tbCardValueCount; ++i) {
            table.properties.push_back(CardValueProperty(static_cast<TTBCardValue>(i)));
            if (i == tbNotes) {
                table.properties.push_back(vcl::IntegerProperty<C, std::int32_t>(
                    "RecordKey", &C::GetRecordKey, &C::SetRecordKey));
            }
        }
        return table;
    }();
    static const vcl::TClassInfo info{
        "TTBContactsIndexingOperation", TContactsIndexingOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual, &vcl::ConstructVirtual<C>, &props};
    return &info;
}

bool TTBContactsIndexingOperation::CanExecute(std::uint32_t& delayMs) {
    delayMs = 0;
    return CanIndexThunderbirdContacts() && IsRegularFile(m_file);
}

bool TTBContactsIndexingOperation::Execute(std::uint32_t& delayMs) {
    delayMs = 0;
    const TTBCardValues& v = m_values;
    const auto text = [](const std::string& value) { return platform::Utf8ToUtf16(value); };
    const std::u16string office = Joined({&v[tbWorkAddress], &v[tbWorkAddress2]});
    const std::u16string home = Joined({&v[tbHomeAddress], &v[tbHomeAddress2]});
    const std::pair<std::int32_t, std::u16string> rows[] = {
        {Fields::kContactName, text(v[tbDisplayName])},
        {Fields::kContactFullName, text(v[tbLastName] + ", " + v[tbFirstName])},
        {Fields::kContactHomePhone, text(v[tbHomePhone])},
        {Fields::kContactCellPhone, text(v[tbCellularNumber])},
        {Fields::kContactWorkPhone, text(v[tbWorkPhone])},
        {Fields::kContactWorkFax, text(v[tbFaxNumber])},
        {Fields::kContactWorkWebPage, text(v[tbWebPage2])},
        {Fields::kContactCompanyName, text(v[tbCompany])},
        {Fields::kContactWorkCountry, text(v[tbWorkCountry])},
        {Fields::kContactWorkCity, text(v[tbWorkCity])},
        {Fields::kContactOfficeLocation, office},
        {Fields::kContactWorkState, text(v[tbWorkState])},
        {Fields::kContactWorkPostalCode, text(v[tbWorkZipCode])},
        {Fields::kContactWorkStreetAddress, office},
        {Fields::kContactJobTitle, text(v[tbJobTitle])},
        {Fields::kContactEmail, text(v[tbPrimaryEmail])},
        {Fields::kContactEmail2, text(v[tbSecondEmail])},
        {Fields::kContactHomeWebPage, text(v[tbWebPage])},
        {Fields::kContactHomeCountry, text(v[tbHomeCountry])},
        {Fields::kContactHomeState, text(v[tbHomeState])},
        {Fields::kContactHomePostalCode, text(v[tbHomeZipCode])},
        {Fields::kContactHomeCity, text(v[tbHomecity])},
        {Fields::kContactHomeStreetAddress, home},
        {Fields::kContactHomeDisplayAddress, home},
        {Fields::kContactWorkDisplayAddress, office},
        {MailFields::kEmailStoreID, text(std::to_string(m_recordKey))},
        {Fields::kDisplayFolder, text(kThunderbirdCaption)},
    };
    TDesktopIndexCustomFieldsListWrapper fields = NewFieldList();
    for (const auto& [field, value] : rows) {
        if (!value.empty()) {
            fields.AddField(field, value,
                            field == Fields::kContactEmail || field == Fields::kContactEmail2
                                ? kEmailMiniKeywordExtractor
                                : nullptr);
        }
    }
    vcl::IPtr<TDesktopIndexStringsAdapterWrapper> keywords = NewKeywordCollector();
    AddFieldKeywords(*keywords, fields);
    AddContactLocation(fields, m_file);
    const std::u16string freeText =
        Joined({&v[tbNotes], &v[tbScreenName], &v[tbCustomField1], &v[tbCustomField2],
                &v[tbCustomField3], &v[tbCustomField4]});
    if (!freeText.empty() && !keywords->AddWideText(freeText, nullptr, nullptr)) {
        return false;
    }
    return ReplaceDocumentFromStrings(ThunderbirdContactUri(m_file, m_recordKey), fields, *keywords,
                                      m_fileTime, this);
}

// ---------------------------------------------------------------------------------------------

TTBDistListContactsIndexingOperation::TTBDistListContactsIndexingOperation(
    const std::string& addressBookFile, std::int32_t recordKey, const std::string& members,
    const std::string& listName)
    : m_recordKey(recordKey),
      m_fileTime(FileModified(addressBookFile)),
      m_listName(listName),
      m_file(addressBookFile),
      m_members(members) {}

vcl::TClass TTBDistListContactsIndexingOperation::StaticClass() {
    using C = TTBDistListContactsIndexingOperation;
    static const vcl::TPropertyTable props{{
        vcl::IntegerProperty<C, std::int32_t>("RecordKey", &C::GetRecordKey, &C::SetRecordKey),
        vcl::FloatProperty<C>("FileModifiedTime", &C::GetFileModifiedTime, &C::SetFileModifiedTime),
        vcl::StringProperty<C>("ListName", &C::GetListName, &C::SetListName),
        vcl::StringProperty<C>("AddressbookFile", &C::GetAddressbookFile, &C::SetAddressbookFile),
        vcl::StringProperty<C>("DistAddresses", &C::GetDistAddresses, &C::SetDistAddresses),
    }};
    static const vcl::TClassInfo info{
        "TTBDistListContactsIndexingOperation", TContactsIndexingOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual, &vcl::ConstructVirtual<C>, &props};
    return &info;
}

bool TTBDistListContactsIndexingOperation::CanExecute(std::uint32_t& delayMs) {
    delayMs = 0;
    return CanIndexThunderbirdContacts();
}

bool TTBDistListContactsIndexingOperation::Execute(std::uint32_t& delayMs) {
    delayMs = 0;
    std::set<std::string> keys;
    for (std::size_t start = 0; start <= m_members.size();) {
        std::size_t bar = m_members.find('|', start);
        if (bar == std::string::npos) {
            bar = m_members.size();
        }
        if (bar > start) {
            keys.insert(m_members.substr(start, bar - start));
        }
        start = bar + 1;
    }
    std::string members;
    Readers::TMorkDatabaseReader reader;
    if (ReadAddressBook(m_file, false, reader, "TTBDistListContactsIndexingOperation")) {
        for (const auto& table : reader.Tables) {
            if (table->Scope != kCardScope) {
                continue;
            }
            for (const auto& row : table->Rows) {
                std::string display;
                std::string first;
                std::string email;
                std::string key;
                for (const Readers::TColumnRecord& cell : row->Cells.Records()) {
                    const std::string column = Lower(reader.GetColumnName(cell.Id));
                    if (column == "displayname") {
                        display = cell.Text;
                    } else if (column == "firstname") {
                        first = cell.Text;
                    } else if (column == "primaryemail") {
                        email = cell.Text;
                    } else if (column == "recordkey") {
                        key = cell.Text;
                    }
                }
                if (!key.empty() && keys.count(key) != 0) {
                    members += " " + display + " " + first + " " + email;
                }
            }
        }
    }
    TDesktopIndexCustomFieldsListWrapper fields = NewFieldList();
    const std::u16string name = platform::Utf8ToUtf16(m_listName);
    fields.AddField(Fields::kContactName, name);
    fields.AddField(Fields::kContactFullName, name);
    fields.AddField(MailFields::kEmailStoreID, platform::Utf8ToUtf16(std::to_string(m_recordKey)));
    fields.AddField(Fields::kDisplayFolder, platform::Utf8ToUtf16(kThunderbirdCaption));
    vcl::IPtr<TDesktopIndexStringsAdapterWrapper> keywords = NewKeywordCollector();
    AddFieldKeywords(*keywords, fields);
    AddContactLocation(fields, m_file);
    const std::u16string memberText = platform::Utf8ToUtf16(Zem::Trim(members));
    if (!memberText.empty() &&
        !keywords->AddWideText(memberText, kEmailMiniKeywordExtractor, nullptr)) {
        return false;
    }
    return ReplaceDocumentFromStrings(ThunderbirdContactUri(m_file, m_recordKey), fields, *keywords,
                                      m_fileTime, this);
}

void RegisterThunderbirdContactsOperations() {
    vcl::RegisterClasses({
        TTBContactsCrawlingOperation::StaticClass(),
        TTBContactsMABFileCrawlingOperation::StaticClass(),
        TTBContactsIndexingOperation::StaticClass(),
        TTBDistListContactsIndexingOperation::StaticClass(),
    });
}

}  // namespace Crawlers
