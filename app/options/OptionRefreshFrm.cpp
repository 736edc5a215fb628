#include "app/options/OptionRefreshFrm.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Zem/DateTimeHelpers.h"
#include "Zem/NotificationCtrl.h"
#include "appconfig/AppConfig.h"
#include "crawlers/mail/MailSourceChecks.h"
#include "queue/IndexRefresh.h"
#include "queue/PauseConditions.h"
#include "readers/mail/MailFolderTrees.h"
#include "toolkit/images/ShellIcons.h"

namespace App {

namespace forms = platform::forms;

namespace {

IndexEngine::TIndexRefreshCtrl* g_refresh = nullptr;

TAppConfigUserConfigSection& User() {
    return GetAppConfig().UserSection();
}

// The height of the scheduled-indexing dialog's caption panel.
constexpr std::int32_t kScheduleCaptionHeight = 41;

const char* const kSourceCaptions[TScheduledIndexingSettingsFrm::kSources] = {
    "Files and folders", "Outlook e-mails", "Outlook Express e-mails", "Thunderbird e-mails",
    "Eudora e-mails",    "Contacts",        "Favorites and history"};

}  // namespace

void SetOptionsRefreshCtrl(IndexEngine::TIndexRefreshCtrl* refresh) {
    g_refresh = refresh;
}

void IdleDelayShown(std::int32_t delayMs, std::int32_t& number, std::int32_t& unit) {
    const std::int32_t seconds = delayMs / 1000;
    if (seconds < 60) {
        number = seconds;
        unit = 1;
        return;
    }
    number = static_cast<std::int32_t>(std::nearbyint(seconds / 60.0));  // halves to even
    unit = 0;
}

TScheduledIndexingSettingsFrm::TScheduledIndexingSettingsFrm()
    : StartDailyIndexingLabel(this, "Start the daily indexing at:"),
      CheckDateTimePickerEx(this),
      OKBtn(this, "OK"),
      CancelBtn(this, "Cancel"),
      CaptionPanel(*this, "Scheduled indexing", 436, kScheduleCaptionHeight,
                   toolkit::kIconOptions) {
    SetCaption("Scheduled indexing");
    for (std::int32_t i = 0; i < kSources; ++i) {
        const std::int32_t top = kScheduleCaptionHeight + 12 + i * 30;
        ScanBtn[i] = std::make_unique<toolkit::TCheckBox95>(
            this, std::string("Rescan ") + kSourceCaptions[i] + " every");
        ScanBtn[i]->SetBounds(12, top, 250, 24);
        IntervalEdit[i] = std::make_unique<TOptionNumInp>(this, 1, 9999);
        IntervalEdit[i]->SetBounds(268, top, 60, 24);
        UnitsCombo[i] = std::make_unique<forms::TComboBox>(this);
        UnitsCombo[i]->SetItems({"days", "hours", "minutes"});
        UnitsCombo[i]->SetBounds(334, top, 90, 24);
        ScanBtn[i]->onClick = [this] { UpdateControls(); };
    }
    const std::int32_t below = kScheduleCaptionHeight + 12 + kSources * 30;
    StartDailyIndexingLabel.SetBounds(12, below + 6, 200, 22);
    CheckDateTimePickerEx.SetBounds(220, below + 4, 90, 24);
    const std::int32_t buttons = below + 40;
    OKBtn.SetBounds(260, buttons, 80, 26);
    CancelBtn.SetBounds(344, buttons, 80, 26);
    OKBtn.SetDefault(true);
    OKBtn.onClick = [this] { EndModal(forms::mrOk); };
    CancelBtn.onClick = [this] { EndModal(forms::mrCancel); };
    onShow = [this] { UpdateControls(); };
    SetClientSize(436, buttons + 36);
}

void TScheduledIndexingSettingsFrm::UpdateControls() {
    bool any = false;
    for (std::int32_t i = 0; i < kSources; ++i) {
        const bool on = ScanBtn[i]->Checked();
        IntervalEdit[i]->SetEnabled(on);
        UnitsCombo[i]->SetEnabled(on);
        any = any || on;
    }
    CheckDateTimePickerEx.SetEnabled(any);
    StartDailyIndexingLabel.SetEnabled(any);
}

TOptionRefreshFrm::TOptionRefreshFrm(forms::TContainer* owner, bool inSetupWizard)
    : TOptionBaseFrm(owner, inSetupWizard, 240),
      m_updatesGroup(&m_panel, "Instant indexing"),
      m_performanceGroup(&m_panel, "Indexing performance"),
      m_scheduleGroup(&m_panel, "Scheduled indexing"),
      FileMonitoringBtn(&m_updatesGroup, "Index &files as soon as they change"),
      OutlookMonitoringBtn(&m_updatesGroup, "Index &Outlook e-mails as soon as they arrive"),
      BackgroundIndexingCB(&m_performanceGroup, "Index only when I have not used the computer for"),
      IdleTimeEdit(&m_performanceGroup, 1, 60),
      IdleUnitsCombo(&m_performanceGroup),
      CPUBackgroundIndexingCB(&m_performanceGroup, "Index only after a quiet processor for (s)"),
      LowResourcesEdit(&m_performanceGroup, 1, 9999),
      BatteriesCB(&m_performanceGroup, "Pause indexing when running on &batteries"),
      SlowIndexingWhenRunningBackgroundBtn(&m_performanceGroup, "&Slow down indexing while I work"),
      ScheduledIndexingBtn(&m_scheduleGroup, "S&chedule...") {
    m_updatesGroup.SetBounds(4, 4, kPageWidth - 8, 86);
    FileMonitoringBtn.SetBounds(60, m_updatesGroup.ClientTop(), 420, 24);
    OutlookMonitoringBtn.SetBounds(60, m_updatesGroup.ClientTop() + 28, 420, 24);
    m_performanceGroup.SetBounds(4, 96, kPageWidth - 8, 170);
    const std::int32_t top = m_performanceGroup.ClientTop();
    BackgroundIndexingCB.SetBounds(60, top, 320, 24);
    IdleTimeEdit.SetBounds(384, top, 44, 24);
    IdleUnitsCombo.SetBounds(432, top, 76, 24);
    IdleUnitsCombo.SetItems({"minutes", "seconds"});
    CPUBackgroundIndexingCB.SetBounds(60, top + 30, 320, 24);
    LowResourcesEdit.SetBounds(384, top + 30, 60, 24);
    BatteriesCB.SetBounds(60, top + 60, 420, 24);
    SlowIndexingWhenRunningBackgroundBtn.SetBounds(60, top + 90, 420, 24);
    m_scheduleGroup.SetBounds(4, 272, kPageWidth - 8, 70);
    ScheduledIndexingBtn.SetBounds(60, m_scheduleGroup.ClientTop(), 110, 26);
    BackgroundIndexingCB.onClick = [this] { UpdateControls(); };
    CPUBackgroundIndexingCB.onClick = [this] { UpdateControls(); };
    ScheduledIndexingBtn.onClick = [this] { ScheduledIndexingBtnClick(); };
}

toolkit::TOptionPageClass TOptionRefreshFrm::PageClass() {
    return {"TOptionRefreshFrm",
            [](forms::TContainer* owner) -> std::unique_ptr<toolkit::IOptionPage> {
                return std::make_unique<TOptionRefreshFrm>(owner);
            }};
}

void TOptionRefreshFrm::UpdateControls() {
    OutlookMonitoringBtn.SetEnabled(Crawlers::IsOutlookAvailable());
    if (!OutlookMonitoringBtn.Enabled()) {
        OutlookMonitoringBtn.SetChecked(false);
    }
    IdleTimeEdit.SetEnabled(BackgroundIndexingCB.Checked());
    IdleUnitsCombo.SetEnabled(BackgroundIndexingCB.Checked());
    LowResourcesEdit.SetEnabled(CPUBackgroundIndexingCB.Checked());
}

void TOptionRefreshFrm::LoadSettings() {
    SlowIndexingWhenRunningBackgroundBtn.SetChecked(
        User().GetInteger(UserKeys::BackgroundIndexingSleepTimeBetweenItems) != 0);
    FileMonitoringBtn.SetChecked(User().GetBoolean(UserKeys::EnableFileMonitoring));
    OutlookMonitoringBtn.SetChecked(User().GetBoolean(UserKeys::EnableOutlookMonitoring));
    BackgroundIndexingCB.SetChecked(
        User().GetBoolean(UserKeys::BackgroundIndexingOnlyWhenUserInactive));
    std::int32_t number = 0;
    std::int32_t unit = 0;
    IdleDelayShown(User().GetInteger(UserKeys::BackgroundIndexingInactiveDelay), number, unit);
    IdleTimeEdit.SetValue(number);
    IdleUnitsCombo.SetIndex(unit);
    LowResourcesEdit.SetValue(User().GetInteger(UserKeys::LowResourcesIndexingInactiveDelay) /
                              1000);
    CPUBackgroundIndexingCB.SetChecked(
        User().GetBoolean(UserKeys::BackgroundIndexingOnlyWhenLowCPUUsage));
    BatteriesCB.SetChecked(User().GetBoolean(UserKeys::PauseIndexingWhenRunningOnBatteries));
    UpdateControls();
}

void TOptionRefreshFrm::SaveSettings() {
    if (!SlowIndexingWhenRunningBackgroundBtn.Checked()) {
        User().SetInteger(UserKeys::BackgroundIndexingSleepTimeBetweenItems, 0);
    } else if (User().GetInteger(UserKeys::BackgroundIndexingSleepTimeBetweenItems) == 0) {
        User().SetInteger(UserKeys::BackgroundIndexingSleepTimeBetweenItems, 50);
    }
    User().SetBoolean(UserKeys::EnableFileMonitoring, FileMonitoringBtn.Checked());
    User().SetBoolean(UserKeys::EnableOutlookMonitoring, OutlookMonitoringBtn.Checked());
    User().SetBoolean(UserKeys::BackgroundIndexingOnlyWhenUserInactive,
                      BackgroundIndexingCB.Checked());
    const std::int32_t idle = IdleTimeEdit.Value();
    User().SetInteger(UserKeys::BackgroundIndexingInactiveDelay,
                      idle * (IdleUnitsCombo.Index() == 1 ? 1000 : 60000));
    User().SetInteger(UserKeys::LowResourcesIndexingInactiveDelay, LowResourcesEdit.Value() * 1000);
    User().SetBoolean(UserKeys::BackgroundIndexingOnlyWhenLowCPUUsage,
                      CPUBackgroundIndexingCB.Checked());
    User().SetBoolean(UserKeys::PauseIndexingWhenRunningOnBatteries, BatteriesCB.Checked());
    // The pause conditions read their settings again: a new idle delay applies at once.
    Zem::SendNotificationNoArgs(nullptr, IndexEngine::kNotifyIndexingOptionsChanged);
}

void TOptionRefreshFrm::ScheduledIndexingBtnClick() {
    if (g_refresh == nullptr) {
        return;
    }
    TScheduledIndexingSettingsFrm dialog;
    const bool available[TScheduledIndexingSettingsFrm::kSources] = {
        true,
        Crawlers::IsOutlookAvailable(),
        Crawlers::IsOutlookExpressAvailable(),
        Readers::IsThunderbirdMailAvailable(),
        Readers::IsEudoraAvailable(),
        true,
        true};
    // Today's date with the stored time of day.
    const double daily = g_refresh->GetDailyRefreshTime();
    dialog.CheckDateTimePickerEx.SetDateTime(std::floor(Zem::NowLocal()) +
                                             (daily - std::floor(daily)));
    for (std::int32_t i = 0; i < TScheduledIndexingSettingsFrm::kSources; ++i) {
        bool enabled = false;
        std::int32_t unit = 0;
        std::int32_t interval = 1;
        g_refresh->GetSchedule(i, enabled, unit, interval);
        dialog.ScanBtn[i]->SetEnabled(available[i]);
        dialog.ScanBtn[i]->SetChecked(enabled && available[i]);
        dialog.IntervalEdit[i]->SetValue(interval);
        dialog.UnitsCombo[i]->SetIndex(std::clamp(unit, 0, 2));
    }
    if (dialog.ShowModal() != forms::mrOk) {
        return;
    }
    g_refresh->SetDailyRefreshTime(dialog.CheckDateTimePickerEx.GetTime());
    for (std::int32_t i = 0; i < TScheduledIndexingSettingsFrm::kSources; ++i) {
        g_refresh->SetSchedule(i, dialog.ScanBtn[i]->Checked(), dialog.UnitsCombo[i]->Index(),
                               dialog.IntervalEdit[i]->Value());
    }
}

}  // namespace App
