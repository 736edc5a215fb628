/*
 * Splits a date-time number into whole days and a time of day kept to the minute, and joins them
 * again: 45000.75 becomes day 45000 and 18:00.
 */
#include "search/DateTimePickerEx.h"

#include <cmath>
#include <cstdint>

namespace search {

void TDateTimePickerEx::SetDateTime(double value) {
    if (!std::isfinite(value)) {
        value = 0;
    }
    m_date = std::floor(value);
    const auto minutes = static_cast<std::int32_t>(std::lround((value - m_date) * 1440)) % 1440;
    SetTime(minutes / 60, minutes % 60);
}

double TDateTimePickerEx::GetTime() const {
    return (Hour() * 60 + Minute()) / 1440.0;
}

double TDateTimePickerEx::GetDateTime() const {
    return m_date + GetTime();
}

}  // namespace search
