// Variables of the texts in the program's forms: a name between two percent signs is replaced
// by its process-wide value (the application sets "APPNAME" from its branding), so that a
// branded build shows its own names without changing a form.
// Thread-safe: values are set at start-up on the UI thread; the lock guards every call.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "vcl/Filer.h"

namespace Zem {

class TZemComponentVars {
public:
    void SetValue(const std::string& name, const std::string& value);
    // Names compare without case.
    bool GetValue(const std::string& name, std::string& value) const;
    bool GetValue(const std::u16string& name, std::u16string& value) const;
    std::string Expand(const std::string& text) const;
    std::u16string ExpandWide(const std::u16string& text) const;

private:
    struct NameLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    template <typename Text>
    Text ExpandText(const Text& text) const;

    mutable std::mutex m_lock;
    std::map<std::string, std::size_t, NameLess> m_names;  // name -> index into m_values
    std::vector<std::string> m_values;
};

TZemComponentVars& GetComponentVars();

// The program's form reader: the strings of the properties it reads are expanded with the
// process-wide component variables. Forms read through other readers are not.
class TZemComponentReader : public vcl::TReader {
public:
    using vcl::TReader::TReader;

    std::string ReadString() override;
    std::u16string ReadWideString() override;
};

}  // namespace Zem
