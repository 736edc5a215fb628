// A combo box that the toolkit draws itself: an optional image, the text (an inner edit box, or
// drawn by the face in list style) and a drop-down button; the button, F4 or Alt+Down drop a
// second control down under it (the built-in list, or one that the owner or a descendant
// supplies). Entries are held in a list or, in virtual mode, only counted and fetched through an
// event; arrows, pages and the wheel move the selection, typed letters feed a type-ahead search
// that descendants implement. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/Control.h"
#include "platform/EditBox.h"
#include "toolkit/controls/DropDownListBox.h"
#include "toolkit/graphics/BitmapTools.h"
#include "toolkit/graphics/Ellipsis.h"

namespace toolkit {

class TCustomFlatComboBox;

// A control that a combo drops down instead of its built-in list: a window of its own above the
// others that takes the combo's keys while it is shown.
class TDropDownPart {
public:
    virtual ~TDropDownPart() = default;
    virtual gui::TPopupWindow& Popup() = 0;
    virtual std::int32_t DropDownHeight() = 0;
    virtual std::int32_t DropDownWidth() = 0;
    // Moves to a point of the screen (its size and order kept) and shows without activation.
    virtual void ShowAt(std::int32_t screenLeft, std::int32_t screenTop) = 0;
    virtual void Hide() = 0;
    virtual void KeyDown(std::uint16_t& key, gui::TShiftState shift) = 0;
    virtual void KeyPress(char32_t& key) = 0;
};

// The combo's entries; in virtual mode only a count, the texts fetched through the combo.
class TFlatComboBoxStrings : public TListEntries {
public:
    explicit TFlatComboBoxStrings(TCustomFlatComboBox& combo) : m_combo(combo) {}
    std::int32_t Count() const override;
    std::string Get(std::int32_t index) const override;
    void Put(std::int32_t index, const std::string& text);
    std::int32_t Add(const std::string& text);
    void Insert(std::int32_t index, const std::string& text);
    void Delete(std::int32_t index);
    void Clear();
    void SetVirtualCount(std::int32_t count);
    void Assign(const TListEntries& source);
    // The entry equal to the text, ignoring case; -1 for none.
    std::int32_t IndexOf(const std::string& text) const;

private:
    TCustomFlatComboBox& m_combo;
    std::vector<std::string> m_strings;
    std::int32_t m_virtualCount = 0;
};

class TCustomFlatComboBox : public gui::TControlHandler {
public:
    static constexpr std::int32_t kTypeAheadInterval = 2000;

    TCustomFlatComboBox();
    TCustomFlatComboBox(const TCustomFlatComboBox&) = delete;
    TCustomFlatComboBox& operator=(const TCustomFlatComboBox&) = delete;
    ~TCustomFlatComboBox() override;

    virtual void DropDown(bool track);
    virtual void CloseUp(bool accept);
    virtual void Change();
    virtual void MoveSelection(std::int32_t delta);
    virtual void SelectEdge(bool first);
    // The control dropped down; null: the built-in list.
    virtual TDropDownPart* GetDropDownControl();
    virtual std::int32_t GetItemImageIndex(std::int32_t index);
    virtual bool SelectByChar(char32_t) { return false; }
    virtual bool SelectByPrefix(const std::string&) { return false; }

    std::string Text() const;
    void SetText(const std::string& text);
    TFlatComboBoxStrings& Items() { return m_items; }
    std::int32_t ItemIndex() const { return m_itemIndex; }
    void SetItemIndex(std::int32_t index);
    bool DroppedDown() const { return m_droppedDown; }
    void SetDroppedDown(bool dropped);
    bool ListVisible() const { return m_listVisible; }
    bool ListStyle() const { return m_edit == nullptr; }
    void SetListStyle(bool listStyle);
    bool Flat() const { return m_flat; }
    void SetFlat(bool flat);
    bool VirtualItems() const { return m_virtualItems; }
    void SetVirtualItems(bool virtualItems);
    TEllipsis Ellipsis() const { return m_ellipsis; }
    void SetEllipsis(TEllipsis ellipsis);
    std::int32_t DropDownCount() const { return m_dropDownCount; }
    void SetDropDownCount(std::int32_t count) { m_dropDownCount = count; }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool Hot() const { return m_hot; }
    bool ButtonPressed() const { return m_buttonPressed; }
    bool TextTyped() const { return m_textTyped; }
    bool revertTypedText = false;
    TMaskedImageList& MaskedImages() { return m_maskedImages; }
    TDropDownListBox& BuiltInList() { return m_list; }
    // The type-ahead search typed so far.
    const std::string& TypedPrefix() const { return m_prefix; }
    bool TypeAheadTimerRunning() const { return m_timer.Enabled(); }
    void ClearSearch();

