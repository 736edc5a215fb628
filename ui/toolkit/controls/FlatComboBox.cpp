/*
 * Implements a self-drawn combo box, in a flat or a classic look, with an edit field or as a plain
 * list. The entries are stored strings or virtual ones fetched by callback, and m_itemIndex names
 * the selected one. DropDown opens either the built-in list or a part supplied by the owner, and
 * CloseUp ends it, taking over the list's entry if accepted. While the built-in list is open, a
 * drag that starts on the button is handed on to it in list coordinates. Typed characters select
 * entries through a search prefix that a timer clears. SetItemIndex raises no event, so the
 * user-driven paths call Change themselves.
 */
#include "toolkit/controls/FlatComboBox.h"

#include <algorithm>
#include <climits>

#include "gui/Bitmap.h"
#include "gui/Colors.h"
#include "gui/Screen.h"
#include "platform/Utf16.h"
#include "toolkit/viewbase/Drawing.h"

namespace toolkit {
namespace {

constexpr std::int32_t kScrollBarWidth = 17;  // the system's vertical scroll bar
constexpr std::int32_t kEdge = 2;

// Changes A to Z only. The bytes of multi-byte UTF-8 characters are all above that range and pass
// through unharmed.
std::string LowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

void AppendUtf8(std::string& out, char32_t c) {
    std::u16string units;
    if (c >= 0x10000) {
        // Characters beyond 16 bits need a surrogate pair: U+1F600 leaves 0xF600, which splits
        // into 0xD83D and 0xDE00.
        const char32_t v = c - 0x10000;
        units += static_cast<char16_t>(0xD800 + (v >> 10));
        units += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
    } else {
        units += static_cast<char16_t>(c);
    }
    out += platform::Utf16ToUtf8(units);
}

// Drops the last UTF-8 character.
void DropLast(std::string& text) {
    while (!text.empty()) {
        const unsigned char c = static_cast<unsigned char>(text.back());
        text.pop_back();
        // Bytes of the form 10xxxxxx continue a character, so popping goes on until its first byte
        // is gone: for C3 A9 both bytes go.
        if ((c & 0xC0) != 0x80) {
            break;
        }
    }
}

char32_t LowerChar(char32_t c) {
    return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c;
}

// A one-pixel 3-D frame inside the rectangle: top and left in one colour, bottom and right in
// the other.
void DrawEdgeFrame(gui::TCanvas& canvas, const gui::TRect& r, gui::TColor topLeft,
                   gui::TColor bottomRight) {
    canvas.pen.color = topLeft;
    canvas.MoveTo(r.left, r.bottom - 1);
    canvas.LineTo(r.left, r.top);
    canvas.LineTo(r.right - 1, r.top);
    // The path goes on from the top right corner. Callers swap the two colours to turn a raised
    // edge into a sunken one.
    canvas.pen.color = bottomRight;
    canvas.LineTo(r.right - 1, r.bottom - 1);
    canvas.LineTo(r.left, r.bottom - 1);
}

// The drop-down arrow in the middle of the button.
void DrawButtonArrow(gui::TCanvas& canvas, const gui::TRect& button, bool enabled) {
    canvas.brush.color = enabled ? gui::clBtnText : gui::clGrayText;
    canvas.pen.color = canvas.brush.color;
    DrawArrow(&canvas, TArrowDirection::adDown,
              gui::TPoint{button.left + button.Width() / 2 - 2, button.top + button.Height() / 2},
              2);
}

}  // namespace

// ---- TFlatComboBoxStrings ----

std::int32_t TFlatComboBoxStrings::Count() const {
    return m_combo.VirtualItems() ? m_virtualCount : static_cast<std::int32_t>(m_strings.size());
}

// An index out of range gives an empty string in both modes, and the fetch callback is not called
// for it.
std::string TFlatComboBoxStrings::Get(std::int32_t index) const {
    if (m_combo.VirtualItems()) {
        std::string text;
        if (m_combo.onFetchItemText && index >= 0 && index < m_virtualCount) {
            m_combo.onFetchItemText(m_combo, index, text);
        }
        return text;
    }
    return index >= 0 && index < Count() ? m_strings[static_cast<std::size_t>(index)]
                                         : std::string();
}

// Ignored for virtual entries and bad indices. The text the combo shows is not updated, even if
// the selected entry changes.
void TFlatComboBoxStrings::Put(std::int32_t index, const std::string& text) {
    if (!m_combo.VirtualItems() && index >= 0 && index < Count()) {
        m_strings[static_cast<std::size_t>(index)] = text;
    }
}

std::int32_t TFlatComboBoxStrings::Add(const std::string& text) {
    const std::int32_t index = Count();
    Insert(index, text);
    return index;
}

void TFlatComboBoxStrings::Insert(std::int32_t index, const std::string& text) {
    if (m_combo.VirtualItems()) {
        return;
    }
    // Clamped to the valid positions, with Count() meaning the end.
    index = std::clamp(index, 0, Count());
    m_strings.insert(m_strings.begin() + index, text);
    // The selection stays on the same entry.
    if (m_combo.ItemIndex() >= 0 && index <= m_combo.ItemIndex()) {
        m_combo.ShiftItemIndex(1);
    }
}

void TFlatComboBoxStrings::Delete(std::int32_t index) {
    if (m_combo.VirtualItems() || index < 0 || index >= Count()) {
        return;
    }
    // Erased before the selection is adjusted, so SetItemIndex already sees the new count.
    // Deleting the selected entry also empties the text; deleting an earlier one merely lowers the
    // index.
    m_strings.erase(m_strings.begin() + index);
    if (index == m_combo.ItemIndex()) {
        m_combo.SetItemIndex(-1);
    } else if (index < m_combo.ItemIndex()) {
        m_combo.ShiftItemIndex(-1);
    }
}

void TFlatComboBoxStrings::Clear() {
    m_strings.clear();
    m_combo.SetItemIndex(-1);
}

// Has an effect only in virtual mode; a negative count becomes 0.
void TFlatComboBoxStrings::SetVirtualCount(std::int32_t count) {
    if (m_combo.VirtualItems()) {
        m_virtualCount = std::max(0, count);
    }
}

void TFlatComboBoxStrings::Assign(const TListEntries& source) {
    m_strings.clear();
    for (std::int32_t i = 0; i < source.Count(); ++i) {
        m_strings.push_back(source.Get(i));
    }
    const auto* other = dynamic_cast<const TFlatComboBoxStrings*>(&source);
    // A virtual source also passes on its count, which SetVirtualCount accepts only if this combo
    // is virtual as well.
    if (other != nullptr && other->m_combo.VirtualItems()) {
        SetVirtualCount(other->Count());
    }
}

// Returns the first match, ignoring the case of ASCII letters, or -1. With virtual entries each
// comparison calls the fetch callback.
std::int32_t TFlatComboBoxStrings::IndexOf(const std::string& text) const {
    const std::string wanted = LowerAscii(text);
    for (std::int32_t i = 0; i < Count(); ++i) {
        if (LowerAscii(Get(i)) == wanted) {
            return i;
        }
    }
    return -1;
}

// ---- TCustomFlatComboBox ----

TCustomFlatComboBox::TCustomFlatComboBox() : m_control(this) {
    m_timer.SetInterval(kTypeAheadInterval);
    m_timer.onTimer = [this] { ClearSearch(); };
    m_list.onMouseUp = [this](TDropDownListBox& list, gui::TMouseButton button, gui::TShiftState,
                              std::int32_t x, std::int32_t y) {
        if (button == gui::TMouseButton::mbLeft) {
            ListMouseUp(list, x, y);
        }
    };
    m_list.onFetchItemImage = [this](TDropDownListBox&, std::int32_t index, std::int32_t& image) {
        image = GetItemImageIndex(index);
    };
    m_list.Popup().SetOwner(m_control.NativeWidget());
    m_list.Popup().onCancel = [this] { CloseUp(false); };
    // Creates the edit field; the combo starts in edit style.
    SetListStyle(false);
    m_control.SetBounds(0, 0, m_width, m_height);
}

TCustomFlatComboBox::~TCustomFlatComboBox() {
    m_timer.SetEnabled(false);
    m_list.Popup().onCancel = nullptr;
    // The edit is a child of m_control's widget, so it goes while its parent still exists.
    m_edit.reset();
}

// Moves the number alone, without touching text or search, for when the same entry has changed
// position.
void TCustomFlatComboBox::ShiftItemIndex(std::int32_t delta) {
    m_itemIndex += delta;
}

// With an edit field its content is the valid text; m_text is used without one.
std::string TCustomFlatComboBox::Text() const {
    return m_edit != nullptr ? m_edit->Text() : m_text;
}

// Leaves the item index as it is, so the text may differ from the selected entry.
void TCustomFlatComboBox::SetText(const std::string& text) {
    m_text = text;
    if (m_edit != nullptr) {
        m_edit->SetText(text);
    } else {
        m_control.Invalidate();
    }
}

// Clamps to -1 up to the last entry, where -1 means no selection and an empty text.
void TCustomFlatComboBox::SetItemIndex(std::int32_t index) {
    index = std::clamp(index, -1, m_items.Count() - 1);
    const std::string text = index >= 0 ? m_items.Get(index) : std::string();
    // Comparing the text too means that choosing the same entry again still replaces whatever was
    // typed over it.
    if (index == m_itemIndex && Text() == text) {
        return;
    }
    m_itemIndex = index;
    SetText(text);
    ClearSearch();
    m_control.Invalidate();
    if (m_edit != nullptr) {
        m_edit->SelectAll();
    }
}

void TCustomFlatComboBox::SetDroppedDown(bool dropped) {
    if (dropped == m_droppedDown) {
        return;
    }
    m_droppedDown = dropped;
    if (dropped) {
        DropDown(true);
        // A drop-down that did not open (a descendant may refuse) leaves the combo closed.
        m_droppedDown = m_listVisible;
    } else {
        CloseUp(false);
    }
}

void TCustomFlatComboBox::SetListStyle(bool listStyle) {
    // A request for the edit style is skipped only if the edit exists, which lets the
    // constructor's call create the first one.
    if (listStyle == ListStyle() && (listStyle || m_edit != nullptr)) {
        return;
    }
    if (listStyle) {
        m_edit.reset();
    } else {
        m_edit = std::make_unique<platform::EditBox>();
        m_edit->SetParent(m_control.NativeWidget());
        m_edit->onKeyPress = [this](char32_t& key) { EditKeyPress(key); };
        m_edit->onExit = [this] { EditExit(); };
        // The new edit starts with the text held so far, because from now on Text() reads from it.
        m_edit->SetText(m_text);
        LayoutEdit();
    }
    m_control.Invalidate();
}

void TCustomFlatComboBox::SetFlat(bool flat) {
    m_flat = flat;
    LayoutEdit();
    m_control.Invalidate();
}

void TCustomFlatComboBox::SetVirtualItems(bool virtualItems) {
    m_virtualItems = virtualItems;
    m_control.Invalidate();
}

void TCustomFlatComboBox::SetEllipsis(TEllipsis ellipsis) {
    m_ellipsis = ellipsis;
    m_control.Invalidate();
}

void TCustomFlatComboBox::SetEnabled(bool enabled) {
    m_enabled = enabled;
    if (m_edit != nullptr) {
        m_edit->SetEnabled(enabled);
    }
    m_control.Invalidate();
}

void TCustomFlatComboBox::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width,
                                    std::int32_t height) {
    m_width = width;
    m_height = height;
    m_control.SetBounds(left, top, width, height);
    LayoutEdit();
}

