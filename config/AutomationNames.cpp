#include "appconfig/AutomationNames.h"

#include "appconfig/Branding.h"

namespace App {

const char kAutomationObjectPath[] = "/org/talvoren/DesktopSearch";
const char kAutomationInterface[] = "org.talvoren.ITalvorenDesktopSearch";

std::string AutomationBusName() {
    std::string name = "org.talvoren.DesktopSearch";
    const std::string brand = GetBrandShortName();
    if (brand != kBrandShortName) {
        // A bus name element: letters, digits and "_" only, not starting with a digit.
        std::string element = "_";
        for (char c : brand) {
            const bool ok =
                (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            element += ok ? c : '_';
        }
        name += "." + element;
    }
    return name;
}

}  // namespace App
