// The band framework: a form that a band host shows as a band (a taskbar search band, a
// browser toolbar). The band answers the host's questions (its window, its size per view mode,
// its title), is shown, hidden and closed by it, adds its menu to the host's context menu,
// keeps its rebar band as wide as its toolbar, takes private messages through a tunnel and
// tells the host when the focus enters or leaves it.
// UI thread only: the host calls every method on the thread that created the band.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "integration/RebarTools.h"
#include "platform/Com.h"

namespace Integration {

using platform::E_FAIL;
using platform::E_NOTIMPL;
using platform::HRESULT;
using platform::S_FALSE;
using platform::S_OK;

// Fields of a band information request.
enum : std::uint32_t {
    DBIM_MINSIZE = 0x1,
    DBIM_MAXSIZE = 0x2,
    DBIM_INTEGRAL = 0x4,
    DBIM_ACTUAL = 0x8,
    DBIM_TITLE = 0x10,
    DBIM_MODEFLAGS = 0x20,
    DBIM_BKCOLOR = 0x40,
};
// View modes of a band.
enum : std::uint32_t { kViewHorizontal = 0, kViewVertical = 1, kViewFloating = 2 };

// Private messages of the bands.
constexpr std::uint32_t kRemoveBandMessage = 0x8064;
constexpr std::uint32_t kFocusFromPopupMessage = 0x8065;

struct TBandPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const TBandPoint&) const = default;
};

struct TDeskBandInfo {
    std::uint32_t dwMask = 0;
    TBandPoint ptMinSize;
    TBandPoint ptMaxSize;
    TBandPoint ptIntegral;
    TBandPoint ptActual;
    std::string wszTitle;
    std::uint32_t dwModeFlags = 0;
};

class TBaseExplorerBand;

// The host of a band.
class IBandSite {
public:
    virtual ~IBandSite() = default;
    // The site's window (the rebar); 0: none.
    virtual std::uintptr_t Window() = 0;
    // The class name of the parent of the site's window ("Shell_TrayWnd" in a taskbar).
    virtual std::string ParentClassName() = 0;
    // The focus sink; false when the host has none.
    virtual bool HasInputObjectSite() = 0;
    virtual void OnFocusChangeIS(TBaseExplorerBand& band, bool hasFocus) = 0;
    // The rebar the band sits in; nullptr: none.
    virtual IRebar* Rebar() = 0;
    // Removes a band of this site (a window of 0: the given band).
    virtual bool RemoveBand(std::uintptr_t bandWindow, TBaseExplorerBand& receiver) = 0;
};

// An item of the band's menu that the host's context menu receives.
struct TBandMenuItem {
    std::string caption;  // "-": a separator
    bool visible = true;
    bool enabled = true;
    bool checked = false;
    bool isDefault = false;
    std::function<void()> onClick;
};

// An entry the band put into the host's context menu.
struct TContextMenuEntry {
    std::uint32_t commandId = 0;
    std::string caption;
    bool separator = false;
    bool enabled = true;
    bool checked = false;
    bool isDefault = false;
};

// The form a band shows. A concrete form answers what it holds; the notifications are empty.
class TBaseExplorerBandFrm {
public:
    virtual ~TBaseExplorerBandFrm() = default;

    TBaseExplorerBand* Band = nullptr;
    std::vector<TBandMenuItem> BandPopupMenu;
    std::function<void(bool& allow)> OnBandContextMenu;
    std::function<void()> OnBandPopup;
    bool HostsToolbar = false;

    // What the form holds.
    virtual std::string Caption() const = 0;
    // Exactly one control, and it is a toolbar.
    virtual bool HasSingleToolbar() const = 0;
    virtual std::uintptr_t FormWindow() const = 0;
    virtual std::uintptr_t ToolbarWindow() const = 0;
    virtual std::int32_t FormWidth() const = 0;
    virtual std::vector<TRect> ToolbarButtonRects() const = 0;
    virtual std::int32_t ToolbarWidth() const = 0;
    virtual void SetToolbarWidth(std::int32_t width) = 0;
    // The band window: the toolbar with HostsToolbar, else the form.
    virtual void SetBandWindowEnabled(bool enabled) = 0;
    virtual void SetBandWindowVisible(bool visible) = 0;
    virtual bool ControlHasFocus() const = 0;