// Takes the size from the control instead of imposing one, for changes that did not come through
// SetBounds.
void TCustomFlatComboBox::Resized() {
    m_width = m_control.ClientWidth();
    m_height = m_control.ClientHeight();
    LayoutEdit();
}

bool TCustomFlatComboBox::Focused() const {
    return m_control.Focused();
}

void TCustomFlatComboBox::SetFocus() {
    m_control.SetFocus();
}

// Centres the edit vertically and keeps it clear of the image column and the button. A classic
// combo 120 wide without images gives 120 - 17 - 4 - 1 = 98 pixels.
void TCustomFlatComboBox::LayoutEdit() {
    if (m_edit == nullptr) {
        return;
    }
    std::int32_t left = m_flat ? 3 : 1;
    if (m_maskedImages.Count() > 0) {
        left += m_maskedImages.width + 4;
    }
    gui::TBitmap measure(1, 1);
    const std::int32_t h = measure.Canvas().TextHeight("Xy");
    const std::int32_t top =
        m_flat ? m_height / 2 - h / 2 - 1 : (m_height - 2 * kEdge) / 2 - h / 2 - 1;
    m_edit->SetBounds(left, top, std::max(0, m_width - kScrollBarWidth - 2 * kEdge - left), h);
}

// Without an edit the whole combo acts as the button. Otherwise it is the strip at the right: at
// width 120 it runs from 100 to 118, just where PaintClassic draws it.
gui::TRect TCustomFlatComboBox::ButtonArea() const {
    if (m_edit == nullptr) {
        return gui::TRect{0, 0, m_width, m_height};
    }
    return gui::TRect{m_width - 2 - kScrollBarWidth - 1, 2, m_width - 2, m_height - 2};
}

