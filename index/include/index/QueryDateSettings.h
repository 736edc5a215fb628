// The user's short date format, today's date and the text-to-date conversion that the query
// language uses for date field values. Stand-in for the platform's locale service until it is
// committed: ISO order (year, month, day) with "-" as the default; tests may set another.
// Thread-safe: the settings are guarded by a mutex; conversions are pure.
#pragma once

#include <functional>
#include <string>

namespace IndexEngine {

enum class TDateOrder { kYearMonthDay, kMonthDayYear, kDayMonthYear };

struct TQueryDateSettings {
    TDateOrder order = TDateOrder::kYearMonthDay;
    char separator = '-';
};

TQueryDateSettings GetQueryDateSettings();
void SetQueryDateSettings(const TQueryDateSettings& settings);

// Today's local date at midnight as a date-time (days since 1899-12-30). A test may replace the
// clock; an empty function restores the system clock.
double TodayLocal();
void SetTodayProvider(std::function<double()> provider);

// The short-date text of a date-time, and its converse (day, month and year in the settings'
// order, separated by the settings' separator; a two-digit year is taken as 20xx below 50).
std::string FormatShortDate(double date);
bool TryShortDateToDate(const std::string& text, double& date);

// Days since 1899-12-30 of a calendar date (proleptic Gregorian); false for an invalid date.
bool EncodeDate(int year, int month, int day, double& date);
void DecodeDate(double date, int& year, int& month, int& day);

}  // namespace IndexEngine
