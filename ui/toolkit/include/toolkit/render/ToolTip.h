// The tool tip of a windowed control whose owner draws the tip itself: the owner first tells the
// rectangle it needs, then paints the tip. The text is taken when the tip asks for it. The
// component watches its parent's messages through a subclasser. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "gui/Bitmap.h"
#include "gui/Control.h"
#include "toolkit/viewbase/Subclasser.h"

namespace toolkit {

class TToolTip;

enum class TToolTipStyle : std::uint8_t { tsNormal, tsBalloon };
enum class TToolTipIcon : std::uint8_t { tiNone, tiInformation, tiWarning, tiError };

using TToolTipCustomDrawGetRectEvent = std::function<void(TToolTip&, gui::TCanvas&, gui::TRect&)>;
using TToolTipCustomDrawEvent = std::function<void(TToolTip&, gui::TCanvas&, const gui::TRect&)>;
using TToolTipNotificationEvent = std::function<void(TToolTip&, bool& handled)>;

class TToolTip {
public:
    TToolTip();
    TToolTip(const TToolTip&) = delete;
    TToolTip& operator=(const TToolTip&) = delete;
    virtual ~TToolTip();

    TMessageTarget* Parent() const { return m_parent; }
    void SetParent(TMessageTarget* parent);
    TToolTipStyle Style() const { return m_style; }
    void SetStyle(TToolTipStyle value);
    bool Active() const { return m_active; }
    void SetActive(bool value);
    bool AlwaysTip() const { return m_alwaysTip; }
    void SetAlwaysTip(bool value);
    const std::string& Text() const { return m_text; }
    void SetText(const std::string& value);
    const std::string& Title() const { return m_title; }
    void SetTitle(const std::string& value);
    TToolTipIcon TitleIcon() const { return m_titleIcon; }
    void SetTitleIcon(TToolTipIcon value);
    bool Tracking() const { return m_tracking; }
    void SetTracking(bool value);
    bool NoPrefix() const { return m_noPrefix; }
    void SetNoPrefix(bool value);
    std::int32_t MaxTipWidth() const { return m_maxTipWidth; }
    void SetMaxTipWidth(std::int32_t value) { m_maxTipWidth = value; }
    std::int32_t AutoPopDelay() const { return m_autoPopDelay; }
    std::int32_t InitialDelay() const { return m_initialDelay; }
    std::int32_t ReshowDelay() const { return m_reshowDelay; }
    void SetAutoPopDelay(std::int32_t ms) { m_autoPopDelay = ms; }
    void SetInitialDelay(std::int32_t ms) { m_initialDelay = ms; }
    void SetReshowDelay(std::int32_t ms) { m_reshowDelay = ms; }
    void SetAutomaticDelay(std::int32_t ms);
    // Custom drawing works with every tip window of this platform.
    static bool IsCustomDrawTipSupported() { return true; }

    // Asks the tip to show its current text again.
    void Update();
    // The tip window exists from first use until the parent goes.
    bool HandleAllocated() const { return m_windowCreated; }
    std::int32_t WindowRecreations() const { return m_recreations; }

    // Shows the tip at a point of the screen: the owner's rectangle (kept on the desktop) or
    // the text's, then the show notification. False when there is nothing to show.
    bool ShowAt(gui::TPoint screenPoint);
    void Pop();
    bool Visible() const { return m_visible; }
    const gui::TRect& TipRect() const { return m_tipRect; }
    // Paints the shown tip: the owner's drawing, or the plain text.
    void PaintTo(gui::TBitmap& bitmap);
    // A press on the shown tip (its point in the tip): on the link of a text with one
    // ("<a>...</a>"), the link click notification.
    void Click(gui::TPoint tipPoint);
    // The text as shown (the link's mark-up left out) and the link's rectangle in the tip
    // (empty: no link).
    std::string ShownText() const;
    const gui::TRect& LinkRect() const { return m_linkRect; }
    // The tip's window (null without a parent).
    gui::TTipWindow* TipWindow() const { return m_window.get(); }
    // The tip waits for its initial delay after the mouse came to rest on the parent; the
    // window timer calls ShowNow (tests call it themselves).
    bool ShowPending() const { return m_showPending; }
    void ShowNow();

    TToolTipCustomDrawGetRectEvent onCustomDrawGetRect;
    TToolTipCustomDrawEvent onCustomDraw;
    TToolTipNotificationEvent onLinkClick;
    TToolTipNotificationEvent onPop;
    TToolTipNotificationEvent onShow;

protected:
    virtual void DoCustomDrawGetRect(gui::TCanvas& canvas, gui::TRect& rect);
    virtual void DoCustomDraw(gui::TCanvas& canvas, const gui::TRect& rect);
    virtual const std::string& GetText() const { return m_text; }
    virtual bool DoLinkClick();
    virtual bool DoPop();
    virtual bool DoShow();

private:
    void RecreateWindow();
    void DestroyWindow();
    int ParentMessage(TMessage& message, int phase);
    void Paint(gui::TCanvas& canvas, const gui::TRect& all);
    // Where the parts of the tip go for a body (text or the owner's drawing) of that size: the
    // balloon's stem and rounded border, the title line with its icon, the body.
    struct TLayout {
        gui::TSize size;
        gui::TRect icon;
        gui::TRect title;
        gui::TRect body;
    };
    TLayout LayoutFor(gui::TCanvas& canvas, gui::TSize body) const;

    TMessageTarget* m_parent = nullptr;
    TToolTipStyle m_style = TToolTipStyle::tsNormal;
    bool m_active = true;
    bool m_alwaysTip = false;
    std::string m_text;
    std::string m_title;
    TToolTipIcon m_titleIcon = TToolTipIcon::tiNone;
    bool m_tracking = false;
    bool m_noPrefix = false;
    std::int32_t m_maxTipWidth = -1;
    std::int32_t m_autoPopDelay = -1;
    std::int32_t m_initialDelay = -1;
    std::int32_t m_reshowDelay = -1;
    bool m_windowCreated = false;
    std::int32_t m_recreations = 0;
    bool m_visible = false;
    gui::TRect m_tipRect;
    std::unique_ptr<TSubclasser> m_subclasser;
    std::unique_ptr<gui::TTipWindow> m_window;
    gui::TTimer m_showTimer;
    gui::TTimer m_popTimer;
    bool m_showPending = false;
    gui::TPoint m_restPoint;
    gui::TRect m_linkRect{0, 0, 0, 0};
};

}  // namespace toolkit