void TCustomFlatComboBox::Change() {
    if (onChange) {
        onChange(*this);
    }
}

std::int32_t TCustomFlatComboBox::PageStep() const {
    // The rows the built-in list last had room for; a combo that never showed it pages by the
    // rows it would show.
    const std::int32_t rows =
        m_builtInActive || m_list.Count() > 0 ? m_list.RowCount() : m_dropDownCount;
    // One row less than a page, so a row of context remains, but at least 1 so the keys always
    // move.
    return std::max(1, rows - 1);
}

void TCustomFlatComboBox::MoveSelection(std::int32_t delta) {
    // Stops at the first entry, also when starting from no selection (-1). The upper end is left
    // to the clamp in SetItemIndex.
    const std::int32_t target = std::max(0, m_itemIndex + delta);
    if (target != m_itemIndex) {
        SetItemIndex(target);
        Change();
    }
}

void TCustomFlatComboBox::SelectEdge(bool first) {
    // The largest integer stands for "last" and is cut down to the last entry by SetItemIndex.
    const std::int32_t target = first ? 0 : INT32_MAX;
    if (target != m_itemIndex) {
        SetItemIndex(target);
        Change();
    }
}

// Null means that the owner supplies no part and the built-in list is used.
TDropDownPart* TCustomFlatComboBox::GetDropDownControl() {
    TDropDownPart* part = nullptr;
    if (onFetchDropDownControl) {
        onFetchDropDownControl(*this, part);
    }
    return part;
}

