// The calendar rules of a 32-bit time_t over the platform's wider one: breakdowns of negative
// values fail, and normalisations that leave 0 ... 2^31 - 1 fail with -1.
#pragma once

#include <cstdint>
#include <ctime>
#include <limits>
#include <optional>

#include "platform/Time.h"

namespace Vrel::detail {

inline std::optional<std::tm> BreakDown(std::int32_t value, bool utc) {
    if (value < 0) {
        return std::nullopt;
    }
    return utc ? platform::BreakDownUtc(value) : platform::BreakDownLocal(value);
}

// mktime: the fields are local time; on success they receive the normalised values.
inline std::int32_t Normalise(std::tm& fields) {
    std::tm copy = fields;
    const auto value = platform::MakeLocal(copy);
    if (!value.has_value() || *value < 0 || *value > std::numeric_limits<std::int32_t>::max()) {
        return -1;
    }
    fields = copy;
    return static_cast<std::int32_t>(*value);
}

inline int ClampYear(int year) {
    return year < 1970 ? 1970 : year > 2037 ? 2037 : year;
}

}  // namespace Vrel::detail
