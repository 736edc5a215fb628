// The record of a failure: module and number of a message of the database, where it arose,
// the values of its placeholders and the system's text for an error code. Shared by reference
// count (interlocked); turned into text when asked, in the language asked for.
#pragma once

#include <string>
#include <vector>

#include "VrelBase/RefCount.h"
#include "VrelBase/VrelMessages.h"
#include "VrelBase/WString.h"

namespace Vrel {

class MessageInfo : public CountedObject<MessageInfo> {
public:
    // The text that stands for a parameter given empty: two quotation marks.
    static const WString EMPTY_PARAM_VALUE;

    MessageInfo(const char* module, int messageId, const char* contextFile, int contextLine);
    MessageInfo(unsigned errorCode, const char* contextFile, int contextLine);

    const char* GetModule() const { return m_module; }
    int GetMessageId() const { return m_messageId; }
    const char* GetContextFile() const { return m_contextFile; }
    int GetContextLine() const { return m_contextLine; }
    const std::vector<WString>& GetParameters() const { return m_parameters; }

    void AddParameter(int value);
    void AddParameter(unsigned value);
    void AddParameter(double value);
    void AddParameter(const std::string& value);
    void AddParameter(const WString& value);

    const WString& GetLastError() const { return m_lastError; }
    void SetLastError(const WString& text) { m_lastError = text; }
    void SetLastError(unsigned errorCode);

    WString GetMsg(bool withContext, VrelMessages::Language language) const;

private:
    friend class CountedObject<MessageInfo>;

    SPRefCounter m_refCount;
    const char* m_module;
    int m_messageId;
    const char* m_contextFile;
    int m_contextLine;
    std::vector<WString> m_parameters;
    WString m_lastError;
};

}  // namespace Vrel
