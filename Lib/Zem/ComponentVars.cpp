#include "Zem/ComponentVars.h"

#include "Zem/EscapeString.h"
#include "vcl/StringCompare.h"

namespace Zem {

bool TZemComponentVars::NameLess::operator()(const std::string& a, const std::string& b) const {
    return vcl::AnsiCompareText(a, b) < 0;
}

void TZemComponentVars::SetValue(const std::string& name, const std::string& value) {
    std::lock_guard<std::mutex> hold(m_lock);
    const auto it = m_names.find(name);
    if (it != m_names.end()) {
        m_values[it->second] = value;
        return;
    }
    m_names.emplace(name, m_values.size());
    m_values.push_back(value);
}

bool TZemComponentVars::GetValue(const std::string& name, std::string& value) const {
    std::lock_guard<std::mutex> hold(m_lock);
    const auto it = m_names.find(name);
    if (it == m_names.end()) {
        return false;
    }
    value = m_values[it->second];
    return true;
}

bool TZemComponentVars::GetValue(const std::u16string& name, std::u16string& value) const {
    std::string narrow;
    if (!GetValue(WideToUtf8(name), narrow)) {
        return false;
    }
    value = Utf8ToWide(narrow);
    return true;
}

template <typename Text>
Text TZemComponentVars::ExpandText(const Text& text) const {
    using Char = typename Text::value_type;
    const Char percent = static_cast<Char>('%');
    Text result;
    std::size_t last = 0;  // the end of the previous replacement
    std::size_t open = text.find(percent);
    while (open != Text::npos) {
        const std::size_t close = text.find(percent, open + 1);
        if (close == Text::npos) {
            break;
        }
        Text value;
        if (close > open + 1 && GetValue(text.substr(open + 1, close - open - 1), value)) {
            result.append(text, last, open - last);
            result += value;
            last = close + 1;
            open = text.find(percent, last);
        } else {
            // "%%", or an unknown name: the closing sign opens the next candidate.
            open = close;
        }
    }
    if (last == 0) {
        return text;
    }
    result.append(text, last, Text::npos);
    return result;
}

std::string TZemComponentVars::Expand(const std::string& text) const {
    return ExpandText(text);
}

std::u16string TZemComponentVars::ExpandWide(const std::u16string& text) const {
    return ExpandText(text);
}

TZemComponentVars& GetComponentVars() {
    static TZemComponentVars vars;
    return vars;
}

std::string TZemComponentReader::ReadString() {
    return GetComponentVars().Expand(vcl::TReader::ReadString());
}

std::u16string TZemComponentReader::ReadWideString() {
    return GetComponentVars().ExpandWide(vcl::TReader::ReadWideString());
}

}  // namespace Zem