    void SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
    std::int32_t Width() const { return m_width; }
    std::int32_t Height() const { return m_height; }
    bool Focused() const;
    void SetFocus();
    gui::TWinControl& Control() { return m_control; }
    platform::EditBox* Edit() { return m_edit.get(); }
    // The button's part of the client area (the whole control in list style).
    gui::TRect ButtonArea() const;

    std::function<void(TCustomFlatComboBox&, std::int32_t index, std::string& text)>
        onFetchItemText;
    std::function<void(TCustomFlatComboBox&, std::int32_t index, std::int32_t& imageIndex)>
        onFetchItemImage;
    std::function<void(TCustomFlatComboBox&, TDropDownPart*& control)> onFetchDropDownControl;
    std::function<void(TCustomFlatComboBox&)> onChange;
    std::function<void(TCustomFlatComboBox&, char32_t& key)> onKeyPress;
    std::function<void(TCustomFlatComboBox&)> onEnter;
    std::function<void(TCustomFlatComboBox&)> onExit;

    // The window system's input.
    void Paint(gui::TCanvas& canvas, const gui::TRect& update) override;
    void MouseMove(gui::TShiftState shift, std::int32_t x, std::int32_t y) override;
    void MouseDown(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                   std::int32_t y) override;
    void MouseUp(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                 std::int32_t y) override;
    void DblClick(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                  std::int32_t y) override;
    void MouseLeave() override;
    void MouseWheel(std::int32_t delta, gui::TShiftState shift) override;
    void KeyDown(std::uint16_t& key, gui::TShiftState shift) override;
    void KeyPress(char32_t& key) override;
    void Resized() override;
    void FocusChanged(bool focused) override;
    void DoEnter();
    void DoExit();

    // For tests: one tick of the type-ahead timer.
    void TypeAheadTickForTesting() { ClearSearch(); }

protected:
    // The page step of Page Up and Page Down.
    std::int32_t PageStep() const;

private:
    friend class TFlatComboBoxStrings;
    // An entry came or went before the selected one: the same entry stays selected.
    void ShiftItemIndex(std::int32_t delta);
    void ToggleDropDown();
    void ListMouseUp(TDropDownListBox& list, std::int32_t x, std::int32_t y);
    void EditKeyPress(char32_t& key);
    void EditExit();
    void LayoutEdit();
    void PaintFlat(gui::TCanvas& canvas);
    void PaintClassic(gui::TCanvas& canvas);
    void PaintContent(gui::TCanvas& canvas, const gui::TRect& content, const gui::TRect& textRect);
    gui::TPoint ToList(std::int32_t x, std::int32_t y);

    TFlatComboBoxStrings m_items{*this};
    std::int32_t m_itemIndex = -1;
    std::int32_t m_dropDownCount = 7;
    std::string m_text;
    bool m_buttonPressed = false;
    bool m_hot = false;
    bool m_textTyped = false;
    bool m_listVisible = false;
    bool m_droppedDown = false;
    bool m_flat = true;
    bool m_virtualItems = false;
    bool m_enabled = true;
    bool m_openedByDoubleClick = false;
    // The mouse came from the combo's button into the built-in list: the combo's moves and
    // release are the list's until the button is let go.
    bool m_forwarding = false;
    bool m_capturing = false;
    TEllipsis m_ellipsis = TEllipsis::elEnd;
    std::string m_prefix;
    char32_t m_repeatLetter = 0;
    bool m_guard = false;
    // The character of a key whose key-down closed the drop-down: it is not typed.
    char32_t m_consumedChar = 0;
    std::int32_t m_width = 165;
    std::int32_t m_height = 21;
    TDropDownPart* m_active = nullptr;
    bool m_builtInActive = false;
    TMaskedImageList m_maskedImages;
    TDropDownListBox m_list;
    gui::TWinControl m_control;
    std::unique_ptr<platform::EditBox> m_edit;
    gui::TTimer m_timer;
};

}  // namespace toolkit
