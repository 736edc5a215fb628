/*
 * Base of the option pages: it sizes the page's panel, runs the page's LoadSettings on loading,
 * and runs its SaveSettings only while m_loaded is set.
 */
#include "app/options/OptionBaseFrm.h"

namespace App {

TOptionBaseFrm::TOptionBaseFrm(platform::forms::TContainer* owner, bool inSetupWizard,
                               std::int32_t helpContext)
    : m_panel(owner), m_inSetupWizard(inSetupWizard), m_helpContext(helpContext) {
    m_panel.SetBounds(0, 0, kPageWidth, kPageHeight);
}

TOptionBaseFrm::~TOptionBaseFrm() = default;

void TOptionBaseFrm::LoadOptions() {
    m_loaded = false;
    LoadSettings();
}

void TOptionBaseFrm::SaveOptions() {
    if (m_loaded) {
        SaveSettings();
    }
}

}  // namespace App
