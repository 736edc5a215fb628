#include "integration/BandHostRunner.h"

#include <memory>

#include "Zem/ErrorLog.h"
#include "appconfig/Branding.h"
#include "appconfig/ToolbarNotices.h"
#include "integration/BrowserToolbar.h"
#include "integration/DeskBand.h"
#include "integration/OwnPictures.h"
#include "platform/BandHost.h"

namespace Integration {
namespace {

constexpr char kSearchBandObjectPath[] = "/org/talvoren/DesktopSearch/SearchBand";
constexpr char kSearchBandInterface[] = "org.talvoren.DesktopSearch.SearchBand";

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
void RunHosted(TBand& band, TView& view, const char* parentClass, THostedBand which) {
    THostSite site(parentClass);
    if (band.SetSite(&site) != S_OK) {
        Zem::LogError("Integration", "The band could not be made");
        return;
    }
    band.ShowDW(true);
    platform::band::ShowBandWindow(view);
    // The program's notices reach the band while it shows; the search band's name tells the
    // program that it is shown.
    const TBandNoticeListener listener(band, which);
    platform::band::RunBandEventLoop();
    band.CloseDW();
}

}  // namespace

TBandNoticeListener::TBandNoticeListener(TBaseExplorerBand& band, THostedBand which) {
    namespace bus = platform::bus;
    const std::int32_t target =
        which == THostedBand::SearchBand ? App::kNoticeTaskband : App::kNoticeBrowserToolbars;
    m_watch = App::WatchToolbarNotices([&band, which, target](std::int32_t code, std::int32_t to) {
        if (to != target) {
            return;
        }
        if (code == App::kNoticeCloseBand) {
            if (which == THostedBand::SearchBand) {
                platform::band::QuitBandEventLoop();
            }
            return;
        }
        // The form takes the codes of its own command id, as a toolbar's command.
        band.ToolbarCommand(
            (static_cast<std::uint32_t>(code) << 16) | static_cast<std::uint32_t>(to), 0);
    });
    if (which == THostedBand::SearchBand) {
        bus::TClaim outcome = bus::TClaim::kNoBus;
        m_name = bus::TBusService::Claim(
            App::SearchBandBusName(), kSearchBandObjectPath,
            bus::TInterface{kSearchBandInterface, {}, {}, {}},
            [](const std::string&, const std::vector<bus::TValue>&) { return bus::TReply{}; },
            outcome);
    }
}

TBandNoticeListener::~TBandNoticeListener() = default;

bool RunBandOnHost(THostedBand which) {
    if (!platform::band::EnsureBandApplication()) {
        return false;
    }
    const std::string title = App::GetBrandingConfigLine(0, App::kProductName);
    TBandServices services = DefaultBandServices();
    if (which == THostedBand::BrowserToolbar) {
        std::unique_ptr<platform::band::IBrowserToolbarView> view =
            platform::band::CreateBrowserToolbarWindow(
                title, LoadBandPicture("TOOLBARLOGO"),
                LoadOwnPicture("RC_DATA", "MYCOMPUTER_ICON"));
        TToolbarBrowser browser;
        // The user's browser takes the address alone: it cannot be handed POST data.
        browser.navigate = [](const std::string& url, const std::string&, const std::string&) {
            OpenWebAddress(url);
        };
        TToolbarBand band(*view, services, browser);
        RunHosted(band, *view, "ReBarWindow32", which);
    } else {
        std::unique_ptr<platform::band::ISearchBandView> view =
            platform::band::CreateSearchBandWindow(
                title, LoadBandPicture("DESKBAND_EDIT_LOGO"), title + " Options",
                LoadBrandedBytes("SEARCHBUTTONDESKBAR", ".ico", "ICON"));
        TDeskBand band(*view, services);
        RunHosted(band, *view, "Shell_TrayWnd", which);
    }
    return true;
}

}  // namespace Integration
