// The raising operation of files.
#include "VrelFile/CFile.h"

#include "VrelBase/MessageInfo.h"
#include "VrelFileMsg.h"

namespace VrelFile {

CFileBase::~CFileBase() = default;

void CFileBase::Throw(Action action) const {
    const std::uint32_t error = platform::GetLastError();
    int id = VrelFileMsg::READ;
    switch (action) {
        case OPEN_READ:
            id = VrelFileMsg::OPEN_READ;
            break;
        case OPEN_WRITE:
            id = VrelFileMsg::OPEN_WRITE;
            break;
        case DELETE_FILE:
            id = VrelFileMsg::DELETE;
            break;
        case SEEK:
            id = VrelFileMsg::SEEK;
            break;
        case WRITE:
            id = VrelFileMsg::WRITE;
            break;
        case READ:
            id = VrelFileMsg::READ;
            break;
    }
    Vrel::SmartPtr<Vrel::MessageInfo> info(
        new Vrel::MessageInfo(VrelFileMsg::kModule, id, "VrelCFile", __LINE__));
    info->AddParameter(m_path.FullPath());
    info->SetLastError(error);
    switch (action) {
        case OPEN_READ:
        case OPEN_WRITE:
            if (error == platform::kErrorSharingViolation) {
                throw SharingViolationException(info);
            }
            if (error == platform::kErrorAccessDenied) {
                throw FileAccessDeniedException(info);
            }
            throw FileCannotOpenException(info);
        case DELETE_FILE:
            throw FileCannotDeleteException(info);
        case WRITE:
            throw WriteErrorException(info);
        case SEEK:
        case READ:
            break;
    }
    throw FileException(info);
}

}  // namespace VrelFile