std::int32_t TCustomFlatComboBox::GetItemImageIndex(std::int32_t index) {
    std::int32_t image = -1;
    if (onFetchItemImage) {
        onFetchItemImage(*this, index, image);
    }
    return image;
}

// Chooses the part, fills and sizes it, places it and shows it. With track set, the list follows
// the pointer at once; the mouse paths pass false and leave that to later events.
void TCustomFlatComboBox::DropDown(bool track) {
    if (m_listVisible) {
        return;
    }
    m_hot = true;
    m_droppedDown = true;
    m_active = GetDropDownControl();
    m_builtInActive = m_active == nullptr;
    const gui::TPoint origin = m_control.ClientToScreen(gui::TPoint{0, 0});
    const std::int32_t partHeight = m_builtInActive ? 0 : m_active->DropDownHeight();
    if (m_builtInActive) {
        m_list.SetMaskedImages(m_maskedImages.Count() > 0 ? &m_maskedImages : nullptr);
        if (m_virtualItems) {
            m_list.SetItems(&m_items);
        } else {
            // Stored entries are copied into the list's own strings, which CloseUp empties again.
            // Virtual ones are read through m_items on demand.
            m_list.OwnItems().strings.clear();
            for (std::int32_t i = 0; i < m_items.Count(); ++i) {
                m_list.OwnItems().strings.push_back(m_items.Get(i));
            }
            m_list.SetItems(nullptr);
        }
        m_list.SetBounds(m_list.Left(), m_list.Top(), m_width, m_list.Height());
        // Must follow the filling, because the row count is capped by the number of entries, and
        // must follow SetBounds, which keeps the height of the previous opening.
        m_list.SetRowCount(m_dropDownCount);
        m_list.SetItemIndex(m_itemIndex);
    }
    const std::int32_t dropHeight = m_builtInActive ? m_list.Height() : partHeight;
    std::int32_t y = origin.y + m_height;
    // If the part would pass the bottom of the screen it opens above. On a screen 768 high, a
    // combo at 700 with height 21 and a part of 150 would reach 871, so the part starts at 550.
    if (gui::ScreenHeight() < y + dropHeight) {
        y = origin.y - dropHeight;
    }
    if (m_builtInActive) {
        m_list.ShowAt(origin.x, y);
        if (track) {
            m_list.BeginTracking();
        }
    } else {
        // Set on each opening, since the owner may supply a different part every time.
        m_active->Popup().SetOwner(m_control.NativeWidget());
        m_active->Popup().onCancel = [this] { CloseUp(false); };
        m_active->ShowAt(origin.x, y);
    }
    m_listVisible = true;
    m_control.Invalidate();
}

void TCustomFlatComboBox::CloseUp(bool accept) {
    if (!m_listVisible) {
        return;
    }
    m_forwarding = false;
    m_capturing = false;
    // Cleared before hiding, so a cancel callback that arrives while the popup goes away returns
    // at the top.
    m_listVisible = false;
    if (m_builtInActive) {
        m_list.Hide();
    } else if (m_active != nullptr) {
        m_active->Hide();
    }
    if (m_builtInActive && !m_virtualItems) {
        // Clearing the strings leaves the list's item index alone, so it can still be read below.
        m_list.OwnItems().strings.clear();
    }
    // An owner-supplied part gets no such treatment: its choice is not applied here.
    if (accept && m_builtInActive) {
        SetItemIndex(m_list.ItemIndex());
        Change();
    }
    m_control.Invalidate();
    m_droppedDown = false;
    m_buttonPressed = false;
    // No pointer events may have reached the combo while the part was open, so the hot state is
    // worked out afresh from the cursor.
    const gui::TPoint at = m_control.CursorPos();
    m_hot = at.x >= 0 && at.y >= 0 && at.x < m_width && at.y < m_height;
}

void TCustomFlatComboBox::ToggleDropDown() {
    if (m_listVisible) {
        CloseUp(true);
    } else {
        DropDown(true);
    }
}

