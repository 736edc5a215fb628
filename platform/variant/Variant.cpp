/*
 * Provides the string, VARIANT and date primitives that the array code and library callers build
 * on. A string is a pointer into the middle of a heap block, so allocation, length and release
 * must all agree on the 4 bytes in front of it. Dates are converted by way of a day count relative
 * to 1970-01-01, which kVariantEpochDays shifts to the variant epoch, and the time of day travels
 * separately as a fraction.
 */
#include "platform/Variant.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// Variant time 0 is 1899-12-30; these are the days of 0100-01-01 and 9999-12-31.
constexpr double kMinVariantDay = -657434.0;
constexpr double kMaxVariantDay = 2958465.0;
constexpr std::int64_t kSecondsPerDay = 86400;

// Counts days from 1970-01-01 in the Gregorian calendar, negative before it. Years are taken to
// start in March, which puts the leap day at the end, so January and February belong to the year
// before. For 1899-12-30 the era is 4, the year of the era 299 and the day of the year 304, which
// gives -25569.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    // Division truncates toward zero, so negative years are shifted by 399 first to round down.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const int shiftedMonth = month > 2 ? month - 3 : month + 9;
    // (153 * m + 2) / 5 is the number of days before month m counted from March: 0, 31, 61 and so
    // on.
    const std::int64_t dayOfYear = (153 * shiftedMonth + 2) / 5 + day - 1;
    return era * 146097 + yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear - 719468;
}

// Days of 1899-12-30 from 1970-01-01.
const std::int64_t kVariantEpochDays = DaysFromCivil(1899, 12, 30);

}  // namespace

// The block holds the byte length, the text and a terminator, and the result points just past the
// length. Three characters take 4 + 8 = 12 bytes and store 6. A null `text` gives a zero-filled
// string of that length.
BSTR SysAllocStringLen(const char16_t* text, std::uint32_t length) {
    auto* block = static_cast<unsigned char*>(
        std::malloc(sizeof(std::uint32_t) + (static_cast<std::size_t>(length) + 1) * 2));
    if (block == nullptr) {
        return nullptr;
    }
    const std::uint32_t bytes = length * 2;
    std::memcpy(block, &bytes, sizeof bytes);
    auto* chars = reinterpret_cast<char16_t*>(block + sizeof(std::uint32_t));
    if (text != nullptr) {
        std::memcpy(chars, text, static_cast<std::size_t>(length) * 2);
    } else {
        std::memset(chars, 0, static_cast<std::size_t>(length) * 2);
    }
    chars[length] = 0;
    return chars;
}

BSTR SysAllocString(const char16_t* text) {
    if (text == nullptr) {
        return nullptr;
    }
    std::uint32_t length = 0;
    while (text[length] != 0) {
        ++length;
    }
    return SysAllocStringLen(text, length);
}

// The allocation starts 4 bytes before the text, so a pointer from any other allocator must not be
// passed here.
void SysFreeString(BSTR text) {
    if (text != nullptr) {
        std::free(reinterpret_cast<unsigned char*>(text) - sizeof(std::uint32_t));
    }
}

std::uint32_t SysStringLen(BSTR text) {
    if (text == nullptr) {
        return 0;
    }
    std::uint32_t bytes = 0;
    std::memcpy(&bytes, reinterpret_cast<unsigned char*>(text) - sizeof(std::uint32_t),
                sizeof bytes);
    return bytes / 2;
}

// Overwrites without freeing, so it suits raw memory or a value whose contents have been handed
// on.
void VariantInit(VARIANT* value) {
    std::memset(value, 0, sizeof *value);
    value->vt = VT_EMPTY;
}

// Only an exact VT_BSTR is freed. Other contents, interface pointers among them, are merely
// zeroed.
void VariantClear(VARIANT* value) {
    if (value->vt == VT_BSTR) {
        SysFreeString(value->bstrVal);
    }
    VariantInit(value);
}

// The output is written only on success.
int SystemTimeToVariantTime(const SYSTEMTIME* systemTime, double* variantTime) {
    const SYSTEMTIME& t = *systemTime;
    if (t.wYear < 100 || t.wYear > 9999 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 ||
        t.wDay > DaysInMonth(t.wYear, t.wMonth) || t.wHour > 23 || t.wMinute > 59 ||
        t.wSecond > 59) {
        return 0;
    }
    const double days =
        static_cast<double>(DaysFromCivil(t.wYear, t.wMonth, t.wDay) - kVariantEpochDays);
    const double fraction = (t.wHour * 3600.0 + t.wMinute * 60.0 + t.wSecond) / kSecondsPerDay;
    // Before 1899-12-30 the whole part counts days backwards and the fraction still counts the
    // time forward from midnight, so it is subtracted.
    *variantTime = days < 0 ? days - fraction : days + fraction;
    return 1;
}

int VariantTimeToSystemTime(double variantTime, SYSTEMTIME* systemTime) {
    // Non-finite input is refused first because the rounding and the integer conversion below have
    // no meaningful result for it.
    if (!std::isfinite(variantTime) || variantTime <= kMinVariantDay - 1.0 ||
        variantTime >= kMaxVariantDay + 1.0) {
        return 0;
    }
    double whole = std::trunc(variantTime);
    double fraction = std::fabs(variantTime - whole);
    std::int64_t seconds = std::llround(fraction * kSecondsPerDay);
    std::int64_t day = static_cast<std::int64_t>(whole);
    if (seconds >= kSecondsPerDay) {
        // Rounded up to midnight: the fraction counts forward in time on either side of 0, so
        // this is the next day.
        seconds -= kSecondsPerDay;
        day += 1;
    }
    // Checked again because rounding can carry past the last day: 2958465.999999 becomes day
    // 2958466.
    if (static_cast<double>(day) < kMinVariantDay || static_cast<double>(day) > kMaxVariantDay) {
        return 0;
    }
    const std::int64_t unixDays = day + kVariantEpochDays;
    // Civil date of the day.
    const std::int64_t z = unixDays + 719468;
    // 400 Gregorian years have 146097 days. Day 37991 gives z = 731890, era 5 and day 1405 of the
    // era, then year 3, day 310 and shifted month 10, which is 2004-01-05.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    // The correction terms take out the leap days passed so far, so that dividing by 365 gives
    // whole years.
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int monthDay = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    if (year < 100 || year > 9999) {
        return 0;
    }
    systemTime->wYear = static_cast<std::uint16_t>(year);
    systemTime->wMonth = static_cast<std::uint16_t>(month);
    systemTime->wDay = static_cast<std::uint16_t>(monthDay);
    // 1970-01-01 was a Thursday.
    systemTime->wDayOfWeek = static_cast<std::uint16_t>(((unixDays % 7) + 11) % 7);
    systemTime->wHour = static_cast<std::uint16_t>(seconds / 3600);
    systemTime->wMinute = static_cast<std::uint16_t>(seconds / 60 % 60);
    systemTime->wSecond = static_cast<std::uint16_t>(seconds % 60);
    systemTime->wMilliseconds = 0;
    return 1;
}

}  // namespace platform
