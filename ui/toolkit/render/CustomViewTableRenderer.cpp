// The custom-view table renderer: definitions, painting of rows, the empty text and the tip,
// hot tracking, keyboard expansion, speed search and the view's messages.
#include <algorithm>
#include <exception>

#include "gui/Screen.h"
#include "toolkit/render/CustomViewTable.h"

namespace toolkit {

namespace {
// This exact text counts as "no tip table": IsTipTableDefined compares the tip definition with it
// character by character, so even an extra space would make a tip count as defined.
const std::string kEmptyTableDefinition = "<table><col><tr><td></table>";
}

// The items object has to exist before SetGrouped runs, because SetGrouped ends in InvalidateView,
// which clears the cache through m_items. The tip callbacks capture this and read the hot state
// when they are called, so they need no update when the hot row changes.
TZemCustomViewTableRenderer::TZemCustomViewTableRenderer()
    : m_builderClass(TableBuilderClass<TZemCustomViewTableBuilder>()) {
    m_items = std::make_unique<TZemCustomViewTableItems>(this);
    m_toolTip.SetMaxTipWidth(gui::ScreenWidth() / 3);
    m_toolTip.SetAutomaticDelay(2 * gui::DoubleClickTime());
    m_toolTip.onShow = [this](TToolTip&, bool&) { TipShow(); };
    m_toolTip.onCustomDrawGetRect = [this](TToolTip&, gui::TCanvas&, gui::TRect& rect) {
        GetTipRect(rect);
    };
    m_toolTip.onCustomDraw = [this](TToolTip&, gui::TCanvas& canvas, const gui::TRect& rect) {
        PaintTip(canvas, rect);
    };
    SetGrouped(false);
    m_metrics = std::make_unique<TZemCustomViewDefaultTableMetrics>(*this);
}

// The tip and the view are detached first, while the metrics and items still exist, so that a call
// back into the renderer during detaching still finds them. Only then are the two helpers
// destroyed.
TZemCustomViewTableRenderer::~TZemCustomViewTableRenderer() {
    m_toolTip.SetParent(nullptr);
    if (View() != nullptr) {
        View()->SetRenderer(nullptr);
    }
    m_metrics.reset();
    m_items.reset();
}

// onInitializeBuilder runs before the wiring, so anything it assigns to the callbacks set below is
// overwritten. Each forwarder looks up its event when it is called, so a handler attached later
// also reaches builders that already exist. The forwarders capture this, so a builder must not
// call them after the renderer is gone.
void TZemCustomViewTableRenderer::InitializeBuilder(TZemCustomViewTableBuilder& builder) {
    if (onInitializeBuilder) {
        onInitializeBuilder(*this, builder);
    }
    builder.onCellPrepare = [this](TZemTableBuilder& b, TBuilderCallbackObject& c, bool& go) {
        if (onBuilderCellPrepare) {
            onBuilderCellPrepare(b, c, go);
        }
    };
    builder.onTagPrepare = [this](TZemTableBuilder& b, TBuilderCallbackObject& c, bool& go) {
        if (onBuilderTagPrepare) {
            onBuilderTagPrepare(b, c, go);
        }
    };
    builder.onGetTagText = [this](TZemTableBuilder& b, TBuilderCallbackObject& c,
                                  std::string& text) {
        if (onBuilderGetTagText) {
            onBuilderGetTagText(b, c, text);
        }
    };
    builder.onGetTagObject = [this](TZemTableBuilder& b, TBuilderCallbackObject& c) {
        if (onBuilderGetTagObject) {
            onBuilderGetTagObject(b, c);
        }
    };
    builder.onCellReady = [this](TZemTableBuilder& b, TBuilderCallbackObject& c) {
        if (onBuilderCellReady) {
            onBuilderCellReady(b, c);
        }
    };
    builder.onGetCellStyle = [this](TZemTableBuilder& b, TBuilderCallbackObject& c,
                                    TStyleObject& s) {
        if (onBuilderGetCellStyle) {
            onBuilderGetCellStyle(b, c, s);
        }
    };
    builder.onGetTagStyle = [this](TZemTableBuilder& b, TBuilderCallbackObject& c,
                                   TStyleObject& s) {
        if (onBuilderGetTagStyle) {
            onBuilderGetTagStyle(b, c, s);
        }
    };
}

// The text is painted only while there are no rows, so a change with rows present is stored
// without a repaint.
void TZemCustomViewTableRenderer::SetEmptyText(const std::string& value) {
    if (value != m_emptyText) {
        m_emptyText = value;
        if (m_items->GetCount() == 0) {
            InvalidateView();
        }
    }
}

void TZemCustomViewTableRenderer::SetEmptyTextLinkText(const std::string& value) {
    if (value != m_emptyTextLinkText) {
        m_emptyTextLinkText = value;
        if (m_items->GetCount() == 0) {
            InvalidateView();
        }
    }
}

void TZemCustomViewTableRenderer::SetGrouped(bool value) {
    // The test of m_metrics lets the constructor's call through: m_grouped may already equal the
    // value there, but no metrics object has been made yet.
    if (value == m_grouped && m_metrics) {
        return;
    }
    m_grouped = value;
    if (m_grouped) {
        m_metrics = std::make_unique<TZemCustomViewGroupedTableMetrics>(*this);
    } else {
        m_metrics = std::make_unique<TZemCustomViewDefaultTableMetrics>(*this);
    }
    InvalidateView();
}

// The identity pointer stands in for comparing the factories themselves. A null identity never
// counts as equal, so such a call always installs the value. An empty value selects the default
// builder, and the measuring item is remade so that row measurement uses the new class.
void TZemCustomViewTableRenderer::SetBuilderClass(TZemCustomViewTableBuilderClass value,
                                                  const void* identity) {
    if (identity == m_builderClassIdentity && identity != nullptr) {
        return;
    }
    m_builderClass = value ? std::move(value) : TableBuilderClass<TZemCustomViewTableBuilder>();
    m_builderClassIdentity = identity;
    m_items->RecreateMeasuringItem();
}

// The answer comes from onFetchItemType at each call and is not stored here. Without grouping,
// without a handler or for a negative index, a row is an ordinary item. The upper bound is not
// checked, so callers pass an index below the item count.
bool TZemCustomViewTableRenderer::IsGroupRow(std::int32_t index) {
    bool group = false;
    if (m_grouped && onFetchItemType && index >= 0) {
        onFetchItemType(*this, index, group);
    }
    return group;
}

void TZemCustomViewTableRenderer::ClearCache() {
    m_items->ClearCache();
}

void TZemCustomViewTableRenderer::DropCachedItem(std::int32_t index) {
    m_items->DropCachedItem(index);
}

// The cached row is dropped before the view is told to repaint, so the repaint builds the row
// afresh from current data. An index out of range is ignored.
void TZemCustomViewTableRenderer::RefreshItem(std::int32_t index) {
    if (index < 0 || index >= m_items->GetCount()) {
        return;
    }
    DropCachedItem(index);
    if (View() != nullptr) {
        View()->InvalidateItem(index);
    }
}

// The hot state holds plain pointers to a cell and a renderer, so it is cleared, with its leave
// events, before the tables are measured. onTableRefreshed fires last and sees the new
// measurements.
void TZemCustomViewTableRenderer::RefreshTables() {
    ClearHotState();
    m_items->MeasureTables();
    if (onTableRefreshed) {
        onTableRefreshed(*this);
    }
}

// The capacity is twice the number of rows that fit the client area, counted with the smaller
// known height so that a page of short rows still fits. With a client height of 600, items of 40
// and groups of 24, h is 24 and the capacity is (600 / 24 + 1) * 2 = 52.
void TZemCustomViewTableRenderer::UpdateCacheCapacity() {
    if (View() == nullptr) {
        return;
    }
    const std::int32_t itemHeight = m_items->itemRowHeight;
    const std::int32_t groupHeight = m_items->groupRowHeight;
    // Leaves while no usable height is known. This also keeps h from being zero in the division
    // below.
    if (itemHeight == 0 && (!m_grouped || groupHeight == 0)) {
        return;
    }
    std::int32_t h = itemHeight;
    if (m_grouped && groupHeight > 0 && (h == 0 || groupHeight < h)) {
        h = groupHeight;
    }
    m_items->SetCacheCapacity(std::max(1, (View()->ClientHeight() / h + 1) * 2));
}

// A colour that is missing or does not parse leaves the previous one in place. The grid flag
// differs: it is assigned each time, so a definition without the bare word horzgrid turns the grid
// off.
void TZemCustomViewTableRenderer::ReadItemTableAttributes() {
    const TAttributeLines& a = m_items->itemTable.AttributeStrings();
    gui::TColor color = 0;
    if (StringToColorValue(AttributeValue(a, "alternatebgcolor"), color)) {
        alternateBackground = color;
    }
    if (StringToColorValue(AttributeValue(a, "gridcolor"), color)) {
        itemGridColor = color;
    }
    itemHorzGrid = HasBareWord(a, "horzgrid");
}

// Follows the same rules as the item table: colours persist when they are absent, the grid flag
// does not.
void TZemCustomViewTableRenderer::ReadGroupTableAttributes() {
    const TAttributeLines& a = m_items->groupTable.AttributeStrings();
    gui::TColor color = 0;
    if (StringToColorValue(AttributeValue(a, "groupbgcolor"), color)) {
        groupBackground = color;
    }
    if (StringToColorValue(AttributeValue(a, "gridcolor"), color)) {
        groupGridColor = color;
    }
    groupHorzGrid = HasBareWord(a, "horzgrid");
}

// Shared by the three definition setters; which is 0 for the item table, 1 for the group table and
// 2 for the tip. Text equal to the current definition returns at once, without events. Malformed
// text throws EZemTableError.
void TZemCustomViewTableRenderer::SetDefinition(TZemTable& table, const std::string& value,
                                                int which) {
    if (value == table.TableDefinition()) {
        return;
    }
    // Parsed first: a malformed definition changes nothing.
    std::string error;
    TZemTable probe;
    if (!probe.TrySetTableDefinition(value, error)) {
        throw EZemTableError("Invalid table definition: " + error);
    }
    // Both steps come before the table is replaced: cached rows were built for the old cells, and
    // ClearHotState still reads the attributes of the old hot cell while it fires the leave
    // events.
    ClearCache();
    ClearHotState();
    table.SetTableDefinition(value);
    // The tip table has no part in row heights, so neither a new layout nor a new cache capacity
    // is needed.
    if (which == 2) {
        if (onTipTableDefinitionChanged) {
            onTipTableDefinitionChanged(*this);
        }
        return;
    }
    if (which == 0) {
        ReadItemTableAttributes();
        if (onTableDefinitionChanged) {
            onTableDefinitionChanged(*this);
        }
    } else {
        ReadGroupTableAttributes();
        if (onGroupTableDefinitionChanged) {
            onGroupTableDefinitionChanged(*this);
        }
    }
    // The row at the top stays at the top. Its index is read before the new layout, and the scroll
    // position is then set to that row's offset under the new heights. The metrics are invalidated
    // first so that the offsets are not taken from old heights.
    if (View() != nullptr) {
        m_metrics->Invalidate();
        const std::int32_t top = View()->TopIndex();
        View()->Relayout();
        View()->SetVertScrollPos(m_metrics->GetItemOffset(top));
    }
    // Row heights may have changed, and with them the number of rows that fit on a page.
    UpdateCacheCapacity();
}

void TZemCustomViewTableRenderer::SetTableDefinition(const std::string& value) {
    SetDefinition(m_items->itemTable, value, 0);
}

void TZemCustomViewTableRenderer::SetGroupTableDefinition(const std::string& value) {
    SetDefinition(m_items->groupTable, value, 1);
}

void TZemCustomViewTableRenderer::SetTipTableDefinition(const std::string& value) {
    SetDefinition(m_items->tipTable, value, 2);
}

// A full repaint also drops the cached rows, so SetGrouped and the empty text setters, which come
// through here, cause rows to be built again.
void TZemCustomViewTableRenderer::InvalidateView() {
    TCustomViewRenderer::InvalidateView();
    ClearCache();
}

void TZemCustomViewTableRenderer::ViewAttached() {
    m_toolTip.SetParent(View());
    RefreshTables();
}

// A failure in measuring is passed to onCanvasError and does not leave this method. Width and
// height then hold whatever the metrics had written up to that point.
void TZemCustomViewTableRenderer::Layout(std::int32_t& width, std::int32_t& height) {
    try {
        m_metrics->Layout(width, height);
    } catch (const std::exception& e) {
        if (onCanvasError) {
            onCanvasError(*this, TRendererItemType::ritItem, e.what());
        }
    }
}

// Compares the right edge of the item table's measured extent with that of its assigned bounds.
// The group table is not considered.
bool TZemCustomViewTableRenderer::LayoutMatchesSize() {
    gui::TRect extent;
    m_items->itemTable.GetExtent(extent);
    return extent.right == m_items->itemTable.Bounds().right;
}

// Keeps each message once, so a fault that repeats in many cells of a row is reported a single
// time. Without an onCanvasError handler nothing is gathered.
void TZemCustomViewTableRenderer::CollectCanvasError(std::vector<std::string>& messages,
                                                     const std::string& message) {
    if (!onCanvasError) {
        return;
    }
    if (std::find(messages.begin(), messages.end(), message) == messages.end()) {
        messages.push_back(message);
    }
}

// Sends one event for the whole row or tip, with the messages joined by line breaks. If three
// cells fail with "A", "B" and "A", the handler gets "A\r\nB".
void TZemCustomViewTableRenderer::ReportCanvasErrors(TRendererItemType type,
                                                     const std::vector<std::string>& messages) {
    if (messages.empty() || !onCanvasError) {
        return;
    }
    std::string text;
    for (const std::string& m : messages) {
        if (!text.empty()) {
            text += "\r\n";
        }
        text += m;
    }
    onCanvasError(*this, type, text);
}

// The exception is caught per cell, so one failing cell does not stop its neighbours from being
// painted. The fill goes down before the content, and the renderer gets its bounds anew each time
// because HotTrackAt also sets them.
void TZemCustomViewTableRenderer::PaintCell(gui::TCanvas& canvas, TZemTableBuilder& builder,
                                            TZemTableCell& cell, const gui::TRect& cellRect,
                                            std::vector<std::string>& errors) {
    try {
        gui::TColor fill = 0;
        if (StringToColorValue(AttributeValue(cell.attributeStrings, "fillcolor"), fill)) {
            canvas.brush.style = gui::TBrushStyle::bsSolid;
            canvas.brush.color = fill;
            canvas.FillRect(cellRect);
        }
        TGraphicalRenderer* r = builder.GetCellRenderer(&cell);
        if (r != nullptr) {
            r->SetBounds(cellRect);
            r->Draw(canvas);
        }
    } catch (const std::exception& e) {
        CollectCanvasError(errors, e.what());
    }
}

// Paints in layers, each over the one before: background, selection frame, cells, grid line, focus
// rectangle. The table and its cells are shared by all rows of a kind; what belongs to this row
// comes from the item and its builder.
void TZemCustomViewTableRenderer::PaintItem(gui::TCanvas& canvas, std::int32_t index,
                                            const gui::TRect& itemRect,
                                            const gui::TRect& updateRect) {
    std::vector<std::string> errors;
    try {
        TCustomView& view = *View();
        TZemCustomViewTableItem* item = m_items->GetTableItem(index);
        const bool group = item->IsGroup();
        TZemTable& table = group ? m_items->groupTable : m_items->itemTable;
        const bool grid = group ? groupHorzGrid : itemHorzGrid;
        const std::int32_t count = m_items->GetCount();
        const bool nextSelected = index + 1 < count && view.GetSelected(index + 1);
        // 2. The background.
        gui::TColor background = view.color;
        // The group colour takes precedence over the alternate one. Selection is blended over the
        // result, so a selected group or alternate row keeps a trace of its own colour.
        if (group) {
            background = BlendColors(view.color, groupBackground, 64);
        } else if (item->alternate) {
            background = BlendColors(view.color, alternateBackground, 80);
        }
        if (item->selected) {
            background = view.Focused() ? BlendColors(background, gui::clHighlight, 80)
                                        : BlendColors(background, gui::clBtnFace, 70);
        }
        canvas.brush.style = gui::TBrushStyle::bsSolid;
        canvas.brush.color = canvas.GetNearestColor(background);
        // Only the part that needs updating is filled, not the whole row.
        canvas.FillRect(updateRect);
        // 3. The frame of a selected row in a view without the focus.
        if (item->selected && !view.Focused()) {
            gui::TRect frame = itemRect;
            if (nextSelected) {
                frame.bottom += 1;
            } else if (grid) {
                frame.bottom -= 1;
            }
            canvas.brush.color = gui::clHighlight;
            canvas.FrameRect(frame);
        }
        // 4. The cells.
        for (auto& row : table.Rows()) {
            for (auto& cell : row->cells) {
                // Cell rectangles are relative to the row's top left corner, so they are shifted
                // by the row's position before the test against the update area. Cells outside
                // that area are skipped.
                const gui::TRect cellRect =
                    gui::OffsetRect(cell->rect, itemRect.left, itemRect.top);
                gui::TRect visible;
                if (!gui::IntersectRect(visible, cellRect, updateRect)) {
                    continue;
                }
                PaintCell(canvas, item->Builder(), *cell, cellRect, errors);
            }
        }
        // 5. The grid line.
        if (grid && (!item->selected || index == count - 1 || !nextSelected)) {
            canvas.pen.color = group ? groupGridColor : itemGridColor;
            canvas.pen.style = gui::TPenStyle::psSolid;
            canvas.MoveTo(itemRect.left, itemRect.bottom - 1);
            canvas.LineTo(itemRect.right, itemRect.bottom - 1);
        }
        // 6. The focus rectangle.
        if (item->focused && view.Focused()) {
            gui::TRect focus = itemRect;
            if (grid) {
                focus.bottom -= 1;
            }
            // The focus rectangle is drawn by inverting, and its pattern depends on the canvas
            // colours. White and black give the same look on every row; the earlier font colour
            // and brush are put back for whatever is painted next.
            const gui::TColor text = canvas.font.color;
            const gui::TBrush brush = canvas.brush;
            canvas.font.color = gui::clWhite;
            canvas.brush.color = gui::clBlack;
            canvas.DrawFocusRect(focus);
            canvas.font.color = text;
            canvas.brush = brush;
        }
    } catch (const std::exception& e) {
        CollectCanvasError(errors, e.what());
    }
    ReportCanvasErrors(TRendererItemType::ritItem, errors);
}

// The empty text and its link are drawn only when there are no rows. The link's rectangle is
// worked out here as a side effect, and the mouse handlers rely on it, so they see the link where
// it was last painted.
void TZemCustomViewTableRenderer::PaintBackground(gui::TCanvas& canvas, const gui::TRect& rect) {
    TCustomViewRenderer::PaintBackground(canvas, rect);
    if (m_items->GetCount() > 0 || View() == nullptr) {
        return;
    }
    TCustomView& view = *View();
    // A margin of 10 pixels on each side, shifted by the scroll position. The result is in client
    // coordinates, as are the mouse positions later compared with m_linkRect.
    gui::TRect r{10 - view.HorzScrollPos(), 10 - view.VertScrollPos(),
                 view.ClientWidth() - 10 - view.HorzScrollPos(),
                 view.ClientHeight() - 10 - view.VertScrollPos()};
    std::int32_t textHeight = 0;
    canvas.font = view.font;
    canvas.brush.style = gui::TBrushStyle::bsClear;
    if (!m_emptyText.empty()) {
        canvas.font.color = gui::clBtnShadow;
        textHeight =
            std::max(0, DrawTextLines(canvas, r, m_emptyText,
                                      gui::DT_WORDBREAK | gui::DT_NOPREFIX | gui::DT_EDITCONTROL));
    }
    m_linkRect = gui::TRect{};
    if (!m_emptyTextLinkText.empty()) {
        if (!m_emptyText.empty()) {
            // Leaves one line of space below the text: with a text height of 30 and a line height
            // of 15, the link moves down by 45.
            r.top += textHeight + canvas.TextHeight("|");
        }
        canvas.font = view.font;
        canvas.font.style |= gui::fsUnderline;
        canvas.font.color = gui::clHyperlink;
        canvas.brush.style = gui::TBrushStyle::bsClear;
        // DrawText receives a copy, so r keeps the origin from which the link rectangle is built.
        gui::TRect linkArea = r;
        const std::int32_t height =
            canvas.DrawText(linkArea, m_emptyTextLinkText,
                            gui::DT_END_ELLIPSIS | gui::DT_NOPREFIX | gui::DT_WORDBREAK);
        m_linkRect = gui::Bounds(r.left, r.top, canvas.TextWidth(m_emptyTextLinkText), height);
    }
}

// Sets the hand over the link and the default cursor elsewhere. All four edges of the rectangle
// count as inside, as they do in EmptyTextLinkClick.
void TZemCustomViewTableRenderer::EmptyTextMouseMove(std::int32_t x, std::int32_t y) {
    if (m_items->GetCount() > 0 || m_emptyTextLinkText.empty()) {
        return;
    }
    const bool inside = x >= m_linkRect.left && x <= m_linkRect.right && y >= m_linkRect.top &&
                        y <= m_linkRect.bottom;
    gui::SetScreenCursor(inside ? gui::TCursor::crHandPoint : gui::TCursor::crDefault);
}

void TZemCustomViewTableRenderer::EmptyTextLinkClick(std::int32_t x, std::int32_t y) {
    if (m_items->GetCount() > 0 || m_emptyTextLinkText.empty() || !onEmptyTextLinkTextClick) {
        return;
    }
    if (x >= m_linkRect.left && x <= m_linkRect.right && y >= m_linkRect.top &&
        y <= m_linkRect.bottom) {
        onEmptyTextLinkTextClick(*this);
    }
}

// The hint is the text of the narrate cell belonging to the row's kind, group or item. Without a
// row, such a cell or a renderer for it, the hint is empty.
std::string TZemCustomViewTableRenderer::GetItemHint(std::int32_t index) {
    TZemCustomViewTableItem* item = m_items->GetTableItem(index);
    if (item == nullptr) {
        return std::string();
    }
    TZemTableCell* narrate = item->IsGroup() ? m_items->groupNarrateCell : m_items->itemNarrateCell;
    if (narrate == nullptr) {
        return std::string();
    }
    TGraphicalRenderer* r = item->Builder().GetCellRenderer(narrate);
    return r != nullptr ? r->Text() : std::string();
}

// Index -1 stands for the empty list and yields the empty text. For other rows the row's builder
// supplies its base text.
std::string TZemCustomViewTableRenderer::GetItemText(std::int32_t index) {
    if (index == -1) {
        return m_emptyText;
    }
    std::string text;
    TZemCustomViewTableItem* item = m_items->GetTableItem(index);
    if (item != nullptr) {
        item->Builder().GetBaseText(text);
    }
    return text;
}

// Plus and minus on the keypad drive expansion in KeyDown, so their characters are replaced by
// zero here instead of passing on as typed text.
void TZemCustomViewTableRenderer::KeyPress(char32_t& key) {
    if (key == U'+' || key == U'-') {
        key = 0;
    }
}

void TZemCustomViewTableRenderer::MouseMove(gui::TShiftState shift, std::int32_t x,
                                            std::int32_t y) {
    if (m_items->GetCount() > 0) {
        HotTrackAt(shift, x, y);
    } else {
        EmptyTextMouseMove(x, y);
    }
}

// Turns a client position into row, cell and renderer, and hands all three to SetHotState, which
// works out what changed. ViewMessage calls it too, since scrolling, clicks and modifier keys can
// change the target without a mouse move.
void TZemCustomViewTableRenderer::HotTrackAt(gui::TShiftState shift, std::int32_t x,
                                             std::int32_t y) {
    if (View() == nullptr) {
        return;
    }
    // Holding Ctrl switches hot tracking off: the state is cleared and the leave events fire.
    if ((shift & gui::ssCtrl) != 0) {
        SetHotState(-1, nullptr, gui::TPoint{-1, -1}, nullptr);
        return;
    }
    TCustomView& view = *View();
    // Three coordinate systems meet here. With y 30 and a scroll position of 100, content.y is
    // 130. If the row starts at 120, the table is tested at 10, and the renderer is placed from
    // 120 - 100 = 20 in client coordinates.
    const gui::TPoint content{x + view.HorzScrollPos(), y + view.VertScrollPos()};
    std::int32_t top = 0;
    std::int32_t index = m_metrics->ItemAtPosition(content.y, top);
    // A position below the last row counts as no row.
    if (index >= m_items->GetCount()) {
        index = -1;
    }
    TZemTableCell* cell = nullptr;
    TGraphicalRenderer* renderer = nullptr;
    if (index >= 0) {
        TZemCustomViewTableItem* item = m_items->GetTableItem(index);
        TZemTable& table = item->IsGroup() ? m_items->groupTable : m_items->itemTable;
        TZemTableHitRecord hit;
        hit.point = gui::TPoint{content.x, content.y - top};
        table.HitTest(hit);
        if (hit.result == 2) {
            cell = hit.cell;
            TGraphicalRenderer* r = item->Builder().GetCellRenderer(cell);
            if (r != nullptr) {
                // The renderer is tested with client coordinates, so its bounds are set in them
                // first.
                r->SetBounds(
                    gui::OffsetRect(cell->rect, -view.HorzScrollPos(), top - view.VertScrollPos()));
                gui::TRect area;
                r->GetContentRect(area);
                std::int32_t position = 0;
                // Being over the cell is not enough: the point must lie in the content rectangle
                // and hit something there. Otherwise the cell is hot but the renderer stays null.
                if (x >= area.left && x < area.right && y >= area.top && y < area.bottom &&
                    r->HitTest(x, y, position) != nullptr) {
                    renderer = r;
                }
            }
        }
    }
    SetHotState(index, cell, content, renderer);
    if (index < 0) {
        gui::SetScreenCursor(gui::TCursor::crDefault);
    }
}

// Compares the new target with the stored one and fires leave events from the inside out
// (renderer, cell, item), then enter events from the outside in. The stored fields change only
// after these events, so the leave handlers still get the old row, cell and point. Repaints and
// tip changes are gathered as flags and carried out afterwards.
void TZemCustomViewTableRenderer::SetHotState(std::int32_t index, TZemTableCell* cell,
                                              gui::TPoint point, TGraphicalRenderer* renderer) {
    bool repaintOld = false;
    bool repaintNew = false;
    bool hide = false;
    bool show = false;
    const bool tipDefined = IsTipTableDefined();
    // Each handler gets its own false flag and the results are combined, so a later handler cannot
    // withdraw a repaint that an earlier one asked for.
    auto ask = [](bool& flag, auto&& call) {
        bool refresh = false;
        call(refresh);
        flag = flag || refresh;
    };
    // 1. Leaving the graphical content.
    if (renderer != m_hotRenderer && m_hotRenderer != nullptr) {
        if (onHotTrackLeaveGraphicalRenderer) {
            ask(repaintOld, [&](bool& r) {
                onHotTrackLeaveGraphicalRenderer(*this, m_hotItemIndex, m_hotCell, m_hotPoint, r);
            });
        }
        // The bare word hottrack gives a cell repainting and the hand cursor without any handler.
        // Leaving comes before entering, so a direct move from one such cell to another ends with
        // the hand.
        if (m_hotCell != nullptr && HasBareWord(m_hotCell->attributeStrings, "hottrack")) {
            repaintOld = true;
            gui::SetScreenCursor(gui::TCursor::crDefault);
        }
        if (tipDefined && customDrawTipTriggerType == TCustomDrawTipTriggerType::ctRenderer) {
            hide = true;
        }
    }
    // 2. Leaving the cell.
    if (m_hotCell != nullptr && (cell != m_hotCell || index != m_hotItemIndex) &&
        onHotTrackLeaveCell) {
        ask(repaintOld, [&](bool& r) { onHotTrackLeaveCell(*this, m_hotItemIndex, m_hotCell, r); });
    }
    // 3. Leaving the item.
    if (index != m_hotItemIndex && m_hotItemIndex >= 0) {
        if (onHotTrackLeaveItem) {
            ask(repaintOld, [&](bool& r) { onHotTrackLeaveItem(*this, m_hotItemIndex, r); });
        }
        if (tipDefined && customDrawTipTriggerType == TCustomDrawTipTriggerType::ctItem) {
            hide = true;
        }
    }
    // The tip is shown unless the handler sets showHint to false; with no handler it is shown.
    auto askShow = [&]() {
        bool showHint = true;
        if (onHotTrackShowHintOverGraphicalRenderer) {
            onHotTrackShowHintOverGraphicalRenderer(*this, index, cell, showHint);
        }
        if (showHint) {
            show = true;
        }
    };
    // 4. Entering the item.
    if (index >= 0 && index != m_hotItemIndex) {
        if (onHotTrackEnterItem) {
            ask(repaintNew, [&](bool& r) { onHotTrackEnterItem(*this, index, r); });
        }
        if (ItemHasTip(index) && customDrawTipTriggerType == TCustomDrawTipTriggerType::ctItem) {
            askShow();
        }
    }
    // 5. Entering the cell.
    if (cell != nullptr && (cell != m_hotCell || index != m_hotItemIndex) && onHotTrackEnterCell) {
        ask(repaintNew, [&](bool& r) { onHotTrackEnterCell(*this, index, cell, r); });
    }
    // 6. Entering or moving over the graphical content.
    if (renderer != nullptr && renderer != m_hotRenderer) {
        if (onHotTrackEnterGraphicalRenderer) {
            ask(repaintNew,
                [&](bool& r) { onHotTrackEnterGraphicalRenderer(*this, index, cell, point, r); });
        }
        if (cell != nullptr && HasBareWord(cell->attributeStrings, "hottrack")) {
            repaintNew = true;
            gui::SetScreenCursor(gui::TCursor::crHandPoint);
        }
        if (ItemHasTip(index) &&
            customDrawTipTriggerType == TCustomDrawTipTriggerType::ctRenderer) {
            askShow();
        }
    } else if (renderer != nullptr && !(point == m_hotPoint) && onHotTrackOverGraphicalRenderer) {
        ask(repaintNew,
            [&](bool& r) { onHotTrackOverGraphicalRenderer(*this, index, cell, point, r); });
    }
    // 7. Repainting the old row.
    const std::int32_t oldIndex = m_hotItemIndex;
    // RefreshItem drops the cached row, which may be the very row that owns the new renderer. Step
    // 10 deals with that.
    if (repaintOld && oldIndex >= 0) {
        RefreshItem(oldIndex);
    }
    // 8. What is cancelled.
    if (repaintOld && index == oldIndex) {
        repaintNew = false;
    }
    // Hide and show cancel out when row and cell are unchanged and only the renderer object
    // differs, as after the row was rebuilt. The tip then stays as it is instead of closing and
    // opening again.
    if (hide && show && index == oldIndex && cell == m_hotCell &&
        (renderer != nullptr) == (m_hotRenderer != nullptr)) {
        hide = false;
        show = false;
    }
    if (hide) {
        m_toolTip.SetText("");
    }
    if (show) {
        // The text only has to be non-empty for the tip to appear; PaintTip draws the content from
        // the tip table and does not use the dot.
        m_toolTip.SetText(".");
    }
    // 9. The new state.
    m_hotItemIndex = index;
    m_hotCell = cell;
    m_hotPoint = point;
    m_hotRenderer = renderer;
    if (repaintNew && index >= 0) {
        RefreshItem(index);
    }
    // 10. The hot renderer of a rebuilt row.
    if (m_hotRenderer != nullptr && !m_items->IsCached(m_hotItemIndex)) {
        TZemCustomViewTableItem* item = m_items->GetTableItem(m_hotItemIndex);
        m_hotRenderer = item->Builder().GetCellRenderer(m_hotCell);
    }
    // 11. Plain tips.
    if (hotTips && (m_hotItemIndex < 0 || !ItemHasTip(m_hotItemIndex))) {
        m_toolTip.SetText(m_hotRenderer != nullptr ? m_hotRenderer->Text() : std::string());
    }
}

void TZemCustomViewTableRenderer::ClearHotState() {
    SetHotState(-1, nullptr, gui::TPoint{-1, -1}, nullptr);
}

bool TZemCustomViewTableRenderer::IsTipTableDefined() const {
    return TToolTip::IsCustomDrawTipSupported() && TipTableDefinition() != kEmptyTableDefinition;
}

// Group rows have no tip, even when a tip table is defined.
bool TZemCustomViewTableRenderer::ItemHasTip(std::int32_t index) {
    return IsTipTableDefined() && !IsGroupRow(index);
}

// Returns false and leaves rect untouched when the hot row has no tip. Otherwise the tip is laid
// out first, because tipRect is the result of that layout.
bool TZemCustomViewTableRenderer::GetTipRect(gui::TRect& rect) {
    if (m_hotItemIndex < 0 || !ItemHasTip(m_hotItemIndex)) {
        return false;
    }
    m_tipItemIndex = m_hotItemIndex;
    m_items->LayoutTip();
    rect = m_items->tipRect;
    return true;
}

// The first 20 percent is solid color1, the last 20 percent solid color2, and the gradient runs
// between them. A length of 200 gives 0 to 40 solid, 40 to 160 gradient and 160 to 200 solid. The
// products are 64 bits wide so that a large length does not overflow.
void TZemCustomViewTableRenderer::PaintTipBackground(gui::TCanvas& canvas, const gui::TRect& r,
                                                     gui::TColor color1, gui::TColor color2) {
    const bool horizontal = tipBackgroundGradientDirection == TGradientDirection::gdHorizontal;
    const std::int32_t length = horizontal ? r.Width() : r.Height();
    const std::int32_t a = static_cast<std::int32_t>(static_cast<std::int64_t>(20) * length / 100);
    const std::int32_t b = static_cast<std::int32_t>(static_cast<std::int64_t>(80) * length / 100);
    auto part = [&](std::int32_t from, std::int32_t to) {
        return horizontal ? gui::TRect{r.left + from, r.top, r.left + to, r.bottom}
                          : gui::TRect{r.left, r.top + from, r.right, r.top + to};
    };
    canvas.brush.style = gui::TBrushStyle::bsSolid;
    canvas.brush.color = color1;
    canvas.FillRect(part(0, a));
    canvas.brush.color = color2;
    canvas.FillRect(part(b, length));
    GradientFillRect(canvas, part(a, b), color1, tipBackgroundGradientDirection, color2);
}

void TZemCustomViewTableRenderer::PaintTip(gui::TCanvas& canvas, const gui::TRect& rect) {
    if (m_hotItemIndex < 0 || !ItemHasTip(m_hotItemIndex)) {
        return;
    }
    std::vector<std::string> errors;
    try {
        // Laid out again because the hot row may have changed since GetTipRect was asked for the
        // size.
        m_items->LayoutTip();
        // The background reaches 2 pixels beyond the rectangle on each side, while the cells below
        // are placed from the rectangle itself.
        const gui::TRect background = gui::InflateRect(rect, 2, 2);
        if (tipBackgroundGradientColor1 == tipBackgroundGradientColor2) {
            canvas.brush.style = gui::TBrushStyle::bsSolid;
            canvas.brush.color = tipBackgroundGradientColor1;
            canvas.FillRect(background);
        } else {
            PaintTipBackground(canvas, background, tipBackgroundGradientColor1,
                               tipBackgroundGradientColor2);
        }
        TZemCustomViewTableItem* item = m_items->GetTableItem(m_hotItemIndex);
        for (auto& row : m_items->tipTable.Rows()) {
            for (auto& cell : row->cells) {
                PaintCell(canvas, item->TipBuilder(), *cell,
                          gui::OffsetRect(cell->rect, rect.left, rect.top), errors);
            }
        }
    } catch (const std::exception& e) {
        CollectCanvasError(errors, e.what());
    }
    ReportCanvasErrors(TRendererItemType::ritTip, errors);
}

// The pointer may have left the rows by the time the tip opens. If no row lies under it now, the
// text is emptied and the tip updated at once.
void TZemCustomViewTableRenderer::TipShow() {
    if (View() == nullptr) {
        return;
    }
    const gui::TPoint p = View()->CursorPos();
    if (m_metrics->ItemAtPoint(
            gui::TPoint{p.x + View()->HorzScrollPos(), p.y + View()->VertScrollPos()}) == -1) {
        m_toolTip.SetText("");
        m_toolTip.Update();
    }
}

// Expands, collapses or toggles the selected group rows through events; the renderer keeps no
// expansion state of its own. The begin and end events surround the work for each of these keys,
// even when no group row is selected.
void TZemCustomViewTableRenderer::KeyDown(std::uint16_t& key, gui::TShiftState) {
    if (View() == nullptr) {
        return;
    }
    std::function<void(TZemCustomViewTableRenderer&, std::int32_t)>* event = nullptr;
    bool readOnce = false;
    if (key == gui::VK_ADD || key == gui::VK_RIGHT) {
        event = &onItemExpand;
        readOnce = true;
    } else if (key == gui::VK_SUBTRACT || key == gui::VK_LEFT) {
        event = &onItemCollapse;
    } else if (key == gui::VK_RETURN) {
        event = &onItemToggleExpansion;
    } else {
        return;
    }
    if (onExpansionChangeBegin) {
        onExpansionChangeBegin(*this);
    }
    // The end event is fired from a destructor, so it still follows the begin event when a handler
    // throws.
    struct End {
        TZemCustomViewTableRenderer& r;
        ~End() {
            if (r.onExpansionChangeEnd) {
                r.onExpansionChangeEnd(r);
            }
        }
    } end{*this};
    // The selected rows, by position among the selected ones.
    auto selectedAt = [this](std::int32_t n) {
        std::int32_t seen = 0;
        for (std::int32_t i = 0; i < m_items->GetCount(); ++i) {
            if (View()->GetSelected(i) && seen++ == n) {
                return i;
            }
        }
        return -1;
    };
    const std::int32_t count = View()->GetSelectedCount();
    // Expanding uses the selection count taken before the first event. Collapsing and toggling
    // read it again each round, so the loop ends sooner if the handlers shrink the selection.
    for (std::int32_t n = 0; n < (readOnce ? count : View()->GetSelectedCount()); ++n) {
        const std::int32_t index = selectedAt(n);
        if (index >= 0 && IsGroupRow(index) && *event) {
            (*event)(*this, index);
        }
    }
}

// Tries each row once, beginning at start and wrapping around: with 5 rows and start 3 the order
// is 3, 4, 0, 1, 2. The first match becomes the sole selection, gets the focus and is scrolled
// into view. Start must not be negative.
bool TZemCustomViewTableRenderer::SpeedSearch(
    std::int32_t start, const std::function<bool(const std::string&)>& matches) {
    if (!onFetchItemSpeedSearchText || View() == nullptr) {
        return false;
    }
    const std::int32_t count = m_items->GetCount();
    if (count == 0) {
        return false;
    }
    gui::SetScreenCursor(gui::TCursor::crHourGlass);
    // The destructor puts the cursor back on every way out, including an exception from a handler
    // or from matches.
    struct Restore {
        ~Restore() { gui::SetScreenCursor(gui::TCursor::crDefault); }
    } restore;
    for (std::int32_t n = 0; n < count; ++n) {
        const std::int32_t index = (start + n) % count;
        std::string text;
        onFetchItemSpeedSearchText(*this, index, text);
        // Rows with empty text are never offered to matches, so SpeedSearchChar can read the first
        // character without a test.
        if (!text.empty() && matches(text)) {
            View()->ClearSelection();
            View()->SelectItem(index, true);
            View()->FocusItem(index);
            View()->ScrollIntoView(index);
            return true;
        }
    }
    return false;
}

namespace {
// Folds case for ASCII letters only; other characters must match exactly. "A" finds "a", but an
// accented capital does not find its small form.
std::u32string LowerChars(const std::string& utf8) {
    std::u32string chars = Utf8ToChars(utf8);
    for (char32_t& c : chars) {
        if (c < 0x80) {
            c = static_cast<char32_t>(std::tolower(static_cast<int>(c)));
        }
    }
    return chars;
}
}  // namespace

// The search begins after the focused row, so pressing the same letter again moves on to the next
// match, and past the last row it starts from the top. With no focused row (-1) it begins at row
// 0.
bool TZemCustomViewTableRenderer::SpeedSearchChar(char32_t ch) {
    std::int32_t start = View() != nullptr ? View()->FocusedIndex() + 1 : 0;
    if (start >= m_items->GetCount()) {
        start = 0;
    }
    const char32_t wanted = LowerChars(CharsToUtf8(std::u32string(1, ch)))[0];
    return SpeedSearch(start,
                       [wanted](const std::string& text) { return LowerChars(text)[0] == wanted; });
}

// The search begins at the focused row itself, unlike SpeedSearchChar, so the row found for "a"
// stays selected when the text grows to "ab" and still matches.
bool TZemCustomViewTableRenderer::SpeedSearchText(const std::string& text) {
    const std::int32_t start = View() != nullptr ? std::max(0, View()->FocusedIndex()) : 0;
    const std::u32string wanted = LowerChars(text);
    return SpeedSearch(start, [&wanted](const std::string& candidate) {
        // Tests for a prefix. A candidate shorter than the wanted text does not match, and an
        // empty wanted text matches the first row that has any text.
        return LowerChars(candidate).compare(0, wanted.size(), wanted) == 0;
    });
}

void TZemCustomViewTableRenderer::ViewMessage(TMessage& message) {
    if (View() == nullptr) {
        return;
    }
    const gui::TPoint cursor = View()->CursorPos();
    switch (message.msg) {
        case WM_HSCROLL:
        case WM_VSCROLL:
            if (onScroll) {
                onScroll(*this);
            }
            // Scrolling moves the rows under a pointer that stands still, so the hot row is worked
            // out again at the cursor's position. The shift state is passed as 0, so a held Ctrl
            // has no effect here.
            HotTrackAt(0, cursor.x, cursor.y);
            break;
        case CM_MOUSELEAVE:
            ClearHotState();
            break;
        case WM_SIZE:
            // The capacity depends on the client height, so it follows the window's size.
            UpdateCacheCapacity();
            break;
        case WM_KEYDOWN:
            // Modifier keys can change the hot state without a mouse move: pressing Ctrl, for one,
            // clears it. The shift state is read from lParam in this message and from wParam in
            // the button message below.
            if (message.wParam == gui::VK_SHIFT || message.wParam == gui::VK_CONTROL ||
                message.wParam == gui::VK_MENU) {
                HotTrackAt(static_cast<gui::TShiftState>(message.lParam), cursor.x, cursor.y);
            }
            break;
        case WM_LBUTTONDOWN: {
            // X is in the low 32 bits and y in the high 32 bits: 0x0000001400000064 gives x 100
            // and y 20.
            const auto x = static_cast<std::int32_t>(message.lParam & 0xFFFFFFFF);
            const auto y = static_cast<std::int32_t>(message.lParam >> 32);
            // The hot state is brought up to the clicked point before the link on the empty text
            // is tested.
            HotTrackAt(static_cast<gui::TShiftState>(message.wParam), x, y);
            EmptyTextLinkClick(x, y);
            break;
        }
        case WM_CREATE:
            // A window made again: the tip follows it.
            m_toolTip.SetParent(nullptr);
            m_toolTip.SetParent(View());
            break;
        case WM_DESTROY:
            // The tip must not stay attached to a window that is going away; WM_CREATE attaches it
            // again.
            m_toolTip.SetParent(nullptr);
            break;
        default:
            break;
    }
}

}  // namespace toolkit