// A release outside the rows, such as on the scroll bar, closes the list without taking the entry.
void TCustomFlatComboBox::ListMouseUp(TDropDownListBox& list, std::int32_t x, std::int32_t y) {
    const bool inside = x >= 0 && y >= 0 && x < list.ClientWidth() && y < list.ClientHeight();
    CloseUp(inside);
}

// Goes by way of screen coordinates, because the list lives in a window of its own.
gui::TPoint TCustomFlatComboBox::ToList(std::int32_t x, std::int32_t y) {
    const gui::TPoint screen = m_control.ClientToScreen(gui::TPoint{x, y});
    return m_list.Control().ScreenToClient(screen);
}

void TCustomFlatComboBox::MouseDown(gui::TMouseButton button, gui::TShiftState, std::int32_t x,
                                    std::int32_t y) {
    if (button != gui::TMouseButton::mbLeft) {
        return;
    }
    SetFocus();
    if (m_enabled && ButtonArea().Contains(gui::TPoint{x, y})) {
        m_buttonPressed = true;
        if (m_edit != nullptr) {
            m_edit->SelectAll();
        }
    }
    // A list opened by DblClick must survive the next press, which would otherwise close it at
    // once.
    if (m_openedByDoubleClick) {
        m_openedByDoubleClick = false;
    } else if (m_listVisible) {
        CloseUp(false);
    } else if (m_buttonPressed) {
        DropDown(false);
        // From here MouseMove watches for the pointer to reach the list, so that press, drag and
        // release work as one gesture.
        m_capturing = m_builtInActive;
    }
    m_control.Invalidate();
}

void TCustomFlatComboBox::MouseMove(gui::TShiftState shift, std::int32_t x, std::int32_t y) {
    if (m_forwarding && m_listVisible && m_builtInActive) {
        const gui::TPoint at = ToList(x, y);
        m_list.MouseMove(shift, at.x, at.y);
        return;
    }
    if (m_capturing && m_listVisible && m_builtInActive) {
        const gui::TPoint at = ToList(x, y);
        if (at.x >= 0 && at.y >= 0 && at.x < m_list.ClientWidth() && at.y < m_list.ClientHeight()) {
            m_capturing = false;
            m_forwarding = true;
            if (m_buttonPressed) {
                // The list never saw the press, so it is given one here; that also starts its
                // tracking.
                m_list.MouseDown(gui::TMouseButton::mbLeft, shift, at.x, at.y);
            } else {
                m_list.BeginTracking();
            }
            m_list.MouseMove(shift | gui::ssLeft, at.x, at.y);
            return;
        }
    }
    if (m_enabled && !m_hot && x >= 0 && y >= 0 && x < m_width && y < m_height) {
        m_hot = true;
        m_control.Invalidate();
    }
}

void TCustomFlatComboBox::MouseUp(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                                  std::int32_t y) {
    if (button != gui::TMouseButton::mbLeft) {
        return;
    }
    m_buttonPressed = false;
    m_capturing = false;
    if (m_forwarding && m_listVisible && m_builtInActive) {
        // Cleared first, because passing on the release ends in ListMouseUp and closes the list.
        m_forwarding = false;
        const gui::TPoint at = ToList(x, y);
        m_list.MouseUp(button, shift, at.x, at.y);
        return;
    }
    // A release that never reached the list leaves it open, to be used with a separate click.
    m_forwarding = false;
    m_control.Invalidate();
}

void TCustomFlatComboBox::DblClick(gui::TMouseButton button, gui::TShiftState, std::int32_t x,
                                   std::int32_t) {
    // With an edit and images, a double click on the image opens the list.
    if (button != gui::TMouseButton::mbLeft || m_edit == nullptr || m_maskedImages.Count() == 0) {
        return;
    }
    const std::int32_t left = m_flat ? 3 : 1;
    if (x >= left && x < left + m_maskedImages.width + 4 && !m_listVisible) {
        DropDown(false);
        // Tells the next MouseDown to leave the list open.
        m_openedByDoubleClick = true;
    }
}

void TCustomFlatComboBox::MouseLeave() {
    // While dropped down, the combo stays hot although the pointer has moved into the part.
    if (!m_droppedDown) {
        m_hot = false;
        m_control.Invalidate();
    }
}

void TCustomFlatComboBox::MouseWheel(std::int32_t delta, gui::TShiftState) {
    if (m_droppedDown) {
        return;
    }
    // One entry per event, whatever the size of the delta.
    MoveSelection(delta < 0 ? 1 : -1);
}

