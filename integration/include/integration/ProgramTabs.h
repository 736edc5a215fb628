// What the integration library reads of the program's own settings: which search tabs the
// user shows and whether favorites come from the system browser (captioned "Favorites") or
// from another one ("Bookmarks").
// Thread-safe: every call reads the registry store afresh.
#pragma once

#include <cstdint>
#include <string>

namespace Integration {

// The visible-tab bits, one per category key.
enum : std::uint16_t {
    kTabWeb = 0x001,
    kTabMusic = 0x002,
    kTabPictures = 0x004,
    kTabVideos = 0x008,
    kTabEmails = 0x010,
    kTabContacts = 0x020,
    kTabFiles = 0x040,
    kTabFavorites = 0x080,
    kTabHistory = 0x100,
};

// The bits of the tabs the user shows (each "ShowTab..." value of the program's user key,
// true when missing); 0 when the key cannot be opened.
std::uint16_t GetVisibleTabs();
// The bit of the category key ("theweb", "music", ... compared exactly) in GetVisibleTabs.
bool IsTabVisible(const std::string& categoryKey);
// True when the program's user key has "IndexBrowser" 0 or none; false when the key cannot be
// opened.
bool IsFavoritesFromIE();

}  // namespace Integration
