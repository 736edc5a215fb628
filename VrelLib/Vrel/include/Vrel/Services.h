// Small services of the generic library: the development-environment flag, durations as text,
// the system's texts for error codes, and the text conversions between wide and narrow strings
// of a charset that the library's own conversions share. Thread-safe.
#pragma once

#include <string>

#include "VrelBase/WString.h"
#include "VrelCharset/Charset.h"

namespace Vrel {

// True when the variable "VrelDevEnv" existed (with any value) when the library was loaded.
bool IsInDevelopmentEnvironment();

// 3725.5 gives 01:02:05.5; 90061 gives "1 days, 01:01:01".
std::string PrintDuration(const double& seconds);

// The system's text for an error code on one line; 0 means the calling thread's last error.
// An empty text for a code without one.
WString GetLastErrorMessage(int code);

// Appends the converted text to `output`.
void ConvertWideToNarrow(CHARSET from, CHARSET to, const WString& input, std::string& output,
                         bool useCharacterMapping = false);
void ConvertNarrowToWide(CHARSET from, CHARSET to, const std::string& input, WString& output,
                         bool useCharacterMapping = false);

// The UTF-8 form of a wide text and back, through the charset library.
std::string ToUtf8(const WString& text);
WString FromUtf8(const std::string& text);

}  // namespace Vrel
