/*
 * Dates here are day numbers counted from 1899-12-30 and held in a double; the code turns them
 * into civil dates and short date text, and back. The settings and an optional source of today's
 * date are shared state in function-local statics behind one mutex. Formatting and parsing copy
 * the settings first, so a call works with one consistent set even if another thread changes them.
 * Parsing ends in EncodeDate, which holds the range checks.
 */
#include "index/QueryDateSettings.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace IndexEngine {

namespace {

std::mutex& SettingsMutex() {
    static std::mutex mutex;
    return mutex;
}

TQueryDateSettings& Settings() {
    static TQueryDateSettings settings;
    return settings;
}

std::function<double()>& TodayProvider() {
    static std::function<double()> provider;
    return provider;
}

// Days from 1970-01-01 of a civil date (Howard Hinnant's algorithm).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // January and February count as the end of the year before, which puts the leap day last in
    // the shifted year. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080,
    // and the result is 0.
    y -= m <= 2;
    // Integer division truncates toward zero, so a negative year is moved down first to land in
    // the right 400-year era.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

constexpr long long kEpochOffset = 25569;  // 1970-01-01 in days since 1899-12-30

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

}  // namespace

TQueryDateSettings GetQueryDateSettings() {
    std::lock_guard lock(SettingsMutex());
    return Settings();
}

void SetQueryDateSettings(const TQueryDateSettings& settings) {
    std::lock_guard lock(SettingsMutex());
    Settings() = settings;
}

void SetTodayProvider(std::function<double()> provider) {
    std::lock_guard lock(SettingsMutex());
    TodayProvider() = std::move(provider);
}

double TodayLocal() {
    {
        std::lock_guard lock(SettingsMutex());
        if (TodayProvider()) {
            // The provider runs with the mutex held, so it must not call a function here that
            // locks the mutex again.
            return TodayProvider()();
        }
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    double date = 0;
    EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, date);
    return date;
}

bool EncodeDate(int year, int month, int day, double& date) {
    // The tests run from left to right, so DaysInMonth indexes its table only with a checked
    // month. On false, date keeps its old value.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month)) {
        return false;
    }
    date = static_cast<double>(DaysFromCivil(year, month, day) + kEpochOffset);
    return true;
}

void DecodeDate(double date, int& year, int& month, int& day) {
    // Rounding down drops the time of day: 25569.75 becomes 25569, z is 719468, and the result is
    // 1970-01-01.
    long long z = static_cast<long long>(std::floor(date)) - kEpochOffset + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

std::string FormatShortDate(double date) {
    TQueryDateSettings settings = GetQueryDateSettings();
    int y = 0;
    int m = 0;
    int d = 0;
    DecodeDate(date, y, m, d);
    char buffer[32];
    char s = settings.separator;
    // Each order pads the year to four digits, so year 50 is written 0050 and TryShortDateToDate
    // does not read it as 1950.
    switch (settings.order) {
        case TDateOrder::kYearMonthDay:
            std::snprintf(buffer, sizeof buffer, "%04d%c%02d%c%02d", y, s, m, s, d);
            break;
        case TDateOrder::kMonthDayYear:
            std::snprintf(buffer, sizeof buffer, "%d%c%d%c%04d", m, s, d, s, y);
            break;
        case TDateOrder::kDayMonthYear:
            std::snprintf(buffer, sizeof buffer, "%d%c%d%c%04d", d, s, m, s, y);
            break;
    }
    return buffer;
}

bool TryShortDateToDate(const std::string& text, double& date) {
    TQueryDateSettings settings = GetQueryDateSettings();
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int part = 0;
    // A separator counts only after a digit, so an empty part fails, as does a third separator, a
    // blank or a sign.
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            if (digits[part] >= 4) {
                return false;
            }
            parts[part] = parts[part] * 10 + (c - '0');
            ++digits[part];
        } else if (c == settings.separator && part < 2 && digits[part] > 0) {
            ++part;
        } else {
            return false;
        }
    }
    if (part != 2 || digits[2] == 0) {
        return false;
    }
    int y = 0;
    int m = 0;
    int d = 0;
    int yearDigits = 0;
    switch (settings.order) {
        case TDateOrder::kYearMonthDay:
            y = parts[0], m = parts[1], d = parts[2], yearDigits = digits[0];
            break;
        case TDateOrder::kMonthDayYear:
            m = parts[0], d = parts[1], y = parts[2], yearDigits = digits[2];
            break;
        case TDateOrder::kDayMonthYear:
            d = parts[0], m = parts[1], y = parts[2], yearDigits = digits[2];
            break;
    }
    // A year of one or two digits gets a century: 49 becomes 2049 and 50 becomes 1950. Three or
    // four digits stay as typed.
    if (yearDigits <= 2) {
        y += y < 50 ? 2000 : 1900;
    }
    return EncodeDate(y, m, d, date);
}

}  // namespace IndexEngine
