// libFuzzer target for the date reader: the text is read through the date grammar and, when the
// input holds a line break, under the format before it. Every failure must be the invalid-date
// exception; undefined behaviour (signed overflow, float casts out of range) aborts the run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "Vrel/DateTime.h"
#include "Vrel/VrelExceptions.h"

extern "C" const char* __asan_default_options() {
    return "alloc_dealloc_mismatch=0";
}

// A zone with daylight saving, so that local normalisation meets its gaps and folds.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    return 0;
}

namespace {

void Exercise(const std::string& text, const std::string& format, bool utc, int weekDay) {
    try {
        Vrel::DateTime date(text, format, utc);
        if (date.IsValid()) {
            date.LocalWeekDay(weekDay);
            date.AddDelta(weekDay, Vrel::DateTime::DAY);
        }
    } catch (const Vrel::DateTimeException&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    int weekDay = 0;
    for (std::size_t i = 0; i < size && i < 4; ++i) {
        weekDay = static_cast<int>(static_cast<unsigned>(weekDay) << 8 | data[i]);
    }
    Exercise(input, "", false, weekDay);
    const auto newline = input.find('\n');
    if (newline != std::string::npos) {
        Exercise(input.substr(newline + 1), input.substr(0, newline), true, weekDay);
    }
    return 0;
}
