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
#include "viewbase/Subclasser.h"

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

    TMessageTarget* Parent() const { return parent_; }
    void SetParent(TMessageTarget* parent);
    TToolTipStyle Style() const { return style_; }
    void SetStyle(TToolTipStyle value);
    bool Active() const { return active_; }
    void SetActive(bool value);
    bool AlwaysTip() const { return alwaysTip_; }
    void SetAlwaysTip(bool value);
    const std::string& Text() const { return text_; }
    void SetText(const std::string& value);
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& value);
    TToolTipIcon TitleIcon() const { return titleIcon_; }
    void SetTitleIcon(TToolTipIcon value);
    bool Tracking() const { return tracking_; }
    void SetTracking(bool value);
    bool NoPrefix() const { return noPrefix_; }
    void SetNoPrefix(bool value);
    std::int32_t MaxTipWidth() const { return maxTipWidth_; }
    void SetMaxTipWidth(std::int32_t value) { maxTipWidth_ = value; }
    std::int32_t AutoPopDelay() const { return autoPopDelay_; }
    std::int32_t InitialDelay() const { return initialDelay_; }
    std::int32_t ReshowDelay() const { return reshowDelay_; }
    void SetAutoPopDelay(std::int32_t ms) { autoPopDelay_ = ms; }
    void SetInitialDelay(std::int32_t ms) { initialDelay_ = ms; }
    void SetReshowDelay(std::int32_t ms) { reshowDelay_ = ms; }
    void SetAutomaticDelay(std::int32_t ms);
    // Custom drawing works with every tip window of this platform.
    static bool IsCustomDrawTipSupported() { return true; }

    // Asks the tip to show its current text again.
    void Update();
    // The tip window exists from first use until the parent goes.
    bool HandleAllocated() const { return windowCreated_; }
    std::int32_t WindowRecreations() const { return recreations_; }

    // Shows the tip at a point of the screen: the owner's rectangle (kept on the desktop) or
    // the text's, then the show notification. False when there is nothing to show.
    bool ShowAt(gui::TPoint screenPoint);
    void Pop();
    bool Visible() const { return visible_; }
    const gui::TRect& TipRect() const { return tipRect_; }
    // Paints the shown tip: the owner's drawing, or the plain text.
    void PaintTo(gui::TBitmap& bitmap);
    // A press on the shown tip (its point in the tip): on the link of a text with one
    // ("<a>...</a>"), the link click notification.
    void Click(gui::TPoint tipPoint);
    // The text as shown (the link's mark-up left out) and the link's rectangle in the tip
    // (empty: no link).
    std::string ShownText() const;
    const gui::TRect& LinkRect() const { return linkRect_; }
    // The tip's window (null without a parent).
    gui::TTipWindow* TipWindow() const { return window_.get(); }
    // The tip waits for its initial delay after the mouse came to rest on the parent; the
    // window timer calls ShowNow (tests call it themselves).
    bool ShowPending() const { return showPending_; }
    void ShowNow();

    TToolTipCustomDrawGetRectEvent onCustomDrawGetRect;
    TToolTipCustomDrawEvent onCustomDraw;
    TToolTipNotificationEvent onLinkClick;
    TToolTipNotificationEvent onPop;
    TToolTipNotificationEvent onShow;

protected:
    virtual void DoCustomDrawGetRect(gui::TCanvas& canvas, gui::TRect& rect);
    virtual void DoCustomDraw(gui::TCanvas& canvas, const gui::TRect& rect);
    virtual const std::string& GetText() const { return text_; }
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

    TMessageTarget* parent_ = nullptr;
    TToolTipStyle style_ = TToolTipStyle::tsNormal;
    bool active_ = true;
    bool alwaysTip_ = false;
    std::string text_;
    std::string title_;
    TToolTipIcon titleIcon_ = TToolTipIcon::tiNone;
    bool tracking_ = false;
    bool noPrefix_ = false;
    std::int32_t maxTipWidth_ = -1;
    std::int32_t autoPopDelay_ = -1;
    std::int32_t initialDelay_ = -1;
    std::int32_t reshowDelay_ = -1;
    bool windowCreated_ = false;
    std::int32_t recreations_ = 0;
    bool visible_ = false;
    gui::TRect tipRect_;
    std::unique_ptr<TSubclasser> subclasser_;
    std::unique_ptr<gui::TTipWindow> window_;
    gui::TTimer showTimer_;
    gui::TTimer popTimer_;
    bool showPending_ = false;
    gui::TPoint restPoint_;
    gui::TRect linkRect_{0, 0, 0, 0};
};

}  // namespace toolkit
