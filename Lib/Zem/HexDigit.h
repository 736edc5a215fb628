// The value of one hexadecimal digit of an RTF \'hh escape, shared by the reader and the
// code page 949 rewrite. Thread-safe: a pure function.
#pragma once

#include "platform/HexDigit.h"

namespace Zem {

using platform::HexDigitValue;

}  // namespace Zem
