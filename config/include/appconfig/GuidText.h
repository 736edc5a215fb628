// GUIDs as registry text ("{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}") and new random GUIDs.
// Thread-safe: no state.
#pragma once

#include <string>

#include "platform/Com.h"

namespace App {

std::string GuidToText(const platform::GUID& guid);
// False unless the text is exactly that form (hex digits in either case).
bool TextToGuid(const std::string& text, platform::GUID& guid);
// A version-4 GUID from the system's random source; false when none can be had.
bool NewGuid(platform::GUID& guid);

}  // namespace App
