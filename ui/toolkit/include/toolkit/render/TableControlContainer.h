// A container that lays its child controls out in one table of the table mark-up: a cell whose
// text is a child's name holds that child, only children named in the mark-up are visible and
// the tab order follows the cells. Dividers of rows and columns can be dragged (Escape, a cancel
// or a new mark-up puts the sizes back); the table with its dragged sizes is saved to a stream
// and read back. Fixed rows and columns marked "scale" follow the screen's pixels per inch. The
// container can be see-through, showing its parent's background.
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/Control.h"
#include "toolkit/viewbase/ZemTable.h"
#include "vcl/Stream.h"

namespace toolkit {

// A child as the container sees it.
class TContainedControl {
public:
    virtual ~TContainedControl() = default;
    virtual std::string Name() const = 0;
    virtual void SetBounds(const gui::TRect& rect) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool Visible() const = 0;
    // Constraints.MinWidth and Height: the size of a cell of automatic size.
    virtual std::int32_t MinWidth() const { return 0; }
    virtual std::int32_t Height() const = 0;
    // Only windowed controls take part in the tab order.
    virtual bool Windowed() const { return true; }
    virtual void SetTabOrder(std::int32_t order) = 0;
};

// A child kept as plain fields, with callbacks to move a real control.
class TControlSlot : public TContainedControl {
public:
    explicit TControlSlot(std::string name) : m_name(std::move(name)) {}
    std::string Name() const override { return m_name; }
    void SetBounds(const gui::TRect& rect) override;
    void SetVisible(bool visible) override;
    bool Visible() const override { return m_visible; }
    std::int32_t MinWidth() const override { return minWidth; }
    std::int32_t Height() const override { return height; }
    bool Windowed() const override { return windowed; }
    void SetTabOrder(std::int32_t order) override { tabOrder = order; }

    const gui::TRect& Bounds() const { return m_bounds; }
    std::int32_t minWidth = 0;
    std::int32_t height = 0;
    bool windowed = true;
    std::int32_t tabOrder = -1;
    std::function<void(const gui::TRect&)> onBounds;
    std::function<void(bool)> onVisible;

private:
    std::string m_name;
    gui::TRect m_bounds;
    bool m_visible = false;
};

enum class TContainerCursor : std::uint8_t { crDefault, crSizeWE, crSizeNS, crSizeAll };

// The screen's pixels per inch as the container scales its marked rows and columns (96 unless a
// test or the shell sets it).
std::int32_t& ScreenPixelsPerInch();

class TZemTableControlContainer : public gui::TControlHandler {
public:
    TZemTableControlContainer();
    TZemTableControlContainer(const TZemTableControlContainer&) = delete;
    TZemTableControlContainer& operator=(const TZemTableControlContainer&) = delete;
    ~TZemTableControlContainer() override;

    TZemTable& Table() { return m_table; }
    const std::string& TableDefinition() const { return m_table.TableDefinition(); }
    // A drag in progress is cancelled (sizes restored) first.
    void SetTableDefinition(const std::string& definition);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool value);

    // The children, in child order (not owned); a change of the list shows the named ones and
    // assigns the tab order again.
    void InsertControl(TContainedControl& control);
    void RemoveControl(TContainedControl& control);
    TContainedControl* ControlOfCell(const TZemTableCell& cell) const;

    void LoadTableFromStream(vcl::TStream& stream);
    void SaveTableToStream(vcl::TStream& stream);
    // After the properties were read: show the named children, tab order, layout, alignment.
    void Loaded();
    // The height of the table laid out at the width.
    bool CanAutoSize(std::int32_t& newWidth, std::int32_t& newHeight);
    // Places every child on its cell (asking: the child that asked, which lays the table out
    // first).
    void AlignControls(TContainedControl* asking = nullptr);

    // The client area changed (the table takes it, then the children are aligned).
    void SetClientSize(std::int32_t width, std::int32_t height);
    void SetScrollPosition(std::int32_t x, std::int32_t y);
    std::int32_t PixelsPerInch() const { return m_pixelsPerInch; }

    // Input of the control (client coordinates).
    void MouseMove(gui::TShiftState shift, std::int32_t x, std::int32_t y) override;
    void MouseDown(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x,
                   std::int32_t y) override;
    void MouseUp(gui::TMouseButton button, gui::TShiftState shift, std::int32_t x, std::int32_t y);
    void MouseLeave() override;
    // A special key while focused: Escape during a drag ends it with the old sizes (true: the
    // key was wanted).
    bool WantSpecialKey(std::uint16_t key);
    void CancelMode();

    bool Dragging() const { return m_dragging; }
    TContainerCursor Cursor() const { return m_cursor; }
    TContainerCursor ScreenCursor() const { return m_screenCursor; }

    // Painting: the container's colour, or the parent's background when transparent.
    void Paint(gui::TCanvas& canvas, const gui::TRect& update) override;
    void Resized() override;
    gui::TColor color = gui::clBtnFace;
    std::function<void(gui::TCanvas&, const gui::TRect&)> paintParentBackground;
    gui::TWinControl& Control() { return m_control; }

private:
    void ShowNamedControls();
    void AssignTabOrder();
    void EndDrag(bool restore);
    void Realign();

    TZemTable m_table;
    gui::TWinControl m_control;
    std::vector<TContainedControl*> m_controls;
    bool m_transparent = false;
    std::int32_t m_pixelsPerInch = 96;
    std::int32_t m_scrollX = 0;
    std::int32_t m_scrollY = 0;
    std::int32_t m_clientWidth = 0;
    std::int32_t m_clientHeight = 0;
    TZemTableColumn* m_dragColumn = nullptr;
    TZemTableRow* m_dragRow = nullptr;
    bool m_dragging = false;
    TContainerCursor m_cursor = TContainerCursor::crDefault;
    TContainerCursor m_screenCursor = TContainerCursor::crDefault;
};

}  // namespace toolkit
