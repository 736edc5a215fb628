// Conversions between the value types of event properties. Texts are read in the invariant
// form: decimal numbers, "True"/"False", dates as "yyyy-mm-dd[ hh:mm[:ss]]" (or with "T").
#include "plugins/GDSValue.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/Variant.h"
#include "plugins/GDSEventSchema.h"

namespace crawlers::plugins {

namespace {

// Variant dates cover the years 100 to 9999.
constexpr double kMinDate = -657434.0;
constexpr double kMaxDate = 2958466.0;

std::string Narrow(const std::u16string& text) {
    std::string result;
    for (const char16_t unit : text) {
        if (unit > 0x7F) {
            return {};
        }
        result.push_back(static_cast<char>(unit));
    }
    std::size_t begin = result.find_first_not_of(" \t");
    std::size_t end = result.find_last_not_of(" \t");
    return begin == std::string::npos ? std::string() : result.substr(begin, end - begin + 1);
}

std::u16string Widen(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

// A number read from the value: integers exactly, reals as doubles.
struct Number {
    bool isInteger = true;
    std::int64_t integer = 0;
    std::uint64_t unsignedValue = 0;
    bool isUnsigned = false;
    double real = 0;
};

bool ParseNumber(const std::u16string& text, Number& number) {
    const std::string narrow = Narrow(text);
    if (narrow.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    if (narrow.find_first_of(".eE") == std::string::npos) {
        if (narrow[0] != '-') {
            const unsigned long long value = std::strtoull(narrow.c_str(), &end, 10);
            if (errno == 0 && *end == '\0' && narrow[0] != '+') {
                number.isUnsigned = true;
                number.unsignedValue = value;
                return true;
            }
            return false;
        }
        const long long value = std::strtoll(narrow.c_str(), &end, 10);
        if (errno != 0 || *end != '\0') {
            return false;
        }
        number.integer = value;
        return true;
    }
    const double value = std::strtod(narrow.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(value)) {
        return false;
    }
    number.isInteger = false;
    number.real = value;
    return true;
}

bool ParseDate(const std::u16string& text, double& date) {
    const std::string narrow = Narrow(text);
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int consumed = 0;
    if (std::sscanf(narrow.c_str(), "%4u-%2u-%2u%n", &year, &month, &day, &consumed) != 3) {
        return false;
    }
    std::string rest = narrow.substr(static_cast<std::size_t>(consumed));
    if (!rest.empty()) {
        if (rest[0] != ' ' && rest[0] != 'T') {
            return false;
        }
        int timeConsumed = 0;
        const int fields = std::sscanf(rest.c_str() + 1, "%2u:%2u%n:%2u%n", &hour, &minute,
                                       &timeConsumed, &second, &timeConsumed);
        if (fields < 2 || rest.size() != static_cast<std::size_t>(timeConsumed) + 1) {
            return false;
        }
    }
    if (hour > 23 || minute > 59 || second > 59) {
        return false;
    }
    platform::SYSTEMTIME time{};
    time.wYear = static_cast<std::uint16_t>(year);
    time.wMonth = static_cast<std::uint16_t>(month);
    time.wDay = static_cast<std::uint16_t>(day);
    time.wHour = static_cast<std::uint16_t>(hour);
    time.wMinute = static_cast<std::uint16_t>(minute);
    time.wSecond = static_cast<std::uint16_t>(second);
    return platform::SystemTimeToVariantTime(&time, &date) != 0;
}

bool ToNumber(const TGDSValue& value, Number& number) {
    switch (value.VarType) {
        case platform::VT_EMPTY:
            return true;
        case platform::VT_I4:
        case platform::VT_I8:
        case platform::VT_BOOL:
            number.integer = value.Integer;
            return true;
        case platform::VT_UI4:
        case platform::VT_UI8:
            number.isUnsigned = true;
            number.unsignedValue = value.Unsigned;
            return true;
        case platform::VT_R8:
        case platform::VT_DATE:
            number.isInteger = false;
            number.real = value.Real;
            return std::isfinite(value.Real);
        case platform::VT_BSTR:
            return !value.NullText && ParseNumber(value.Text, number);
        default:
            return false;
    }
}

bool ToUnsigned(const Number& number, std::uint64_t limit, std::uint64_t& result) {
    if (number.isUnsigned) {
        result = number.unsignedValue;
    } else if (number.isInteger) {
        if (number.integer < 0) {
            return false;
        }
        result = static_cast<std::uint64_t>(number.integer);
    } else {
        const double rounded = std::nearbyint(number.real);  // to even, as the conversions do
        if (!(rounded >= 0) || rounded >= 18446744073709551616.0) {
            return false;
        }
        result = static_cast<std::uint64_t>(rounded);
    }
    return result <= limit;
}

double ToReal(const Number& number) {
    if (number.isUnsigned) {
        return static_cast<double>(number.unsignedValue);
    }
    return number.isInteger ? static_cast<double>(number.integer) : number.real;
}

}  // namespace

TGDSValue TGDSValue::FromText(std::u16string text) {
    TGDSValue value;
    value.VarType = platform::VT_BSTR;
    value.Text = std::move(text);
    return value;
}

TGDSValue TGDSValue::FromDate(double date) {
    TGDSValue value;
    value.VarType = platform::VT_DATE;
    value.Real = date;
    return value;
}

bool GDSValueToText(const TGDSValue& value, std::u16string& text) {
    char buffer[64];
    switch (value.VarType) {
        case platform::VT_EMPTY:
            text.clear();
            return true;
        case platform::VT_BSTR:
            text = value.Text;
            return true;
        case platform::VT_I4:
        case platform::VT_I8:
            std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value.Integer));
            break;
        case platform::VT_UI4:
        case platform::VT_UI8:
            std::snprintf(buffer, sizeof buffer, "%llu",
                          static_cast<unsigned long long>(value.Unsigned));
            break;
        case platform::VT_BOOL:
            text = value.Integer != 0 ? u"True" : u"False";
            return true;
        case platform::VT_R8:
            if (!std::isfinite(value.Real)) {
                return false;
            }
            std::snprintf(buffer, sizeof buffer, "%.15g", value.Real);
            break;
        case platform::VT_DATE: {
            platform::SYSTEMTIME time{};
            if (platform::VariantTimeToSystemTime(value.Real, &time) == 0) {
                return false;
            }
            if (time.wHour == 0 && time.wMinute == 0 && time.wSecond == 0) {
                std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02u", time.wYear, time.wMonth,
                              time.wDay);
            } else {
                std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02u %02u:%02u:%02u", time.wYear,
                              time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond);
            }
            break;
        }
        default:
            return false;
    }
    text = Widen(buffer);
    return true;
}

