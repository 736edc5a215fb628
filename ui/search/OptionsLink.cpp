#include "OptionsLink.h"

#include "ResultSearchFrame.h"
#include "appconfig/AppConfig.h"

namespace search {

namespace {
const char kShowOptionsText[] = "Show more options";
const char kHideOptionsText[] = "Hide options";
}  // namespace

void TCriteriaOptionsLink::Show(bool show) {
    caption_ = show ? kHideOptionsText : kShowOptionsText;
    if (show) {
        frame_.ArrangeGroupBoxes();
    }
    frame_.FindGroupBox().visible = show;
    frame_.TBaseResultSearchFrm::ArrangeGroupBoxes();
}

void TCriteriaOptionsLink::ShowAsStored() {
    Show(Stored());
}

bool TCriteriaOptionsLink::Stored() const {
    return App::GetAppConfig().UserSection().GetBoolean(settingKey_);
}

void TCriteriaOptionsLink::Click() {
    const bool show = !frame_.FindGroupBox().visible;
    Show(show);
    App::GetAppConfig().UserSection().SetBoolean(settingKey_, show);
    if (!show) {
        frame_.ResetSearchControls();
    }
    frame_.ArrangeGroupBoxes();
}

}  // namespace search
