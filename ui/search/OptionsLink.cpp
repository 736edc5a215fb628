/*
 * Shows or hides a frame's group box of further criteria and remembers the choice in the user's
 * settings. Show changes only the display; Click also stores the new state.
 */
#include "search/OptionsLink.h"

#include "appconfig/AppConfig.h"
#include "search/ResultSearchFrame.h"

namespace search {

namespace {
const char kShowOptionsText[] = "Show more options";
const char kHideOptionsText[] = "Hide options";
}  // namespace

void TCriteriaOptionsLink::Show(bool show) {
    m_caption = show ? kHideOptionsText : kShowOptionsText;
    if (show) {
        m_frame.ArrangeGroupBoxes();
    }
    m_frame.FindGroupBox().visible = show;
    m_frame.TBaseResultSearchFrm::ArrangeGroupBoxes();
}

void TCriteriaOptionsLink::ShowAsStored() {
    Show(Stored());
}

bool TCriteriaOptionsLink::Stored() const {
    return App::GetAppConfig().UserSection().GetBoolean(m_settingKey);
}

void TCriteriaOptionsLink::Click() {
    const bool show = !m_frame.FindGroupBox().visible;
    Show(show);
    App::GetAppConfig().UserSection().SetBoolean(m_settingKey, show);
    if (!show) {
        // Hiding the options also resets the search controls, and the layout is then arranged
        // again.
        m_frame.ResetSearchControls();
    }
    m_frame.ArrangeGroupBoxes();
}

}  // namespace search
