#include "integration/BandHostRunner.h"

#include <memory>

#include "Zem/ErrorLog.h"
#include "appconfig/Branding.h"
#include "integration/BrowserToolbar.h"
#include "integration/DeskBand.h"
#include "platform/BandHost.h"

namespace Integration {
namespace {

// The host's site: the band's own window, which stands for a taskbar (the toolbar is then the
// band window) or a browser's toolbar area.
class THostSite : public IBandSite {
public:
    explicit THostSite(std::string parentClass) : m_parentClass(std::move(parentClass)) {}
    std::uintptr_t Window() override { return 1; }
    std::string ParentClassName() override { return m_parentClass; }
    bool HasInputObjectSite() override { return false; }
    void OnFocusChangeIS(TBaseExplorerBand&, bool) override {}
    IRebar* Rebar() override { return nullptr; }
    bool RemoveBand(std::uintptr_t, TBaseExplorerBand&) override { return false; }

private:
    std::string m_parentClass;
};

template <typename TBand, typename TView>
void RunHosted(TBand& band, TView& view, const char* parentClass) {
    THostSite site(parentClass);
    if (band.SetSite(&site) != S_OK) {
        Zem::LogError("Integration", "The band could not be made");
        return;
    }
    band.ShowDW(true);
    platform::band::ShowBandWindow(view);
    platform::band::RunBandEventLoop();
    band.CloseDW();
}

}  // namespace

bool RunBandOnHost(THostedBand which) {
    if (!platform::band::EnsureBandApplication()) {
        return false;
    }
    const std::string title = App::GetBrandingConfigLine(0, App::kProductName);
    TBandServices services = DefaultBandServices();
    if (which == THostedBand::BrowserToolbar) {
        std::unique_ptr<platform::band::IBrowserToolbarView> view =
            platform::band::CreateBrowserToolbarWindow(title);
        TToolbarBrowser browser;
        // The user's browser takes the address alone: it cannot be handed POST data.
        browser.navigate = [](const std::string& url, const std::string&, const std::string&) {
            OpenWebAddress(url);
        };
        TToolbarBand band(*view, services, browser);
        RunHosted(band, *view, "ReBarWindow32");
    } else {
        std::unique_ptr<platform::band::ISearchBandView> view =
            platform::band::CreateSearchBandWindow(title, std::string(), title + " Options");
        TDeskBand band(*view, services);
        RunHosted(band, *view, "Shell_TrayWnd");
    }
    return true;
}

}  // namespace Integration
