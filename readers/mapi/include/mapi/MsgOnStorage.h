// Messages on compound-file storage, as the messaging system's message-on-storage functions
// give them: a message whose properties, recipients and attachments (an attached message
// among them) live in memory, written into a ".msg" compound file at SaveChanges and Commit and
// read again from one; and the generic copy of any provider's message into it.
// Threading: an object belongs to the thread that made it.
//
// The ".msg" layout written and read (the Outlook message file format): in each message's
// storage a "__properties_version1.0" stream (a header of 32 bytes for the top message, 24
// for an attached one, 8 for a recipient or an attachment; then 16 bytes a property: tag,
// flags, and the value itself for fixed-size types or its size for the others), a
// "__substg1.0_TTTTTTTT" stream for each string or binary value (tag in hex capitals; strings
// without their terminator), "__recip_version1.0_#NNNNNNNN" and "__attach_version1.0_#NNNNNNNN"
// storages, an attached message as storage "__substg1.0_3701000D" of its attachment, and an
// empty "__nameid_version1.0" storage (three streams) in the top message.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mapi/MapiObjects.h"

namespace MailReaders {

// The class identifier of a message file, {00020D0B-0000-0000-C000-000000000046}.
extern const platform::GUID CLSID_MailMessage;

constexpr std::uint32_t STGM_READ = 0x00000000;
constexpr std::uint32_t STGM_READWRITE = 0x00000002;
constexpr std::uint32_t STGM_CREATE = 0x00001000;
constexpr std::uint32_t STGM_TRANSACTED = 0x00010000;
constexpr std::uint32_t STGC_DEFAULT = 0;
constexpr std::uint32_t KEEP_OPEN_READWRITE = 0x00000004;
constexpr HRESULT STG_E_FILENOTFOUND = static_cast<HRESULT>(0x80030002u);
constexpr HRESULT STG_E_PATHNOTFOUND = static_cast<HRESULT>(0x80030003u);
constexpr HRESULT STG_E_ACCESSDENIED = static_cast<HRESULT>(0x80030005u);
constexpr HRESULT STG_E_WRITEFAULT = static_cast<HRESULT>(0x8003001Du);
constexpr HRESULT STG_E_FILEALREADYEXISTS = static_cast<HRESULT>(0x80030050u);
constexpr HRESULT STG_E_INVALIDFLAG = static_cast<HRESULT>(0x800300FFu);

class TMsgStorageMessage;

// The properties of an object on storage, held in memory; string and binary values open as
// read-only streams; no named properties.
class TMsgStorageProp : public virtual IMapiProp {
public:
    HRESULT GetProps(const std::vector<std::uint32_t>& tags, std::uint32_t flags,
                     TMapiRow& values) override;
    HRESULT OpenProperty(std::uint32_t tag, TMapiInterface iid, std::uint32_t flags,
                         std::shared_ptr<IMapiObject>& object) override;
    HRESULT GetIDsFromNames(const std::vector<TMapiPropName>& names, std::uint32_t flags,
                            std::vector<std::uint32_t>& tags) override;
    HRESULT GetPropList(std::vector<std::uint32_t>& tags) override;
    // Replaces or adds the values; MAPI_E_INVALID_PARAMETER (and nothing set) for a value not
    // of its tag's type or of a kind a message file does not keep.
    HRESULT SetProps(const TMapiRow& values);

    TMapiRow props;
};

// An attachment of a message on storage: its properties and, for an attached message, that
// message (PR_ATTACH_DATA_OBJ opened as a message).
class TMsgStorageAttach : public IMapiAttach, public TMsgStorageProp {
public:
    HRESULT OpenProperty(std::uint32_t tag, TMapiInterface iid, std::uint32_t flags,
                         std::shared_ptr<IMapiObject>& object) override;
    HRESULT GetPropList(std::vector<std::uint32_t>& tags) override;
    // The attached message, made empty on first call.
    std::shared_ptr<TMsgStorageMessage> EmbeddedMessage();

