// Fake band host windows for the bands' tests: a search strip, a category popup and a browser
// toolbar that record what the bands do to them and let a test raise their events.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "integration/BandFramework.h"
#include "platform/BandHost.h"
#include "platform/HotKeys.h"

namespace Integration::testing {

namespace band = platform::band;

class FakeSearchBand : public band::ISearchBandView {
public:
    std::string Text() const override { return text; }
    void SetText(const std::string& value) override {
        text = value;
        caret = static_cast<std::int32_t>(text.size());
    }
    std::int32_t CaretPosition() const override { return caret; }
    void SetCaretPosition(std::int32_t position) override {
        caret = position;
        selection = false;
    }
    bool HasSelection() const override { return selection; }
    void SetLogoVisible(bool visible) override { logo = visible; }
    bool LogoVisible() const override { return logo; }
    void FocusSearchBox() override { focus = true; }
    bool SearchBoxHasFocus() const override { return focus; }
    void BringToFront() override { ++fronts; }
    band::TRect ScreenRect() const override { return rect; }
    band::TScreenInfo Screen() const override { return screen; }
    void SetSearchBoxWidth(std::int32_t width) override { boxWidth = width; }
    std::int32_t SearchBoxWidth() const override { return boxWidth; }
    std::int32_t StripWidth() const override { return stripWidth; }
    std::int32_t SearchButtonWidth() const override { return buttonWidth; }
    void SetPopupTimerRunning(bool running) override { timer = running; }
    bool PopupTimerRunning() const override { return timer; }
    void SetWindowProperty(const std::string& name, std::int32_t value) override {
        properties[name] = value;
    }
    void RemoveWindowProperty(const std::string& name) override { properties.erase(name); }
    std::int32_t WindowProperty(const std::string& name) const override {
        const auto found = properties.find(name);
        return found == properties.end() ? 0 : found->second;
    }

    // The user types text at the caret (each character as a key press, then a change).
    void Type(const std::string& typed);
    // A key down (with the shift bits), then its character when it has one and was not taken.
    void Key(std::uint32_t key, std::uint32_t shift = 0, char typed = 0);

    std::string text;
    std::int32_t caret = 0;
    bool selection = false;
    bool logo = true;
    bool focus = false;
    int fronts = 0;
    band::TRect rect{700, 740, 1039, 771};
    band::TScreenInfo screen{{0, 0, 1280, 800}, {0, 0, 1280, 800}, true};
    std::int32_t boxWidth = 137;
    std::int32_t stripWidth = 339;
    std::int32_t buttonWidth = 40;
    bool timer = false;
    std::map<std::string, std::int32_t> properties;
};

class FakePopup : public band::ICategoryPopupView {
public:
    void SetHeadings(const std::string&, const std::string&, std::int32_t, std::int32_t) override {}
    void SetCells(const std::vector<band::TPopupCell>& value, std::int32_t w,
                  std::int32_t h) override {
        cells = value;
        width = w;
        height = h;
        ++builds;
    }
    void SetSelected(std::int32_t cell, bool selected) override {
        if (cell >= 0 && static_cast<std::size_t>(cell) < cells.size()) {
            cells[static_cast<std::size_t>(cell)].selected = selected;
        }
    }
    void FocusCell(std::int32_t cell) override { focused = cell; }
    bool CellHasFocus() const override { return focused >= 0; }
    std::int32_t Left() const override { return x; }
    std::int32_t Width() const override { return width; }
    std::int32_t Height() const override { return height; }
    void Move(std::int32_t newX, std::int32_t newY) override {
        x = newX;
        y = newY;
    }
    bool Visible() const override { return visible; }
    void Show() override {
        visible = true;
        ++shows;
    }
    void RaiseWithoutActivating() override { ++raises; }
    // Every caption is 6 pixels a character in bold.
    std::int32_t BoldTextWidth(const std::string& text) const override {
        return 6 * static_cast<std::int32_t>(text.size());
    }
    std::int32_t PixelsPerInch() const override { return dpi; }

    std::vector<band::TPopupCell> cells;
    std::int32_t width = 258;
    std::int32_t height = 248;
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool visible = false;
    int shows = 0;
    int raises = 0;
    int builds = 0;
    std::int32_t focused = -1;
    std::int32_t dpi = 96;
};

class FakeBrowserToolbar : public band::IBrowserToolbarView {
public:
    std::string Text() const override { return text; }
    void SetText(const std::string& value) override { text = value; }
    void SetHistory(const std::vector<std::string>& items) override { history = items; }
    void SetWebMenu(const std::vector<band::TMenuEntry>& items) override { webMenu = items; }
    void SetDesktopMenu(const std::vector<band::TMenuEntry>& items) override {
        desktopMenu = items;
    }
    void SetDesktopButtonCaption(const std::string& caption) override { desktopCaption = caption; }
    void SetKeywordButtons(const std::vector<std::string>& words) override { keywords = words; }
    void SetKeywordTimerRunning(bool running) override { keywordTimer = running; }
    bool ShiftHeld() const override { return shift; }
    void BringToFront() override {}

    std::string text;
    std::vector<std::string> history;
    std::vector<band::TMenuEntry> webMenu;
    std::vector<band::TMenuEntry> desktopMenu;
    std::string desktopCaption;
    std::vector<std::string> keywords;
    bool keywordTimer = false;
    bool shift = false;
};

// A band site with a window and no rebar, in a taskbar or another host.
class FakeBandSite : public IBandSite {
public:
    explicit FakeBandSite(std::string parentClass) : m_parentClass(std::move(parentClass)) {}
    std::uintptr_t Window() override { return 3; }
    std::string ParentClassName() override { return m_parentClass; }
    bool HasInputObjectSite() override { return true; }
    void OnFocusChangeIS(TBaseExplorerBand&, bool) override {}
    IRebar* Rebar() override { return nullptr; }
    bool RemoveBand(std::uintptr_t, TBaseExplorerBand&) override { return false; }

private:
    std::string m_parentClass;
};

// Hot keys that are granted unless the key is taken by "another program".
class FakeHotKeys : public platform::IHotKeyEngine {
public:
    void Clear() override { keys.clear(); }
    bool Add(std::int32_t id, std::uint32_t modifiers, std::uint32_t virtualKey,
             std::function<void()> pressed) override {
        if (virtualKey == taken) {
            return false;
        }
        keys[id] = {modifiers, virtualKey, std::move(pressed)};
        return true;
    }
    std::string LastError() const override { return std::string(); }
    struct Key {
        std::uint32_t modifiers;
        std::uint32_t virtualKey;
        std::function<void()> pressed;
    };
    std::map<std::int32_t, Key> keys;
    std::uint32_t taken = 0;
};

}  // namespace Integration::testing
