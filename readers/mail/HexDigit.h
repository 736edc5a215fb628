// The value of one hexadecimal digit, for the escapes of the mail formats (quoted-printable,
// Mork). Thread-safe: a pure function.
#pragma once

#include "platform/HexDigit.h"

namespace Readers::Mail {

using platform::HexDigitValue;

}  // namespace Readers::Mail
