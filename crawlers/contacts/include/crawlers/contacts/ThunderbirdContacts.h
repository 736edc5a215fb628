// The address books of the default Thunderbird profile: "abook.mab", "history.mab" and each
// further book that the profile's "prefs.js" names. A crawl queues one book operation per file;
// a book operation reads the Mork file and queues one card operation per card and one list
// operation per mailing list that the book's table of deleted entries does not list; each
// writes one contact document, "<address book file>/<record key>" (cards and lists alike, so
// that the lists of two books never share a document).
// Threading: on the queue thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "crawlers/contacts/ContactsCrawling.h"

namespace Crawlers {

// The values of a card, in the order in which they are streamed (with the record key after
// Notes).
enum TTBCardValue : std::uint8_t {
    tbDisplayName,
    tbLastName,
    tbWorkPhone,
    tbFirstName,
    tbPrimaryEmail,
    tbJobTitle,
    tbSecondEmail,
    tbWorkCountry,
    tbHomePhone,
    tbCompany,
    tbNotes,
    tbNickname,
    tbFaxNumber,
    tbPagerNumber,
    tbCellularNumber,
    tbHomeAddress,
    tbHomeAddress2,
    tbHomecity,
    tbHomeState,
    tbHomeZipCode,
    tbHomeCountry,
    tbWorkAddress,
    tbWorkAddress2,
    tbWorkCity,
    tbWorkState,
    tbWorkZipCode,
    tbDepartment,
    tbScreenName,
    tbWebPage,
    tbWebPage2,
    tbCustomField1,
    tbCustomField2,
    tbCustomField3,
    tbCustomField4,
    tbCardValueCount
};

using TTBCardValues = std::array<std::string, tbCardValueCount>;

// Thunderbird's contacts can be indexed here (by default: the mail program's profile is
// there); tests give their own check, null restores the default.
void SetThunderbirdContactsCheck(std::function<bool()> check);

class TTBContactsCrawlingOperation : public TContactsCrawlingOperation {
public:
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
    std::string GetStatusText() override { return "Scanning the Thunderbird address books"; }
    std::string GetDoneText() override { return "Thunderbird address books scanned"; }
    bool CanExecute(std::uint32_t& delayMs) override;
    bool Execute(std::uint32_t& delayMs) override;
};

class TTBContactsMABFileCrawlingOperation : public TContactsCrawlingOperation {
public:
    TTBContactsMABFileCrawlingOperation() = default;
    explicit TTBContactsMABFileCrawlingOperation(const std::string& file) : m_file(file) {}
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
    std::string GetStatusText() override { return "Scanning the Thunderbird address books"; }
    std::string GetDoneText() override { return "Thunderbird address books scanned"; }
    bool CanExecute(std::uint32_t& delayMs) override;
    bool Execute(std::uint32_t& delayMs) override;

    std::string GetFileToCrawl() const { return m_file; }
    void SetFileToCrawl(const std::string& file) { m_file = file; }

private:
    std::string m_file;
};

class TTBContactsIndexingOperation : public TContactsIndexingOperation {
public:
    TTBContactsIndexingOperation() = default;
    // FileModifiedTime becomes the file's modification time.
    explicit TTBContactsIndexingOperation(const std::string& addressBookFile);
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
    std::string GetStatusText() override { return "Indexing contact " + m_values[tbDisplayName]; }
    std::string GetDoneText() override { return "Thunderbird address book indexed"; }
    bool CanExecute(std::uint32_t& delayMs) override;
    bool Execute(std::uint32_t& delayMs) override;

    double GetFileModifiedTime() const { return m_fileTime; }
    void SetFileModifiedTime(double time) { m_fileTime = time; }
    std::string GetAddressbookFile() const { return m_file; }
    void SetAddressbookFile(const std::string& file) { m_file = file; }
    std::int32_t GetRecordKey() const { return m_recordKey; }
    void SetRecordKey(std::int32_t key) { m_recordKey = key; }
    // The card's texts, UTF-8 as the book holds them.
    const std::string& Value(TTBCardValue which) const { return m_values[which]; }
    void SetValue(TTBCardValue which, const std::string& value) { m_values[which] = value; }
    void SetValues(const TTBCardValues& values) { m_values = values; }

private:
    double m_fileTime = 0;
    std::string m_file;
    std::int32_t m_recordKey = 0;
    TTBCardValues m_values;
};

class TTBDistListContactsIndexingOperation : public TContactsIndexingOperation {
public:
    TTBDistListContactsIndexingOperation() = default;
    TTBDistListContactsIndexingOperation(const std::string& addressBookFile, std::int32_t recordKey,
                                         const std::string& members, const std::string& listName);
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
    std::string GetStatusText() override { return "Indexing contact " + m_listName; }
    std::string GetDoneText() override { return "Thunderbird address book indexed"; }
    bool CanExecute(std::uint32_t& delayMs) override;
    bool Execute(std::uint32_t& delayMs) override;

    std::int32_t GetRecordKey() const { return m_recordKey; }
    void SetRecordKey(std::int32_t key) { m_recordKey = key; }
    double GetFileModifiedTime() const { return m_fileTime; }
    void SetFileModifiedTime(double time) { m_fileTime = time; }
    std::string GetListName() const { return m_listName; }
    void SetListName(const std::string& name) { m_listName = name; }
    std::string GetAddressbookFile() const { return m_file; }
    void SetAddressbookFile(const std::string& file) { m_file = file; }
    // "|" followed by each member's record key, joined by "|".
    std::string GetDistAddresses() const { return m_members; }
    void SetDistAddresses(const std::string& members) { m_members = members; }

private:
    std::int32_t m_recordKey = 0;
    double m_fileTime = 0;
    std::string m_listName;
    std::string m_file;
    std::string m_members;
};

// The URI of a card or list of the book.
std::u16string ThunderbirdContactUri(const std::string& addressBookFile, std::int32_t recordKey);
// The address books that the lines of a "prefs.js" name (file names, lower case, in order).
std::vector<std::string> PrefsAddressBooks(const std::string& prefs);

void RegisterThunderbirdContactsOperations();

}  // namespace Crawlers
