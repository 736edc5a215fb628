// The integration library's own pictures: the icons of the search categories, of the search
// and close buttons, the computer and the selected category, and the logos of the search box,
// the category popup and the browser toolbar, drawn for the library (integration/pictures) and
// registered as its resources ("ICON", "RC_DATA" and "BITMAP" of the names the bands load), so
// that a branding folder's file of the same name replaces one and the default edition shows
// them all. Thread-safe: registering happens once.
#pragma once

#include <string>

namespace Integration {

// Registers the pictures (once; later calls do nothing).
void RegisterOwnPictures();
// The library's own resource of that type and name (registered first), for the pictures that
// no brand replaces; empty when there is none.
std::string LoadOwnPicture(const char* type, const std::string& name);

}  // namespace Integration
