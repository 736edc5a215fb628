// The root of the library exceptions.
#include "VrelBase/BaseException.h"

#include "VrelBase/GlobalNotifications.h"

namespace Vrel {

BaseException::BaseException() = default;

BaseException::BaseException(const WChar* text) : m_what(text != nullptr ? text : u"") {}

BaseException::BaseException(const WString& text) : m_what(text) {}

BaseException::BaseException(const SmartPtr<MessageInfo>& info)
    : m_what(info ? info->GetMsg(false, VrelMessages::Current) : WString()), m_info(info) {}

BaseException::BaseException(const BaseException& other) = default;

BaseException& BaseException::operator=(const BaseException& other) {
    m_what = other.m_what;
    m_info = other.m_info;
    return *this;
}

BaseException::~BaseException() = default;

const WString& BaseException::What() const {
    return m_what;
}

BaseException* BaseException::Copy() const {
    return new BaseException(*this);
}

void BaseException::Throw() const {
    throw BaseException(*this);
}

std::uint32_t BaseException::HandleException(const platform::EXCEPTION_POINTERS* pointers) {
    SmartPtr<GlobalNotifications> sink = GlobalNotifications::GetNotificationInterface();
    sink->UnhandledExceptionInfo(pointers);
    return 0;
}

Exception::~Exception() = default;

}  // namespace Vrel
