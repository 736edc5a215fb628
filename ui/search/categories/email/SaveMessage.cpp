/*
 * Writes a MAPI message into a new compound file at a given path. The file's storage is created, a
 * message is opened on top of it, the class is stamped, and the source's properties are copied
 * except for a fixed list of tags. Changes then travel in two steps, from the message to the
 * storage and from the storage to the file. Creating, opening, stamping, copying and committing
 * each have an exception type of their own, whose text carries the result code.
 */
#include "search/categories/email/SaveMessage.h"

#include <cstdio>

#include "mapi/MapiBinding.h"
#include "mapi/MsgOnStorage.h"
#include "search/categories/email/OutlookMessages.h"

namespace search::email {
namespace {

// The cast to unsigned prints a negative code as its eight hex digits: -2147467259 gives 80004005.
std::string Formatted(const char* format, MailReaders::HRESULT code) {
    char text[128];
    std::snprintf(text, sizeof text, format, static_cast<unsigned>(code));
    return text;
}

// Closes the session of messages on storage at the end of the scope.
class TMsgSessionClose {
public:
    explicit TMsgSessionClose(MailReaders::IMsgSessionObject* session) : m_session(session) {}
    ~TMsgSessionClose() { MailReaders::CloseIMsgSession(m_session); }
    // A copy would close the same session twice, so copying is ruled out.
    TMsgSessionClose(const TMsgSessionClose&) = delete;
    TMsgSessionClose& operator=(const TMsgSessionClose&) = delete;

private:
    MailReaders::IMsgSessionObject* m_session;
};

}  // namespace

std::string ESaveMessageStorageCreationError::Text(MailReaders::HRESULT code) {
    return Formatted("Error occured while creating compound file ($%.8x)", code);
}
std::string ESaveMessageOpenIMsgSessionError::Text(MailReaders::HRESULT code) {
    return Formatted("Error occured while opening IMsg Session ($%.8x)", code);
}
std::string ESaveMessageOpenIMsgOnStorageError::Text(MailReaders::HRESULT code) {
    return Formatted("Error occured while opening IMsg on IStorage ($%.8x)", code);
}
std::string ESaveMessageWriteClassStorageError::Text(MailReaders::HRESULT code) {
    return Formatted("Error occured while writing the Class Storage ($%.8x)", code);
}
std::string ESaveMessageCopyToError::Text(MailReaders::HRESULT code) {
    return Formatted("Error occured while copying props to new IMessage ($%.8x)", code);
}
std::string ESaveMessageCommitError::Text(MailReaders::HRESULT code) {
    return Formatted("Error occured while commiting storage to new doc file ($%.8x)", code);
}

// Each value is a full property tag, the identifier in the high 16 bits and the type in the low
// 16: 0x1000001E is property 0x1000 of type 0x001E.
const std::vector<std::uint32_t>& SaveMessageExcludedTags() {
    static const std::vector<std::uint32_t> tags = {
        0x0FF40003,  // PR_ACCESS
        0x1000001E,  // PR_BODY
        0x10070003,  // PR_RTF_SYNC_BODY_COUNT
        0x10060003,  // PR_RTF_SYNC_BODY_CRC
        0x1008001E,  // PR_RTF_SYNC_BODY_TAG
        0x10100003,  // PR_RTF_SYNC_PREFIX_COUNT
        0x10110003,  // PR_RTF_SYNC_TRAILING_COUNT
    };
    return tags;
}

void SaveMessageAsMsg(MailReaders::IMapiMessage& source, const std::string& path) {
    using namespace MailReaders;
    // Declared first, so it is destroyed last, after the message, session and storage below have
    // been let go.
    const TThreadMapiSessionUse use;
    const std::shared_ptr<IMapiMalloc> malloc = MAPIGetDefaultMalloc();
    std::shared_ptr<IMapiStorage> storage;
    // In transacted mode changes reach the file only at the final Commit. STGM_CREATE replaces a
    // file that is already at the path.
    HRESULT result =
        StgCreateDocfile(path, STGM_TRANSACTED | STGM_CREATE | STGM_READWRITE, storage);
    if (result < 0) {
        throw ESaveMessageStorageCreationError(result);
    }
    std::shared_ptr<IMsgSessionObject> session;
    result = OpenIMsgSession(malloc.get(), 0, session);
    if (result < 0) {
        throw ESaveMessageOpenIMsgSessionError(result);
    }
    // Its place between session and message matters: on leaving, the message is released first,
    // then the session is closed, and only then is the session pointer dropped.
    const TMsgSessionClose close(session.get());
    std::shared_ptr<IMapiMessage> message;
    result = OpenIMsgOnIStg(session.get(), malloc.get(), storage.get(), 0, message);
    if (result < 0 || message == nullptr) {
        // A success code without a message is a failure as well and needs an error code of its
        // own, because the result itself holds none.
        throw ESaveMessageOpenIMsgOnStorageError(result < 0 ? result : MAPI_E_NO_SUPPORT);
    }
    result = WriteClassStg(storage.get(), CLSID_MailMessage);
    if (result < 0) {
        throw ESaveMessageWriteClassStorageError(result);
    }
    result = CopyMessageTo(source, SaveMessageExcludedTags(), *message);
    if (result < 0) {
        throw ESaveMessageCopyToError(result);
    }
    // This must come before the storage's Commit, which can only write what the message has
    // already handed to the storage.
    if (auto* onStorage = dynamic_cast<TMsgStorageMessage*>(message.get())) {
        onStorage->SaveChanges(KEEP_OPEN_READWRITE);  // its result is not looked at
    }
    // A storage of another class cannot be committed here, and that is reported as an error
    // instead of leaving the file without its contents.
    auto* file = dynamic_cast<TMsgFileStorage*>(storage.get());
    result = file != nullptr ? file->Commit(STGC_DEFAULT) : MAPI_E_NO_SUPPORT;
    if (result < 0) {
        throw ESaveMessageCommitError(result);
    }
}

}  // namespace search::email