    std::shared_ptr<TMsgStorageMessage> embedded;
};

class TMsgFileStorage;

class TMsgStorageMessage : public IMapiMessage, public TMsgStorageProp {
public:
    // Rows with PR_ATTACH_NUM (the attachment's index) and the attachment's properties.
    HRESULT GetAttachmentTable(std::uint32_t flags, std::shared_ptr<IMapiTable>& table) override;
    HRESULT OpenAttach(std::uint32_t number, TMapiInterface iid, std::uint32_t flags,
                       std::shared_ptr<IMapiAttach>& attach) override;
    // Rows with PR_ROWID and the recipient's properties.
    HRESULT GetRecipientTable(std::uint32_t flags, std::shared_ptr<IMapiTable>& table) override;

    HRESULT CreateAttach(std::shared_ptr<TMsgStorageAttach>& attach, std::uint32_t& number);
    // Adds the recipients (their values without the table's row ids).
    HRESULT ModifyRecipients(const std::vector<TMapiRow>& rows);
    // Hands the message's contents to the storage it was opened on; MAPI_E_NO_SUPPORT for an
    // attached message or one on no storage, MAPI_E_NO_ACCESS for a storage opened to read.
    HRESULT SaveChanges(std::uint32_t flags);

    std::vector<std::shared_ptr<TMsgStorageAttach>> attachments;
    std::vector<TMapiRow> recipients;
    // The storage of a top message; none for an attached one.
    std::shared_ptr<TMsgFileStorage> storage;
};

// A compound file of a message: created (written at Commit, from what SaveChanges gave) or
// opened to read.
class TMsgFileStorage : public IMapiStorage, public std::enable_shared_from_this<TMsgFileStorage> {
public:
    HRESULT Commit(std::uint32_t flags);
    const std::string& Path() const { return m_path; }
    bool Writable() const { return m_writable; }

private:
    friend HRESULT StgCreateDocfile(const std::string& path, std::uint32_t mode,
                                    std::shared_ptr<IMapiStorage>& storage);
    friend HRESULT StgOpenStorage(const std::string& path, std::uint32_t mode,
                                  std::shared_ptr<IMapiStorage>& storage);
    friend HRESULT WriteClassStg(IMapiStorage* storage, const platform::GUID& clsid);
    friend class TMsgStorageMessage;
    friend HRESULT OpenMessageOnStorage(IMapiStorage* storage, std::uint32_t flags,
                                        std::shared_ptr<IMapiMessage>& message);

    std::string m_path;
    bool m_writable = false;
    platform::GUID m_clsid{};
    // The saved message (SaveChanges), written at Commit.
    std::shared_ptr<const TMsgStorageMessage> m_saved;
};

// A new, empty compound file at the path (created at once; STGM_CREATE replaces one that
// exists, else STG_E_FILEALREADYEXISTS); only read-write modes are taken.
HRESULT StgCreateDocfile(const std::string& path, std::uint32_t mode,
                         std::shared_ptr<IMapiStorage>& storage);
// An existing message file, to read (STGM_READ only).
HRESULT StgOpenStorage(const std::string& path, std::uint32_t mode,
                       std::shared_ptr<IMapiStorage>& storage);
HRESULT WriteClassStg(IMapiStorage* storage, const platform::GUID& clsid);
// The message on a storage made by the two functions above: empty on a new file, read from an
// opened one (MAPI_E_CORRUPT_DATA for a file that is not a readable message file; attached
// messages are read 8 levels deep at most).
HRESULT OpenMessageOnStorage(IMapiStorage* storage, std::uint32_t flags,
                             std::shared_ptr<IMapiMessage>& message);

// The source's properties (but the excluded ones, matched by property id, named properties,
// whose names are not copied, and object values), its recipients (the table's default columns) and
// its attachments, attached messages among them (8 levels deep at most), copied into the
// destination, which must be a message on storage (MAPI_E_NO_SUPPORT otherwise). A string or binary
// value that GetProps does not give is read from its property stream. The first failure's code is
// answered.
HRESULT CopyMessageTo(IMapiMessage& source, const std::vector<std::uint32_t>& excluded,
                      IMapiMessage& destination);

}  // namespace MailReaders
