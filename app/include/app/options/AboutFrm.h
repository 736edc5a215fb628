// The about box: the product title, the version (with a second version text as its hint), the
// legal texts and a link to the maker's site; one at a time.
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Forms.h"
#include "toolkit/images/Labels.h"

namespace App {

struct TAboutTexts {
    std::string title;
    std::string extraInfo;
    std::string linkCaption;
    std::string rightsNotice;
    std::string additionalRightsNotice;
    std::string versionHint;
    std::string version;
    std::string url;
    std::int32_t helpContext = 0;
    // The window the box is centred on (its native widget); null: the active window.
    void* owner = nullptr;
};

// The legal text shown: the rights notice (or the default one), the additional notice after an
// empty line, then the extra information or else the default legal warning after another.
std::string AboutLegalText(const TAboutTexts& texts);
// Shows the box modally; a second call while one is open focuses that one. The link opens the
// address in the default browser through openUrl (the desktop's browser when empty).
void ShowAboutBox(const TAboutTexts& texts, std::function<void(const std::string&)> openUrl = {});
// The texts the main window gives it (version information and branding), the box owned by the
// window given.
TAboutTexts ProgramAboutTexts(void* owner);
// The program's about box over its owner (the main window's menu and the automation call).
void ShowProgramAboutBox(void* owner);
// The open box and its caption panel (tests), null when none.
platform::forms::TForm* OpenAboutBox();
toolkit::TZemPanel2004* OpenAboutCaption();

}  // namespace App
