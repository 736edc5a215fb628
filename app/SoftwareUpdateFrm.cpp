#include "app/SoftwareUpdateFrm.h"

#include <cctype>

#include "appconfig/Branding.h"
#include "services/ExternalBrowsers.h"

namespace App {

namespace forms = platform::forms;

namespace {

// The maker's page of what is new, for an update without an address of its own.
constexpr char kBuiltInInformationAddress[] =
    "http://www.talvoren.com/desktopsearch/whatsnew.html?language=%LANGUAGE%&edition=%EDITION%";

std::string VersionAndBuild(const std::string& version, const std::string& build) {
    if (version.empty()) {
        return build.empty() ? std::string() : "Build " + build;
    }
    return build.empty() ? version : version + " (Build " + build + ")";
}

}  // namespace

std::string RunningVersionText(const std::string& versionText, const std::string& build) {
    std::string brandVersion;
    std::string brandBuild;
    const bool hasVersion = GetBrandingVersionNumber(brandVersion) && !brandVersion.empty();
    const bool hasBuild = GetBrandingBuildNumber(brandBuild) && !brandBuild.empty();
    return VersionAndBuild(hasVersion ? brandVersion : versionText, hasBuild ? brandBuild : build);
}

std::string NewVersionText(const Services::Update::TSoftwareComponentItem& entry) {
    std::string brandVersion;
    std::string brandBuild;
    const bool branded = (GetBrandingVersionNumber(brandVersion) && !brandVersion.empty()) ||
                         (GetBrandingBuildNumber(brandBuild) && !brandBuild.empty());
    if (branded) {
        return entry.BaseVersionDisplay;
    }
    return VersionAndBuild(entry.BaseVersionDisplay, std::to_string(entry.Version));
}

bool IsWebAddress(const std::string& address) {
    std::string scheme;
    for (const char c : address) {
        if (c == ':') {
            return (scheme == "http" || scheme == "https") &&
                   address.compare(scheme.size(), 3, "://") == 0;
        }
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return false;
}

TSoftwareUpdateFrm::TSoftwareUpdateFrm(const std::string& versionText, const std::string& build,
                                       const Services::Update::TSoftwareComponentItem& entry)
    : Image(this),
      DescriptionLbl(this),
      UpdateDescriptionLbl(this,
                           "We recommend that you update to the latest version, for its "
                           "new features and improvements."),
      OldVersionCaptionLbl(this, "Your version:"),
      OldVersionLbl(this, RunningVersionText(versionText, build)),
      NewVersionCaptionLbl(this, "New version:"),
      NewVersionLbl(this, NewVersionText(entry)),
      WebLink(this, "More information about this update"),
      UpdateBtn(this, "Update now"),
      OkBtn(this, "Not now") {
    m_address = !entry.InformationUrl.empty()
                    ? entry.InformationUrl
                    : ExpandBrandingPlaceholders(kBuiltInInformationAddress);
    const std::string name = GetBrandingConfigLine(kBrandingProductName, kProductName);
    SetCaption("An update is recommended");
    SetPosition(TPosition::kScreenCenter);
    // Measured at 96 pixels per inch, as every window of the program.
    SetClientSize(420, 177);
    Image.SetBounds(16, 12, 32, 32);
    Image.SetStandardIcon(forms::TImage::TStandardIcon::kInformation);
    DescriptionLbl.SetText("You are running an outdated version of " + name + ".");
    DescriptionLbl.SetBold(true);
    DescriptionLbl.SetWordWrap(true);
    DescriptionLbl.SetBounds(64, 10, 340, 34);
    UpdateDescriptionLbl.SetWordWrap(true);
    UpdateDescriptionLbl.SetBounds(64, 46, 340, 34);
    OldVersionCaptionLbl.SetBounds(64, 84, 96, 18);
    OldVersionLbl.SetBounds(164, 84, 240, 18);
    OldVersionLbl.SetEllipsis(forms::TLabel::TEllipsis::kEnd);
    NewVersionCaptionLbl.SetBounds(64, 103, 96, 18);
    NewVersionLbl.SetBounds(164, 103, 240, 18);
    NewVersionLbl.SetEllipsis(forms::TLabel::TEllipsis::kEnd);
    WebLink.SetBounds(64, 124, 340, 18);
    WebLink.SetUnderline(true);
    WebLink.SetTextColor(0x00CC0000);
    WebLink.SetHandCursor(true);
    WebLink.SetHint(m_address);
    WebLink.onClick = [this] { WebLinkClick(); };
    UpdateBtn.SetBounds(224, 146, 90, 25);
    UpdateBtn.SetDefault(true);
    UpdateBtn.onClick = [this] { EndModal(forms::mrOk); };
    OkBtn.SetBounds(320, 146, 90, 25);
    OkBtn.onClick = [this] { EndModal(forms::mrCancel); };
    openAddress = [](const std::string& address) {
        return Services::OpenURLInDefaultBrowser(address, true);
    };
}

void TSoftwareUpdateFrm::WebLinkClick() {
    // Only a web address goes to the browser: the description is the server's text.
    if (!IsWebAddress(m_address) || !openAddress) {
        return;
    }
    forms::TBusyCursor busy;
    openAddress(m_address);
}

bool ShowUpdatePrompt(const std::string& versionText, const std::string& build,
                      const Services::Update::TSoftwareComponentItem& entry) {
    TSoftwareUpdateFrm window(versionText, build, entry);
    return window.ShowModal() == forms::mrOk;
}

}  // namespace App
