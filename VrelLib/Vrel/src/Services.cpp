/*
 * Gathers small helpers for durations, system error texts and character sets. ToUtf8 and FromUtf8
 * wrap the two general conversions for UCS-2 and UTF-8, and the other text functions here rely on
 * them.
 */
#include "Vrel/Services.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "VrelBase/StringUtil.h"
#include "VrelBase/VrelMessages.h"
#include "VrelMsg_I.h"
#include "platform/SystemError.h"

namespace Vrel {

namespace {

// Read once during static initialization. Only the variable's presence counts, and later changes
// to the environment have no effect.
const bool g_developmentEnvironment = std::getenv("VrelDevEnv") != nullptr;

std::string TwoDigits(std::int64_t value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02lld", static_cast<long long>(value));
    return buffer;
}

}  // namespace

bool IsInDevelopmentEnvironment() {
    return g_developmentEnvironment;
}

// Splits the seconds into days, hours, minutes and a rest: 93784.5 leaves 1 day, 2 hours, 3
// minutes and 4.5 seconds, printed as the day count with its text, then "02:03:04.5". Days are
// left out when zero.
std::string PrintDuration(const double& seconds) {
    std::string text;
    double rest = seconds;
    if (rest < 0) {
        text += "-";
        rest = -rest;
    }
    const double days = std::floor(rest / 86400);
    rest -= days * 86400;
    const double hours = std::floor(rest / 3600);
    rest -= hours * 3600;
    const double minutes = std::floor(rest / 60);
    rest -= minutes * 60;
    if (days > 0) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.0f", days);
        text += buffer;
        text += " ";
        text += ToUtf8(
            VrelMessages::ReadMessage(VrelMsg_I::kModule, VrelMsg_I::DAYS, VrelMessages::Current));
        text += ", ";
    }
    text += TwoDigits(static_cast<std::int64_t>(hours)) + ":";
    text += TwoDigits(static_cast<std::int64_t>(minutes)) + ":";
    // %g keeps fractions but does not pad, so the leading zero is added by hand.
    if (rest < 10) {
        text += "0";
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", rest);
    text += buffer;
    return text;
}

WString GetLastErrorMessage(int code) {
    // Code 0 asks for the calling thread's last error, which is read first because later calls
    // could overwrite it.
    const std::uint32_t error =
        code == 0 ? platform::GetLastError() : static_cast<std::uint32_t>(code);
    // The system's texts are UTF-8 here.
    WString text = FromUtf8(platform::SystemErrorText(error));
    // Line breaks become spaces first, so that those at the end are then stripped as blanks.
    for (WChar& c : text) {
        if (c == u'\n' || c == u'\r') {
            c = u' ';
        }
    }
    StripTrailingBlanks(text);
    return text;
}

void ConvertWideToNarrow(CHARSET from, CHARSET to, const WString& input, std::string& output,
                         bool useCharacterMapping) {
    VrelCharset::Conv::ConvertString(from, to, input, output, useCharacterMapping);
}

void ConvertNarrowToWide(CHARSET from, CHARSET to, const std::string& input, WString& output,
                         bool useCharacterMapping) {
    VrelCharset::Conv::ConvertString(from, to, input, output, useCharacterMapping);
}

std::string ToUtf8(const WString& text) {
    std::string result;
    ConvertWideToNarrow(CHARSET_UCS2LE, CHARSET_UTF8, text, result);
    return result;
}

WString FromUtf8(const std::string& text) {
    WString result;
    ConvertNarrowToWide(CHARSET_UTF8, CHARSET_UCS2LE, text, result);
    return result;
}

}  // namespace Vrel
