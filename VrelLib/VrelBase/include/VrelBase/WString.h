// The wide text of the libraries: UTF-16 code units, in a standard string.
#pragma once

#include <string>

namespace Vrel {

using WChar = char16_t;
using WString = std::u16string;

}  // namespace Vrel
