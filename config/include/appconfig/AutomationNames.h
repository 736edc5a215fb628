// Where the program's automation interface lives on the user's session bus: the well-known name
// (one per brand), the object and the interface. The program exports them; the integration
// library and a second start of the program call them.
// Thread-safe: constants, and a name made from the brand's settings.
#pragma once

#include <string>

namespace App {

// "org.talvoren.DesktopSearch", followed by "._<brand>" for a brand of its own (letters, digits
// and "_" only).
std::string AutomationBusName();
extern const char kAutomationObjectPath[];
extern const char kAutomationInterface[];

}  // namespace App