    virtual void BandReleased() {}
    virtual void BandHidden() {}
    virtual void BandShown() {}
    virtual void BandClosing() {}
    // Tells the host's focus sink; true when one was told.
    virtual bool NotifyFocusChange(bool gotFocus, bool byMouse);
    virtual std::int32_t GetMinWidth() { return 0; }
    // With a hosted toolbar that has buttons, its content width; else the form's width.
    virtual std::int32_t GetBandWidth();
    virtual bool IsTunnelCommand(std::uint16_t) { return false; }
    // A message delivered through the tunnel.
    virtual void TunnelMessage(std::uint32_t, std::uint32_t, std::intptr_t) {}
    virtual bool IsOutsideTaskbar();
    virtual void BandFormCreated() {}
};

class TBaseExplorerBand {
public:
    TBaseExplorerBand();
    virtual ~TBaseExplorerBand();
    TBaseExplorerBand(const TBaseExplorerBand&) = delete;
    TBaseExplorerBand& operator=(const TBaseExplorerBand&) = delete;

    HRESULT SetSite(IBandSite* site);
    HRESULT GetWindow(std::uintptr_t& window);
    HRESULT ShowDW(bool show);
    HRESULT CloseDW();
    HRESULT GetBandInfo(std::uint32_t bandId, std::uint32_t viewMode, TDeskBandInfo& info);
    HRESULT UIActivateIO(bool activate);
    HRESULT HasFocusIO();
    // The host's context menu: the visible items of the form's menu go in at indexMenu; the
    // result is the number of items of that menu.
    std::int32_t QueryContextMenu(std::vector<TContextMenuEntry>& menu, std::uint32_t indexMenu,
                                  std::uint32_t idCmdFirst);
    // verb: an item index; a verb given as a string is refused.
    HRESULT InvokeCommand(std::int32_t verb, bool verbIsString = false);
    // The site's message 0x8064: removes the band of that window (0: this one); false when
    // the site cannot.
    bool HandleRemoveBandMessage(std::uintptr_t bandWindow);
    // A command at the toolbar: one whose low word passes IsTunnelCommand delivers the message
    // of its high word to the form. True when it was tunnelled.
    bool ToolbarCommand(std::uint32_t wParam, std::intptr_t lParam);
    // The focus arrived in (or left) the band window.
    bool BandWindowFocus(bool gotFocus, bool byMouse);
    // The size timer: the rebar band's ideal width and style follow the toolbar.
    void UpdateRebarBand();
    // The form was resized: the hosted toolbar is cut to the band's room.
    void FitToolbarIntoBand();

    bool ShowTitle = true;
    bool AdjustBandWidth = true;
    std::int32_t HeaderWidth = 0;
    bool Closing = false;
    bool FocusFromPopup = false;
    bool PassNextContextMenu = false;

    TBaseExplorerBandFrm* Form() const { return m_form.get(); }
    IBandSite* Site() const { return m_site; }
    std::uintptr_t SiteWindow() const { return m_siteWindow; }

    virtual std::unique_ptr<TBaseExplorerBandFrm> CreateBandForm(std::uintptr_t parentWindow) = 0;
    virtual void ReleaseBandForm();
    virtual void ViewModeChanged(std::uint32_t) {}
    // 0: the taskbar band; anything else: a browser toolbar.
    virtual std::uint8_t BandKind() const = 0;
    virtual HRESULT HandleTabKey() { return S_FALSE; }
    virtual bool FocusReturned(std::uintptr_t) { return false; }

protected:
    // Frees the form (the concrete band's destructor calls it while its overrides still run).
    void DestroyForm();

private:
    void CreateBandWindow(std::uintptr_t parentWindow);

    IBandSite* m_site = nullptr;
    std::uintptr_t m_siteWindow = 0;
    std::unique_ptr<TBaseExplorerBandFrm> m_form;
};

}  // namespace Integration
