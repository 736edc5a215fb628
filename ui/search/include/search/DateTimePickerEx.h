// The date and time picker of the options and the wizard pages: it carries a whole TDateTime
// (days since 1899-12-30, the time as the fraction) and lets the user edit its time of day in
// hours and minutes; the date part is kept as it was set.
// UI thread only.
#pragma once

#include "platform/Forms.h"

namespace search {

class TDateTimePickerEx : public platform::forms::TTimeEdit {
public:
    explicit TDateTimePickerEx(platform::forms::TContainer* parent) : TTimeEdit(parent) {}
    // The time is shown to the minute (rounded; a time that rounds to midnight shows 00:00 of
    // the same date).
    void SetDateTime(double value);
    double GetDateTime() const;
    // The time of day alone, as a fraction of a day.
    double GetTime() const;

private:
    double m_date = 0;
};

}  // namespace search
