#include "app/options/AboutFrm.h"

#include <algorithm>

#include "app/options/DialogCaption.h"
#include "appconfig/Branding.h"
#include "appconfig/VersionInfo.h"
#include "services/ExternalBrowsers.h"
#include "toolkit/images/ShellIcons.h"

namespace App {

namespace forms = platform::forms;

namespace {

forms::TForm* g_about = nullptr;
toolkit::TZemPanel2004* g_aboutPanel = nullptr;

constexpr char kDefaultRightsNotice[] =
    "Copyright (C) the makers of this program. All rights reserved.";
constexpr char kDefaultLegalWarning[] =
    "This program is protected by copyright law and international treaties.";
// The maker's site when the brand names none.
constexpr char kDefaultCompanyUrl[] = "http://www.talvoren.example/";

}  // namespace

std::string AboutLegalText(const TAboutTexts& texts) {
    std::string text = texts.rightsNotice.empty() ? kDefaultRightsNotice : texts.rightsNotice;
    if (!texts.additionalRightsNotice.empty()) {
        text += "\r\n\r\n" + texts.additionalRightsNotice;
    }
    text += "\r\n\r\n" +
            (texts.extraInfo.empty() ? std::string(kDefaultLegalWarning) : texts.extraInfo);
    return text;
}

forms::TForm* OpenAboutBox() {
    return g_about;
}

toolkit::TZemPanel2004* OpenAboutCaption() {
    return g_aboutPanel;
}

void ShowAboutBox(const TAboutTexts& texts, std::function<void(const std::string&)> openUrl) {
    if (g_about != nullptr) {
        g_about->SetFocus();
        return;
    }
    forms::TForm form;
    form.SetPosition(forms::TForm::TPosition::kOwnerCenter);
    form.SetOwnerWindow(texts.owner);
    form.SetCaption("About " + texts.title);
    // The caption panel: the title in the header band beside the program's icon.
    TDialogCaption aboutPanel(form, texts.title, 420, 64, toolkit::kIconMyFiles);
    forms::TLabel version(&form, texts.version);
    version.SetBounds(16, 74, 390, 20);
    version.SetHint(texts.versionHint);
    forms::TLabel info(&form, AboutLegalText(texts));
    info.SetWordWrap(true);
    info.SetBounds(16, 100, 390, 100);
    const std::int32_t infoHeight = std::max<std::int32_t>(40, info.TextHeight());
    info.SetBounds(16, 100, 390, infoHeight);
    const std::int32_t bottom = 100 + infoHeight + 12;
    forms::TLabel link(&form, texts.linkCaption.empty() ? texts.url : texts.linkCaption);
    link.SetTextColor(0x00FF0000);
    link.SetUnderline(true);
    link.SetHandCursor(true);
    link.SetEllipsis(forms::TLabel::TEllipsis::kEnd);
    link.SetBounds(16, bottom + 4, 285, 20);
    link.SetHint(texts.url);
    const std::string url = texts.url;
    link.onClick = [url, openUrl] {
        forms::TBusyCursor busy;
        if (openUrl) {
            openUrl(url);
        } else {
            Services::OpenURLInDefaultBrowser(url, false);
        }
    };
    forms::TButton ok(&form, "OK");
    ok.SetDefault(true);
    ok.SetBounds(326, bottom, 80, 26);
    ok.onClick = [&form] { form.EndModal(forms::mrOk); };
    form.SetClientSize(420, bottom + 38);
    g_about = &form;
    g_aboutPanel = &aboutPanel.Panel();
    try {
        form.ShowModal();
    } catch (...) {
        g_about = nullptr;
        g_aboutPanel = nullptr;
        throw;
    }
    g_about = nullptr;
    g_aboutPanel = nullptr;
}

TAboutTexts ProgramAboutTexts(void* owner) {
    TAboutTexts texts;
    texts.owner = owner;
    texts.title = GetBrandingConfigLine(kBrandingAppTitle, kProductName);
    try {
        const TTalvorenVersionInfo info;
        texts.version =
            "Version " + (info.VersionNumber.empty() ? std::string("1.0") : info.VersionNumber) +
            (info.BuildNumber.empty() ? std::string() : " (build " + info.BuildNumber + ")");
        texts.versionHint = info.FileVersion;
    } catch (...) {
        texts.version = "Version 1.0";
    }
    texts.rightsNotice = GetBrandingConfigLine(kBrandingCopyright, std::string());
    texts.extraInfo = GetBrandingConfigLine(kBrandingLegalWarning, std::string());
    texts.url = GetBrandingConfigLine(kBrandingCompanyHomeUrl, kDefaultCompanyUrl);
    texts.linkCaption = GetBrandingConfigLine(kBrandingCompanySiteUrl, std::string());
    return texts;
}

void ShowProgramAboutBox(void* owner) {
    ShowAboutBox(ProgramAboutTexts(owner));
}

}  // namespace App