// Setting key to 0 marks it as handled. The order matters: keys that open or close come first,
// then an owner-supplied part takes the rest, then the closed combo moves its selection, and last
// the open built-in list gets the key.
void TCustomFlatComboBox::KeyDown(std::uint16_t& key, gui::TShiftState shift) {
    m_consumedChar = 0;
    // F4 with Alt is left alone, as it closes the window.
    if (key == gui::VK_F4 && (shift & gui::ssAlt) == 0) {
        key = 0;
        ToggleDropDown();
        return;
    }
    if ((key == gui::VK_UP || key == gui::VK_DOWN) &&
        (shift & (gui::ssAlt | gui::ssCtrl | gui::ssShift)) == gui::ssAlt) {
        key = 0;
        ToggleDropDown();
        return;
    }
    if (m_listVisible && (key == gui::VK_RETURN || key == gui::VK_ESCAPE)) {
        const bool accept = key == gui::VK_RETURN;
        // A key that closes the drop-down types nothing.
        m_consumedChar = accept ? U'\r' : char32_t{0x1B};
        key = 0;
        CloseUp(accept);
        return;
    }
    if (m_listVisible && !m_builtInActive && m_active != nullptr) {
        m_active->KeyDown(key, shift);
        return;
    }
    // Home, End, Left and Right move the selection only in list style; with an edit they belong to
    // the caret.
    const bool list = ListStyle();
    bool swallowed = true;
    switch (key) {
        case gui::VK_PRIOR:
            swallowed = !m_listVisible;
            if (swallowed) {
                MoveSelection(-PageStep());
            }
            break;
        case gui::VK_NEXT:
            swallowed = !m_listVisible;
            if (swallowed) {
                MoveSelection(PageStep());
            }
            break;
        case gui::VK_END:
        case gui::VK_HOME:
            swallowed = !m_listVisible && list;
            if (swallowed) {
                SelectEdge(key == gui::VK_HOME);
            }
            break;
        case gui::VK_LEFT:
        case gui::VK_RIGHT:
            swallowed = !m_listVisible && list;
            if (swallowed) {
                MoveSelection(key == gui::VK_LEFT ? -1 : 1);
            }
            break;
        case gui::VK_UP:
        case gui::VK_DOWN:
            swallowed = !m_listVisible;
            if (swallowed) {
                MoveSelection(key == gui::VK_UP ? -1 : 1);
            }
            break;
        default:
            swallowed = false;
            break;
    }
    if (swallowed) {
        key = 0;
        return;
    }
    if (m_listVisible) {
        m_list.KeyDown(key, shift);
        if (m_edit != nullptr && (key == gui::VK_UP || key == gui::VK_DOWN)) {
            // The list has already used the arrow, so the edit must not act on it as well.
            key = 0;
        }
    }
    if (key == gui::VK_ESCAPE) {
        ClearSearch();
    }
}

// Handles the character that follows a key press. Characters that close a part are dealt with
// first; what remains on a closed combo feeds the search for an entry.
void TCustomFlatComboBox::KeyPress(char32_t& key) {
    const char32_t consumed = m_consumedChar;
    // Reset whether it matches or not, so one closing key suppresses at most one character.
    m_consumedChar = 0;
    if (key != 0 && key == consumed) {
        key = 0;
        return;
    }
    // While another control is dropped down, the characters are its own.
    if (m_listVisible && !m_builtInActive && m_active != nullptr) {
        if (key == U'\r' || key == 0x1B) {
            const bool accept = key == U'\r';
            key = 0;
            CloseUp(accept);
        } else {
            m_active->KeyPress(key);
        }
        return;
    }
    if (onKeyPress) {
        onKeyPress(*this, key);
    }
    // The handler may set the key to 0 to keep the character from the search.
    if (key == 0) {
        return;
    }
    // The built-in list: Enter takes its entry, Escape leaves it; other characters do nothing.
    if (m_listVisible) {
        if (key == U'\r' || key == 0x1B) {
            CloseUp(key == U'\r');
        }
        return;
    }
    if (key == 0x1B || key == U'\r' || key == U'\t') {
        return;
    }
    if (key == U'\b') {
        DropLast(m_prefix);
        m_repeatLetter = 0;
    } else {
        const char32_t lower = LowerChar(key);
        const bool single = m_prefix.empty();
        AppendUtf8(m_prefix, lower);
        if (single) {
            // Remembers a letter as long as nothing else is typed. "b" and "bb" keep it and try
            // SelectByChar first; "ba" clears it and leaves only the prefix search.
            m_repeatLetter = lower;
        } else if (lower != m_repeatLetter) {
            m_repeatLetter = 0;
        }
    }
    // SetItemIndex ends in ClearSearch, which would wipe the prefix if an entry were selected
    // during the search; the guard holds it off.
    m_guard = true;
    bool found = false;
    try {
        found = (m_repeatLetter != 0 && SelectByChar(m_repeatLetter)) || SelectByPrefix(m_prefix);
    } catch (...) {
        // A guard left set would disable ClearSearch from then on.
        m_guard = false;
        throw;
    }
    m_guard = false;
    if (found) {
        // Restarts the wait, so the prefix expires a full interval after the last hit and not
        // after the first.
        m_timer.SetEnabled(false);
        m_timer.SetEnabled(true);
        key = 0;
    } else if (key != U'\b') {
        // A character that matches nothing is taken back, so the next one is tried with the prefix
        // that last worked.
        DropLast(m_prefix);
    }
}

