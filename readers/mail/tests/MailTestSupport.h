// Helpers of the mail reader tests: fixture files and the messages of the mbox fixtures.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace MailTest {

inline std::string FixturePath(const std::string& name) {
    return std::string(VREL_MAIL_TESTDATA) + "/" + name;
}

inline std::string ReadFixture(const std::string& name) {
    std::ifstream in(FixturePath(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The messages of an mbox text (without their separator lines), split at lines that begin
// with "From ".
inline std::vector<std::string> SplitMbox(const std::string& text) {
    std::vector<std::string> messages;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t lineEnd = text.find('\n', pos);
        const std::size_t bodyStart = lineEnd == std::string::npos ? text.size() : lineEnd + 1;
        std::size_t next = text.find("\nFrom ", bodyStart);
        next = next == std::string::npos ? text.size() : next + 1;
        messages.push_back(text.substr(bodyStart, next - bodyStart));
        pos = next;
    }
    return messages;
}

inline std::string WithCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

}  // namespace MailTest
