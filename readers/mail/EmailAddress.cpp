#include "readers/mail/EmailAddress.h"

#include <cstring>

namespace Readers {

namespace {

bool IsAtomChar(unsigned char c) {
    return c >= 33 && c <= 126 && std::strchr("()<>@,;:\\\".[]", c) == nullptr;
}

// Characters of quoted strings and domain literals; `closing` is excluded too.
bool IsTextChar(unsigned char c, char closing) {
    return c >= 32 && c <= 127 && c != '[' && c != ']' && c != static_cast<unsigned char>(closing);
}

// Reads one or more text characters (a backslash pair counts as one) and the closing
// character; false when there are none or the closing character is missing.
bool ReadDelimited(const std::string& text, std::size_t& i, char closing) {
    std::size_t count = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == static_cast<unsigned char>(closing)) {
            ++i;
            return count > 0;
        }
        if (c == '\\') {
            if (i + 1 >= text.size() || static_cast<unsigned char>(text[i + 1]) >= 128) {
                return false;
            }
            i += 2;
        } else if (IsTextChar(c, closing)) {
            ++i;
        } else {
            return false;
        }
        ++count;
    }
    return false;
}

bool ReadAtom(const std::string& text, std::size_t& i) {
    const std::size_t start = i;
    while (i < text.size() && IsAtomChar(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    return i > start;
}

}  // namespace

bool IsValidEmailAddress(const std::string& text, bool requireDotInDomain) {
    std::size_t i = 0;
    bool wordExpected = true;
    // The local part.
    for (;;) {
        if (i >= text.size()) {
            return false;
        }
        const char c = text[i];
        if (c == '@') {
            if (wordExpected) {
                return false;
            }
            ++i;
            break;
        }
        if (c == '.') {
            if (wordExpected) {
                return false;
            }
            wordExpected = true;
            ++i;
            continue;
        }
        if (!wordExpected) {
            return false;
        }
        if (c == '"') {
            ++i;
            if (!ReadDelimited(text, i, '"')) {
                return false;
            }
        } else if (!ReadAtom(text, i)) {
            return false;
        }
        wordExpected = false;
    }
    // The domain.
    wordExpected = true;
    bool hasDot = false;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '.') {
            if (wordExpected) {
                return false;
            }
            hasDot = true;
            wordExpected = true;
            ++i;
            continue;
        }
        if (!wordExpected) {
            return false;
        }
        if (c == '[') {
            ++i;
            if (!ReadDelimited(text, i, ']')) {
                return false;
            }
        } else if (!ReadAtom(text, i)) {
            return false;
        }
        wordExpected = false;
    }
    return !wordExpected && (!requireDotInDomain || hasDot);
}

}  // namespace Readers