bool ConvertGDSValue(const TGDSValue& value, std::uint16_t target, TGDSValue& result) {
    if (value.VarType == target) {
        result = value;
        return true;
    }
    TGDSValue converted;
    converted.VarType = target;
    switch (target) {
        case platform::VT_BSTR:
            if (!GDSValueToText(value, converted.Text)) {
                return false;
            }
            break;
        case platform::VT_ARRAY:
            if ((value.VarType & platform::VT_ARRAY) == 0) {
                return false;
            }
            converted = value;
            break;
        case platform::VT_DATE: {
            if (value.VarType == platform::VT_BSTR) {
                if (value.NullText || !ParseDate(value.Text, converted.Real)) {
                    return false;
                }
                break;
            }
            Number number;
            if (!ToNumber(value, number)) {
                return false;
            }
            converted.Real = ToReal(number);
            if (!(converted.Real >= kMinDate && converted.Real < kMaxDate)) {
                return false;
            }
            break;
        }
        case platform::VT_BOOL: {
            if (value.VarType == platform::VT_BSTR) {
                if (SameWideText(value.Text, u"True")) {
                    converted.Integer = -1;
                    break;
                }
                if (SameWideText(value.Text, u"False")) {
                    converted.Integer = 0;
                    break;
                }
            }
            Number number;
            if (!ToNumber(value, number)) {
                return false;
            }
            converted.Integer = ToReal(number) != 0 ? -1 : 0;
            break;
        }
        case platform::VT_UI4:
        case platform::VT_UI8: {
            Number number;
            if (!ToNumber(value, number)) {
                return false;
            }
            const std::uint64_t limit = target == platform::VT_UI4
                                            ? std::numeric_limits<std::uint32_t>::max()
                                            : std::numeric_limits<std::uint64_t>::max();
            if (!ToUnsigned(number, limit, converted.Unsigned)) {
                return false;
            }
            break;
        }
        default:
            return false;
    }
    result = std::move(converted);
    return true;
}

}  // namespace crawlers::plugins
