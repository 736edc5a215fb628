// Message records and their formatting.
#include "VrelBase/MessageInfo.h"

#include <locale>
#include <sstream>

#include "VrelBase/StringUtil.h"
#include "platform/SystemError.h"

namespace Vrel {
namespace {

constexpr std::size_t kMaxWidenedLength = 1024;

template <class T>
WString FormatNumber(T value) {
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << value;
    return WidenBytes(stream.str());
}

WString DecimalPlaceholder(std::size_t number) {
    return u"%" + FormatNumber(static_cast<unsigned long long>(number));
}

}  // namespace

const WString MessageInfo::EMPTY_PARAM_VALUE = u"\"\"";

MessageInfo::MessageInfo(const char* module, int messageId, const char* contextFile,
                         int contextLine)
    : m_module(module),
      m_messageId(messageId),
      m_contextFile(contextFile),
      m_contextLine(contextLine) {}

MessageInfo::MessageInfo(unsigned errorCode, const char* contextFile, int contextLine)
    : m_module(nullptr), m_messageId(-1), m_contextFile(contextFile), m_contextLine(contextLine) {
    SetLastError(errorCode);
}

void MessageInfo::AddParameter(int value) {
    m_parameters.push_back(FormatNumber(value));
}
void MessageInfo::AddParameter(unsigned value) {
    m_parameters.push_back(FormatNumber(value));
}
void MessageInfo::AddParameter(double value) {
    m_parameters.push_back(FormatNumber(value));
}

void MessageInfo::AddParameter(const std::string& value) {
    m_parameters.push_back(value.empty() ? EMPTY_PARAM_VALUE
                                         : WidenBytes(value, kMaxWidenedLength));
}

void MessageInfo::AddParameter(const WString& value) {
    m_parameters.push_back(value.empty() ? EMPTY_PARAM_VALUE : value);
}

void MessageInfo::SetLastError(unsigned errorCode) {
    if (errorCode == 0) {
        m_lastError.clear();
        return;
    }
    WString text = WidenBytes(platform::SystemErrorText(errorCode), kMaxWidenedLength);
    WString cleaned;
    cleaned.reserve(text.size());
    for (WChar c : text) {
        if (c != u'\r' && c != u'\n') {
            cleaned += c;
        }
    }
    m_lastError = cleaned;
}

WString MessageInfo::GetMsg(bool withContext, VrelMessages::Language language) const {
    WString text;
    if (m_module != nullptr) {
        text = VrelMessages::ReadMessage(m_module, m_messageId, language);
    }
    for (std::size_t i = 0; i < m_parameters.size(); ++i) {
        const WString placeholder = DecimalPlaceholder(i + 1);
        const WString& value = m_parameters[i];
        std::size_t at = text.find(placeholder);
        while (at != WString::npos) {
            text.replace(at, placeholder.size(), value);
            at = text.find(placeholder, at + value.size());
        }
    }
    if (!m_lastError.empty()) {
        if (text.empty()) {
            text = m_lastError;
        } else {
            text += u" (" + m_lastError + u")";
        }
    }
    if (withContext) {
        text += u" (" + WidenBytes(m_contextFile, kMaxWidenedLength) + u":" +
                FormatNumber(m_contextLine) + u")";
    }
    return text;
}

}  // namespace Vrel