void TCustomFlatComboBox::ClearSearch() {
    if (m_guard) {
        return;
    }
    m_timer.SetEnabled(false);
    m_prefix.clear();
    m_repeatLetter = 0;
}

void TCustomFlatComboBox::FocusChanged(bool focused) {
    if (focused) {
        DoEnter();
    } else {
        // The drop-down part never takes the focus: it went to another window.
        CloseUp(false);
        DoExit();
    }
}

void TCustomFlatComboBox::DoEnter() {
    m_control.Invalidate();
    if (m_edit != nullptr) {
        // In edit style the text is selected and onEnter is not raised from here.
        m_edit->SelectAll();
    } else if (onEnter) {
        onEnter(*this);
    }
}

void TCustomFlatComboBox::DoExit() {
    ClearSearch();
    m_control.Invalidate();
    if (onExit) {
        onExit(*this);
    }
}

void TCustomFlatComboBox::EditKeyPress(char32_t& key) {
    if (key == U'\r' || key == 0x1B) {
        if (m_listVisible) {
            const bool accept = key == U'\r';
            key = 0;
            CloseUp(accept);
            return;
        }
        if (key == U'\r') {
            const bool typed = m_textTyped;
            m_textTyped = false;
            const std::int32_t found = m_items.IndexOf(m_edit->Text());
            if (found != m_itemIndex || found < 0) {
                // Set directly and not through SetItemIndex, so text that matches no entry stays
                // in the edit with index -1. For such text Change is raised on each Enter.
                m_itemIndex = found;
                Change();
            }
            m_edit->SelectAll();
            // The Enter that confirms typed text is used up here; the next one, with nothing typed
            // since, passes on.
            if (typed) {
                key = 0;
            }
        } else {
            // Escape brings back the selected entry's text, or none.
            SetText(m_itemIndex >= 0 ? m_items.Get(m_itemIndex) : std::string());
            m_edit->SelectAll();
            m_textTyped = false;
        }
        return;
    }
    // Set before the handler runs and for any other key, even one the handler then rejects.
    m_textTyped = true;
    if (onKeyPress) {
        onKeyPress(*this, key);
    }
}

void TCustomFlatComboBox::EditExit() {
    // Typed text that was not confirmed with Enter is dropped on leaving, but only if
    // revertTypedText is set.
    if (m_textTyped && revertTypedText) {
        SetText(m_itemIndex >= 0 ? m_items.Get(m_itemIndex) : std::string());
        m_textTyped = false;
    } else {
        m_control.Invalidate();
    }
    if (onExit) {
        onExit(*this);
    }
}

// ---- painting ----

void TCustomFlatComboBox::Paint(gui::TCanvas& canvas, const gui::TRect&) {
    if (m_flat) {
        PaintFlat(canvas);
    } else {
        PaintClassic(canvas);
    }
}

