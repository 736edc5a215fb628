// The update prompt: the running and the new version, a link to what is new, and the choice to
// update now or not.
#pragma once

#include <functional>
#include <string>

#include "platform/Forms.h"
#include "services/update/SoftwareComponent.h"

namespace App {

class TSoftwareUpdateFrm : public platform::forms::TForm {
public:
    // versionText and build: the running program's; entry: the update found.
    TSoftwareUpdateFrm(const std::string& versionText, const std::string& build,
                       const Services::Update::TSoftwareComponentItem& entry);

    // The address the link opens: the entry's information address, else the maker's page.
    const std::string& InformationAddress() const { return m_address; }
    // Opens an address in the user's browser (the program's open-address service unless a test
    // sets its own); only http and https addresses are handed to it.
    std::function<bool(const std::string&)> openAddress;
    void WebLinkClick();

    platform::forms::TImage Image;
    platform::forms::TLabel DescriptionLbl;
    platform::forms::TLabel UpdateDescriptionLbl;
    platform::forms::TLabel OldVersionCaptionLbl;
    platform::forms::TLabel OldVersionLbl;
    platform::forms::TLabel NewVersionCaptionLbl;
    platform::forms::TLabel NewVersionLbl;
    platform::forms::TLabel WebLink;
    platform::forms::TButton UpdateBtn;
    platform::forms::TButton OkBtn;

private:
    std::string m_address;
};

// "<version> (Build <build>)" of the running program, the brand's numbers first.
std::string RunningVersionText(const std::string& versionText, const std::string& build);
// The new version as the prompt shows it: the entry's display text alone when the brand sets
// its own version or build number, else with the entry's build.
std::string NewVersionText(const Services::Update::TSoftwareComponentItem& entry);
// Whether an address may go to the browser (http or https).
bool IsWebAddress(const std::string& address);

// Shows the prompt; true when the user chose to update. On a display nobody sees the prompt
// is not shown and the answer is no.
bool ShowUpdatePrompt(const std::string& versionText, const std::string& build,
                      const Services::Update::TSoftwareComponentItem& entry);

}  // namespace App
