/*
 * Presents a flat table on a QTreeWidget: each row is a top-level item, and a row's index is its
 * position among them. The tree holds all the data, so indexes shift when rows are inserted or
 * deleted. Qt's signals are passed to the control's handlers, and ClickColumn and DoubleClick let
 * code raise the same events. Lookups by a bad index find no item and are answered with nothing,
 * false or an empty row.
 */
#include "FormsInternal.h"

namespace platform::forms {

using namespace internal;

namespace {
QTreeWidget* Tree(void* widget) {
    return static_cast<QTreeWidget*>(W(widget));
}
}  // namespace

TListView::TListView(TContainer* parent) : TControl(new QTreeWidget(ParentWidget(parent))) {
    QTreeWidget* tree = Tree(m_widget);
    tree->setRootIsDecorated(false);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets the view take one row's height for all instead of measuring each, which matters for
    // long lists.
    tree->setUniformRowHeights(true);
    // The header reports no clicks until SetColumnsClickable turns them on.
    tree->header()->setSectionsClickable(false);
    QObject::connect(tree->header(), &QHeaderView::sectionClicked,
                     [this](int column) { ClickColumn(column); });
    // Qt also emits this when the selection changes from code, so SetSelected can run onSelect.
    QObject::connect(tree, &QTreeWidget::itemSelectionChanged, [this] {
        if (onSelect) {
            onSelect();
        }
    });
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, [this] {
        if (onDoubleClick) {
            onDoubleClick();
        }
    });
}
void TListView::SetColumns(const std::vector<std::pair<std::string, std::int32_t>>& columns) {
    QTreeWidget* tree = Tree(m_widget);
    QStringList labels;
    for (const auto& [caption, width] : columns) {
        labels << Q(caption);
    }
    // The count comes first, so that the labels and widths below have columns to apply to.
    tree->setColumnCount(static_cast<int>(columns.size()));
    tree->setHeaderLabels(labels);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        tree->setColumnWidth(static_cast<int>(i), columns[i].second);
    }
}
void TListView::SetColumnsClickable(bool clickable) {
    Tree(m_widget)->header()->setSectionsClickable(clickable);
}
void TListView::ClickColumn(std::int32_t column) {
    if (onColumnClick) {
        onColumnClick(column);
    }
}
void TListView::SetColumnWidth(std::int32_t column, std::int32_t width) {
    Tree(m_widget)->setColumnWidth(column, width);
}
std::int32_t TListView::ColumnWidth(std::int32_t column) const {
    return Tree(m_widget)->columnWidth(column);
}
// The width columns can fill without a horizontal scroll bar. Room for the vertical bar is taken
// off even when it is hidden: 300 wide with a frame of 1 and a bar of 16 leaves 282.
std::int32_t TListView::ColumnSpace() const {
    const QTreeWidget* tree = Tree(m_widget);
    return tree->width() - 2 * tree->frameWidth() -
           tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree);
}
void TListView::Clear() {
    Tree(m_widget)->clear();
}
// Inserting at the current count appends; the result is the new row's index.
std::int32_t TListView::AddRow(const std::vector<std::string>& cells) {
    InsertRow(RowCount(), cells);
    return RowCount() - 1;
}
void TListView::InsertRow(std::int32_t index, const std::vector<std::string>& cells) {
    auto* item = new QTreeWidgetItem();
    // The item has to be in the tree, which then owns it, before SetRow can find it by index.
    Tree(m_widget)->insertTopLevelItem(index, item);
    SetRow(index, cells);
}
void TListView::SetRow(std::int32_t index, const std::vector<std::string>& cells) {
    QTreeWidgetItem* item = Tree(m_widget)->topLevelItem(index);
    if (item == nullptr) {
        return;
    }
    // Only the given cells are written: two cells in a row of three columns leave the third as it
    // was.
    for (std::size_t i = 0; i < cells.size(); ++i) {
        item->setText(static_cast<int>(i), Q(cells[i]));
    }
}
void TListView::DeleteRow(std::int32_t index) {
    // Taking the item out hands its ownership to us, hence the delete. A bad index yields null,
    // and deleting that does nothing.
    delete Tree(m_widget)->takeTopLevelItem(index);
}
std::int32_t TListView::RowCount() const {
    return Tree(m_widget)->topLevelItemCount();
}
std::vector<std::string> TListView::Row(std::int32_t index) const {
    std::vector<std::string> cells;
    QTreeWidgetItem* item = Tree(m_widget)->topLevelItem(index);
    if (item != nullptr) {
        // Goes by the column count, so cells never filled come back as empty strings.
        for (int i = 0; i < Tree(m_widget)->columnCount(); ++i) {
            cells.push_back(U(item->text(i)));
        }
    }
    return cells;
}
// Works on the rows present at the time of the call.
void TListView::SetCheckBoxes(bool shown) {
    for (int i = 0; i < RowCount(); ++i) {
        QTreeWidgetItem* item = Tree(m_widget)->topLevelItem(i);
        if (shown) {
            // Qt draws a box only where a check state is stored. An item without one reads as
            // unchecked, so writing the value back makes the box appear and keeps existing ticks.
            item->setCheckState(0, item->checkState(0));
        } else {
            // An invalid value removes the stored state, and the box and its tick with it.
            item->setData(0, Qt::CheckStateRole, QVariant());
        }
    }
}
void TListView::SetRowChecked(std::int32_t index, bool checked) {
    if (QTreeWidgetItem* item = Tree(m_widget)->topLevelItem(index)) {
        // Storing a state also gives the row a box if it had none.
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    }
}
bool TListView::RowChecked(std::int32_t index) const {
    QTreeWidgetItem* item = Tree(m_widget)->topLevelItem(index);
    return item != nullptr && item->checkState(0) == Qt::Checked;
}
void TListView::SetSelected(std::int32_t index) {
    QTreeWidget* tree = Tree(m_widget);
    QTreeWidgetItem* item = index < 0 ? nullptr : tree->topLevelItem(index);
    if (item == nullptr) {
        // Selection and current item are separate in Qt, so both are reset.
        tree->clearSelection();
        tree->setCurrentItem(nullptr);
        return;
    }
    tree->setCurrentItem(item);
    item->setSelected(true);
    tree->scrollToItem(item);
}
// Gives -1 when nothing is selected; single selection makes the first item the only one.
std::int32_t TListView::Selected() const {
    const QList<QTreeWidgetItem*> items = Tree(m_widget)->selectedItems();
    return items.isEmpty() ? -1 : Tree(m_widget)->indexOfTopLevelItem(items.first());
}
void TListView::DoubleClick(std::int32_t index) {
    // Selecting comes first, so the handler finds the row through Selected().
    SetSelected(index);
    if (Enabled() && onDoubleClick) {
        onDoubleClick();
    }
}

}  // namespace platform::forms
