// The index update option page: instant indexing of changed files and mail, when background
// indexing waits for the user's inactivity or a quiet processor, batteries, slowing down between
// items; and the dialog of the scheduled rescans per source with their daily start time, stored
// through the refresh controller at the dialog's OK.
// UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/options/DialogCaption.h"
#include "app/options/OptionBaseFrm.h"
#include "app/options/OptionNumInp.h"
#include "search/DateTimePickerEx.h"
#include "toolkit/controls/OptionControls.h"

namespace IndexEngine {
class TIndexRefreshCtrl;
}

namespace App {

// The refresh controller the schedule dialog stores through (the program's, while it runs).
void SetOptionsRefreshCtrl(IndexEngine::TIndexRefreshCtrl* refresh);

// The idle delay as the page shows it: below a minute in seconds, else in minutes rounded to
// the nearest (halves to even); unit 0 minutes, 1 seconds.
void IdleDelayShown(std::int32_t delayMs, std::int32_t& number, std::int32_t& unit);

// The dialog of the scheduled rescans: one row per source (box, number, unit) and the daily
// start time.
class TScheduledIndexingSettingsFrm : public platform::forms::TForm {
public:
    TScheduledIndexingSettingsFrm();
    static constexpr std::int32_t kSources = 7;
    std::unique_ptr<toolkit::TCheckBox95> ScanBtn[kSources];
    std::unique_ptr<TOptionNumInp> IntervalEdit[kSources];
    std::unique_ptr<platform::forms::TComboBox> UnitsCombo[kSources];
    platform::forms::TLabel StartDailyIndexingLabel;
    search::TDateTimePickerEx CheckDateTimePickerEx;
    platform::forms::TButton OKBtn;
    platform::forms::TButton CancelBtn;
    // The caption panel at the dialog's head.
    TDialogCaption CaptionPanel;
    void UpdateControls();
};

class TOptionRefreshFrm : public TOptionBaseFrm {
    toolkit::TZemGroupBox2004 m_updatesGroup;
    toolkit::TZemGroupBox2004 m_performanceGroup;
    toolkit::TZemGroupBox2004 m_scheduleGroup;

public:
    TOptionRefreshFrm(platform::forms::TContainer* owner, bool inSetupWizard = false);
    static toolkit::TOptionPageClass PageClass();
    // Runs the schedule dialog; its OK stores the schedule at once.
    void ScheduledIndexingBtnClick();

    toolkit::TCheckBox95 FileMonitoringBtn;
    toolkit::TCheckBox95 OutlookMonitoringBtn;
    toolkit::TCheckBox95 BackgroundIndexingCB;
    TOptionNumInp IdleTimeEdit;
    platform::forms::TComboBox IdleUnitsCombo;
    toolkit::TCheckBox95 CPUBackgroundIndexingCB;
    TOptionNumInp LowResourcesEdit;
    toolkit::TCheckBox95 BatteriesCB;
    toolkit::TCheckBox95 SlowIndexingWhenRunningBackgroundBtn;
    platform::forms::TButton ScheduledIndexingBtn;

protected:
    void LoadSettings() override;
    void SaveSettings() override;
    bool ValidateSettings() override { return true; }

private:
    void UpdateControls();
};

}  // namespace App
