// The base of every option page: its panel, the loaded flag (a page loads the first time it is
// shown), whether it lives in a setup-wizard page, and the three operations a page fills in.
// UI thread only.
#pragma once

#include <cstdint>

#include "platform/Forms.h"
#include "toolkit/controls/OptionManager.h"

namespace App {

class TOptionBaseFrm : public toolkit::IOptionPage {
public:
    // A page of the options dialog, or (inSetupWizard) of a setup-wizard page.
    TOptionBaseFrm(platform::forms::TContainer* owner, bool inSetupWizard,
                   std::int32_t helpContext);
    ~TOptionBaseFrm() override;

    platform::forms::TContainer& Panel() override { return m_panel; }
    bool GetLoaded() const override { return m_loaded; }
    void SetLoaded(bool loaded) override { m_loaded = loaded; }
    void LoadOptions() override;
    void SaveOptions() override;
    bool ValidateOptions() override { return ValidateSettings(); }
    std::int32_t HelpContext() const override { return m_helpContext; }
    std::int32_t DesignWidth() const override { return kPageWidth; }
    std::int32_t DesignHeight() const override { return kPageHeight; }
    bool InSetupWizard() const { return m_inSetupWizard; }

    static constexpr std::int32_t kPageWidth = 520;
    static constexpr std::int32_t kPageHeight = 420;

protected:
    virtual void LoadSettings() = 0;
    virtual void SaveSettings() = 0;
    virtual bool ValidateSettings() = 0;

    platform::forms::TContainer m_panel;

private:
    bool m_loaded = false;
    bool m_inSetupWizard;
    std::int32_t m_helpContext;
};

}  // namespace App