// Draws the image and, in list style, the text; an edit field shows its own text.
void TCustomFlatComboBox::PaintContent(gui::TCanvas& canvas, const gui::TRect& content,
                                       const gui::TRect& textArea) {
    gui::TRect textRect = textArea;
    const std::int32_t image = GetItemImageIndex(m_itemIndex);
    const TMaskedBitmap* bitmap =
        m_maskedImages.Count() > 0 ? m_maskedImages.GetBitmap(image) : nullptr;
    if (bitmap != nullptr) {
        const std::int32_t column = m_maskedImages.width + 4;
        TLayerBitmap layer(m_maskedImages.width, m_maskedImages.height, TPixelFormat::pf24bit);
        layer.Fill(gui::ResolveSystemColor(gui::clWindow));
        bitmap->DrawOnBitmap(layer, 0, 0);
        gui::TBitmap drawn;
        layer.SaveToBitmap(drawn);
        canvas.Draw(content.left + 2, content.top + (content.Height() - m_maskedImages.height) / 2,
                    drawn);
        // The text starts after the image column, whose width matches the one LayoutEdit reserves.
        textRect.left = content.left + column;
    }
    if (!ListStyle()) {
        return;
    }
    const std::string text = Text();
    const bool focused = Focused();
    std::uint32_t flags = gui::DT_SINGLELINE | gui::DT_NOPREFIX | gui::DT_VCENTER;
    if (m_ellipsis != TEllipsis::elNone) {
        flags |= gui::DT_END_ELLIPSIS;
    }
    const std::int32_t blank = canvas.TextWidth(" ");
    gui::TRect measure{textRect.left + blank, textRect.top, textRect.right - blank,
                       textRect.bottom};
    gui::TRect calc = measure;
    // An empty text is measured as a space, so the focus frame keeps the height of a line.
    canvas.DrawText(calc, text.empty() ? std::string(" ") : text, flags | gui::DT_CALCRECT);
    const std::int32_t h = calc.Height();
    measure.top = textRect.top + (textRect.Height() - h) / 2;
    measure.bottom = measure.top + h;
    measure.right = std::min(measure.right, calc.right);
    const gui::TRect grown = gui::InflateRect(measure, 1, 1);
    // The selection colours appear only while closed; once open, the list shows the current entry.
    if (focused && !m_droppedDown && !text.empty()) {
        canvas.brush.color = gui::clHighlight;
        canvas.FillRect(grown);
        canvas.font.color = gui::clHighlightText;
    } else {
        canvas.font.color = m_enabled ? gui::clWindowText : gui::clGrayText;
    }
    gui::TRect drawRect{measure.left, textRect.top, textRect.right - blank, textRect.bottom};
    canvas.DrawText(drawRect, text, flags);
    if (focused && !m_droppedDown) {
        canvas.DrawFocusRect(grown);
    }
}

void TCustomFlatComboBox::PaintFlat(gui::TCanvas& canvas) {
    const gui::TRect client{0, 0, m_width, m_height};
    canvas.brush.color = gui::clBtnFace;
    canvas.FillRect(gui::TRect{0, 0, m_width + 1, m_height + 1});
    const bool framed = m_enabled && (m_hot || Focused());
    if (framed) {
        DrawEdgeFrame(canvas, client, gui::clBtnShadow, gui::clBtnHighlight);
    }
    const gui::TRect content = gui::InflateRect(client, -2, -2);
    gui::TRect textRect{content.left, content.top, content.right - 13, content.bottom};
    // Worked out before textRect grows by one. At width 100 the content spans 2 to 98, the text
    // area 2 to 86 and the button strip 86 to 98.
    gui::TRect button{textRect.right + 1, content.top, content.right - 1, content.bottom - 1};
    textRect.right += 1;
    canvas.brush.color = m_enabled ? gui::clWindow : gui::clBtnFace;
    canvas.FillRect(textRect);
    PaintContent(canvas, content, textRect);
    // Painted after the content, so the button covers anything that strays into its strip.
    canvas.brush.color = gui::clBtnFace;
    canvas.FillRect(gui::TRect{button.left, button.top, button.right + 1, button.bottom + 1});
    button.right += 1;
    button.bottom += 1;
    button.left += 1;
    if (framed) {
        DrawEdgeFrame(canvas, button, m_buttonPressed ? gui::clBtnShadow : gui::clBtnHighlight,
                      m_buttonPressed ? gui::clBtnHighlight : gui::clBtnShadow);
    }
    DrawButtonArrow(canvas, button, m_enabled);
}

void TCustomFlatComboBox::PaintClassic(gui::TCanvas& canvas) {
    const gui::TRect client{0, 0, m_width, m_height};
    canvas.brush.color = gui::clBtnFace;
    canvas.FillRect(gui::TRect{0, 0, m_width + 1, m_height + 1});
    // The sunken edge of the window.
    DrawEdgeFrame(canvas, client, gui::clBtnShadow, gui::clBtnHighlight);
    const gui::TRect content = gui::InflateRect(client, -kEdge, -kEdge);
    gui::TRect textRect{content.left, content.top, content.right - kScrollBarWidth - 2,
                        content.bottom};
    // At width 120 the content ends at 118 and the text area first at 99, which puts the button at
    // 100 to 118, in line with ButtonArea.
    const gui::TRect button{textRect.right + 1, content.top, content.right, content.bottom};
    textRect.right += 1;
    canvas.brush.color = m_enabled ? gui::clWindow : gui::clBtnFace;
    canvas.FillRect(textRect);
    PaintContent(canvas, content, textRect);
    canvas.brush.color = gui::clBtnFace;
    canvas.FillRect(button);
    DrawEdgeFrame(canvas, button, m_buttonPressed ? gui::clBtnShadow : gui::clBtnHighlight,
                  m_buttonPressed ? gui::clBtnHighlight : gui::clBtnShadow);
    DrawButtonArrow(canvas, button, m_enabled);
}

}  // namespace toolkit
