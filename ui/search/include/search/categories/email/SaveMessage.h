// Writing an Outlook message as a ".msg" compound file, through the messaging layer's
// message-on-storage functions, with its own family of errors.
// Threading: the calling thread, which holds a use of its messaging session meanwhile.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mapi/MapiObjects.h"
#include "vcl/Exception.h"

namespace search::email {

// The errors of SaveMessageAsMsg: each message ends in the failing call's result code, as
// eight hexadecimal digits behind "$".
class ESaveMessageError : public vcl::ExceptionT<ESaveMessageError, vcl::Exception> {
public:
    static constexpr char kClassName[] = "ESaveMessageError";
    using ExceptionT::ExceptionT;
};

#define VREL_SAVE_MESSAGE_ERROR(Name)                                        \
    class Name : public vcl::ExceptionT<Name, ESaveMessageError> {           \
    public:                                                                  \
        static constexpr char kClassName[] = #Name;                          \
        explicit Name(MailReaders::HRESULT code) : ExceptionT(Text(code)) {} \
        static std::string Text(MailReaders::HRESULT code);                  \
    }
VREL_SAVE_MESSAGE_ERROR(ESaveMessageStorageCreationError);
VREL_SAVE_MESSAGE_ERROR(ESaveMessageOpenIMsgSessionError);
VREL_SAVE_MESSAGE_ERROR(ESaveMessageOpenIMsgOnStorageError);
VREL_SAVE_MESSAGE_ERROR(ESaveMessageWriteClassStorageError);
VREL_SAVE_MESSAGE_ERROR(ESaveMessageCopyToError);
VREL_SAVE_MESSAGE_ERROR(ESaveMessageCommitError);
#undef VREL_SAVE_MESSAGE_ERROR

// The properties a saved message leaves out, in this order: PR_ACCESS, PR_BODY (the file's
// body is its RTF or HTML one) and the five RTF synchronisation properties.
const std::vector<std::uint32_t>& SaveMessageExcludedTags();

// Writes the message into a new compound file at the path (replacing one there): its
// properties but the excluded ones, its recipients and attachments, class CLSID_MailMessage.
// Raises the error class of the step that failed; a file created before the failure stays.
void SaveMessageAsMsg(MailReaders::IMapiMessage& source, const std::string& path);

}  // namespace search::email
