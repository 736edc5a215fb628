// The value of one hexadecimal digit, for the escapes of the mail formats (quoted-printable,
// Mork). Thread-safe: a pure function.
#pragma once

namespace Readers::Mail {

// 0 to 15, or -1 for a character that is no hexadecimal digit.
inline int HexDigitValue(unsigned char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace Readers::Mail
