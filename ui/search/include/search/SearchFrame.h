// The base of every category tab of the main window: how a frame is created, activated and
// deactivated, how a query text enters it, how it describes its tab, how shortcut keys reach it
// and how it asks for a search in another category. Class-level operations live on the frame's
// class object (TSearchFrameClass), which the main window and the category list call before any
// frame exists. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "gui/Bitmap.h"
#include "gui/Control.h"
#include "vcl/Object.h"

namespace search {

// A key of the main window's shortcut hook: the virtual key code and the modifier keys held.
struct TKeyMessage {
    std::uint16_t key = 0;
    gui::TShiftState shift = 0;
};

enum : std::uint16_t { kVkF5 = 0x74, kVkLetterC = 0x43, kVkLetterS = 0x53 };

class TSearchFrm;

// What the main window and the category list ask of a frame class.
class TSearchFrameClass {
public:
    virtual ~TSearchFrameClass() = default;
    // The frame class's name (stored in settings: "TFilesSearchFrm").
    virtual std::string ClassName() const = 0;
    virtual std::unique_ptr<TSearchFrm> Create(vcl::TObject* owner) const = 0;
    virtual void GetCategoryName(std::string& name) const = 0;
    virtual void GetTabCaption(std::string& caption) const = 0;
    virtual std::int32_t GetTabOrder() const = 0;
    virtual bool GetTabVisible() const = 0;
    virtual void SetTabVisible(bool value) const = 0;
    virtual bool IsStandardFrame() const { return true; }
    virtual void ResetTabVisible() const = 0;
    virtual bool SearchesIndex() const { return true; }
    virtual bool GetTabIcon(gui::TIcon& icon, std::int32_t width,
                            const std::string& customCategoryName, std::int32_t height) const = 0;
};

// A frame class whose tab option is a Boolean key of the user settings (ShowTabFiles...).
class TIndexTabFrameClass : public TSearchFrameClass {
public:
    explicit TIndexTabFrameClass(std::int32_t showTabKey) : m_showTabKey(showTabKey) {}
    bool GetTabVisible() const override;
    void SetTabVisible(bool value) const override;
    void ResetTabVisible() const override;

private:
    std::int32_t m_showTabKey;
};

class TSearchFrm : public vcl::TObject {
public:
    using TSearchInCategoryEvent = std::function<void(
        TSearchFrm* sender, const std::string& categoryName, const std::string& queryText)>;

    explicit TSearchFrm(vcl::TObject* owner) : m_owner(owner) {}
    vcl::TObject* Owner() const { return m_owner; }

    // True between Activate and Deactivate.
    bool Active() const { return m_active; }
    // Set by the main window while the frame is shown.
    TSearchInCategoryEvent OnSearchInCategory;
    // Raises OnSearchInCategory when a handler is set.
    void SearchInCategory(const std::string& categoryName, const std::string& queryText);

    virtual const TSearchFrameClass& FrameClass() const = 0;

    virtual void GetQueryText(std::string& text) = 0;
    // The native handle of the query control; null when there is none.
    virtual void* GetQueryControlHandle() = 0;
    virtual void GetStatusText(std::string& text) = 0;
    virtual bool RefreshResults() { return false; }
    virtual bool AcceptsQueryFromOtherTab() { return true; }
    virtual void InitializeFrame() {}
    virtual void FinalizeFrame() {}
    // Sets Active, re-applies the view and takes the previous frame's query when both frames
    // accept queries from other tabs and KeepKeywordsInTabs is on.
    virtual void Activate(TSearchFrm* previousFrame);
    virtual void Deactivate() { m_active = false; }
    virtual void SearchIfPending() {}
    virtual void TakeOverQuery() {}
    virtual void FocusQuery() = 0;
    virtual void ClearSearch() = 0;
    virtual void SetQueryText(const std::string& text) = 0;
    // A query handed over on a command line: its first token, with "%22" as a double quote.
    virtual void SetEncodedQueryText(const std::string& text);
    // Alt+S focuses the query; Ctrl+F5 refreshes the results.
    virtual void HandleShortcut(TKeyMessage& msg, bool& handled);
    virtual void UpdateView() {}
    virtual void ClearSearchHistory() = 0;

private:
    vcl::TObject* m_owner;
    bool m_active = false;
};

// The first token of a text read as a command line: leading blanks and control characters and
// leading pairs of double quotes skipped; the token ends at the first character of code 32 or
// less outside double quotes; quoted stretches belong to it without their quotes.
std::string FirstCommandLineToken(const std::string& text);
// The token of FirstCommandLineToken with every "%22" turned into a double quote.
std::string DecodeExternalQuery(const std::string& text);

}  // namespace search
