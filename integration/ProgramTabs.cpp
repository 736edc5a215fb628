#include "integration/ProgramTabs.h"

#include "Zem/ZemRegistry.h"
#include "appconfig/Branding.h"
#include "platform/RegistryStore.h"
#include "vcl/Exception.h"

namespace Integration {

namespace {

namespace reg = platform::registry;

struct TTabBit {
    std::uint16_t bit;
    const char* valueName;
    const char* key;
};

constexpr TTabBit kTabBits[] = {
    {kTabWeb, "ShowTabWeb", "theweb"},
    {kTabMusic, "ShowTabMusic", "music"},
    {kTabPictures, "ShowTabPictures", "pictures"},
    {kTabVideos, "ShowTabVideos", "videos"},
    {kTabEmails, "ShowTabEmails", "emails"},
    {kTabContacts, "ShowTabContacts", "contacts"},
    {kTabFiles, "ShowTabFiles", "files"},
    {kTabFavorites, "ShowTabFavorites", "favorites"},
    {kTabHistory, "ShowTabHistory", "history"},
};

}  // namespace

std::uint16_t GetVisibleTabs() {
    try {
        Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_READ);
        if (!registry.TryOpenKey(App::GetBaseRegistryKey())) {
            return 0;
        }
        std::uint16_t tabs = 0;
        for (const TTabBit& tab : kTabBits) {
            if (registry.ReadBoolSafe(tab.valueName, true)) {
                tabs |= tab.bit;
            }
        }
        return tabs;
    } catch (const vcl::Exception&) {
        return 0;
    }
}

bool IsTabVisible(const std::string& categoryKey) {
    for (const TTabBit& tab : kTabBits) {
        if (categoryKey == tab.key) {
            return (GetVisibleTabs() & tab.bit) != 0;
        }
    }
    return false;
}

bool IsFavoritesFromIE() {
    try {
        Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_READ);
        if (!registry.TryOpenKey(App::GetBaseRegistryKey())) {
            return false;
        }
        std::int32_t browser = 0;
        return !registry.TryReadInteger("IndexBrowser", browser) || browser == 0;
    } catch (const vcl::Exception&) {
        return false;
    }
}

}  // namespace Integration
