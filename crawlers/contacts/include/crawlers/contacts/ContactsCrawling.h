// Contacts of the address book of the system's mail client and of the instant messenger: a
// crawl lists the contacts and queues one indexing operation per contact, an indexing operation
// writes one contact document ("wab" + the hex form of the entry id, "msn" + the sign-in
// name). Neither service exists here: both sit behind providers whose default answers "not
// installed"; tests install providers filled with fixtures.
//
// An address book that cannot be opened or read is not an empty book: its crawl queues
// neither contacts nor the clean-up, so the contacts indexed before stay.
// Threading: the operations run on the queue thread; providers are installed before.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "index/IndexingOperation.h"

namespace Crawlers {

enum TContactType : std::uint8_t { ctMsn = 0, ctWab = 1, ctOutlook = 2, ctThunderbird = 3 };

// ---------------------------------------------------------------------------------------------
// The address book service

// Property ids (the upper 16 bits of a property tag) that the contact documents use.
namespace WabProps {
constexpr std::uint16_t kEntryId = 0x0FFF;
constexpr std::uint16_t kDisplayName = 0x3001;
constexpr std::uint16_t kEmailAddress = 0x3003;
constexpr std::uint16_t kComment = 0x3004;
constexpr std::uint16_t kLastModificationTime = 0x3008;
constexpr std::uint16_t kGivenName = 0x3A06;
constexpr std::uint16_t kSurname = 0x3A11;
constexpr std::uint16_t kMiddleName = 0x3A44;
}  // namespace WabProps

enum class TWabValueType : std::uint8_t { kString8, kUnicode, kBinary, kSysTime, kAppTime };

struct TWabValue {
    std::uint16_t propId = 0;
    TWabValueType type = TWabValueType::kString8;
    std::string bytes;    // 8-bit text (system code page) or binary
    std::u16string wide;  // kUnicode
    double time = 0;      // kSysTime, kAppTime: a date-time, UTC
};

// One row of the personal address book's contents table.
struct TWabRow {
    std::string entryId;      // binary; empty when the row has none
    std::string displayName;  // 8-bit
};

class IWabProvider {
public:
    virtual ~IWabProvider() = default;
    // Opens the address book; false when it is not installed or cannot be opened.
    virtual bool Open() = 0;
    // The contents of the personal address book; false when they cannot be read.
    virtual bool ReadContents(std::vector<TWabRow>& rows) = 0;
    // The property values of an entry; raises when it cannot be opened.
    virtual std::vector<TWabValue> ReadEntry(const std::string& entryId) = 0;
};

// Null restores the default ("not installed").
void SetWabProvider(std::shared_ptr<IWabProvider> provider);
IWabProvider& WabProvider();
// The field of a property id, or -1.
std::int32_t WabPropertyField(std::uint16_t propId);
std::string WabLocation(const std::string& entryId);

// ---------------------------------------------------------------------------------------------
// The messenger service

struct TMessengerContact {
    std::string friendlyName;  // UTF-8, as the other texts
    std::string email;
    std::string signinName;
    bool paging = false;
    // Home, work and mobile numbers; empty when unreadable.
    std::string phones[3];
};

class IMessengerProvider {
public:
    virtual ~IMessengerProvider() = default;
    virtual bool Available() = 0;
    // The sign-in names of the contact list; raises when the list cannot be read.
    virtual std::vector<std::string> ReadSigninNames() = 0;
    // False when there is no such contact.
    virtual bool FindContact(const std::string& signinName, TMessengerContact& contact) = 0;
};

void SetMessengerProvider(std::shared_ptr<IMessengerProvider> provider);
IMessengerProvider& MessengerProvider();

// ---------------------------------------------------------------------------------------------
// The operations

class TContactsCrawlingOperation : public IndexEngine::TIndexingOperation {
public:
    TContactsCrawlingOperation();
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
    std::string GetStatusText() override { return "Scanning contacts"; }
    std::string GetDoneText() override { return "Contacts scanned"; }
};

class TContactsIndexingOperation : public IndexEngine::TIndexingOperation {
public:
    TContactsIndexingOperation();
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
    std::string GetStatusText() override { return "Indexing contacts"; }
    std::string GetDoneText() override { return "Contacts indexed"; }
};

class TWABContactsCrawlingOperation : public TContactsCrawlingOperation {
public:
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
    std::string GetStatusText() override { return "Scanning the mail address book"; }
    std::string GetDoneText() override { return "Mail address book scanned"; }
    bool CanExecute(std::uint32_t& delayMs) override;
    bool Execute(std::uint32_t& delayMs) override;
};

class TWABContactsIndexingOperation : public TContactsIndexingOperation {
public:
    TWABContactsIndexingOperation() = default;
    TWABContactsIndexingOperation(const std::string& entryIdHex, const std::u16string& displayName);
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
    std::string GetStatusText() override;
    std::string GetDoneText() override { return "Contact indexed"; }
    bool CanExecute(std::uint32_t& delayMs) override;
    bool Execute(std::uint32_t& delayMs) override;

    std::string GetEntryIDStr() const { return m_entryIdHex; }
    void SetEntryIDStr(const std::string& hex) { m_entryIdHex = hex; }
    std::u16string GetDisplayName() const { return m_displayName; }
    void SetDisplayName(const std::u16string& name) { m_displayName = name; }

private:
    std::string m_entryIdHex;
    std::u16string m_displayName;
};

class TMSNContactsCrawlingOperation : public TContactsCrawlingOperation {
public:
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
    std::string GetStatusText() override { return "Scanning the messenger contacts"; }
    std::string GetDoneText() override { return "Messenger contacts scanned"; }
    bool Execute(std::uint32_t& delayMs) override;
};

class TMSNContactsIndexingOperation : public TContactsIndexingOperation {
public:
    TMSNContactsIndexingOperation() = default;
    explicit TMSNContactsIndexingOperation(const std::string& signinName)
        : m_signinName(signinName) {}
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
    std::string GetStatusText() override { return "Indexing contact " + m_signinName; }
    std::string GetDoneText() override { return "Contact indexed"; }
    bool Execute(std::uint32_t& delayMs) override;

    std::string GetSigninName() const { return m_signinName; }
    void SetSigninName(const std::string& name) { m_signinName = name; }

private:
    std::string m_signinName;
};

// Registers the contact operation classes (these and the mail client's address books) for the
// queue file; once at start-up.
void RegisterContactsOperations();

}  // namespace Crawlers
