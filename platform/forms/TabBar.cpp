/*
 * Draws and handles a tab bar whose tabs wrap into several rows. TabRows keeps the captions and
 * the current index, and Layout derives every rectangle from these and the width. Painting, hit
 * testing and the size queries all call Layout afresh, so they agree without a cache to
 * invalidate. A mouse press goes through Choose, which sets the index and then runs onChange.
 */
#include "FormsInternal.h"

namespace platform::forms {

using namespace internal;

namespace {

// Tabs laid out in rows that fit the bar's width, drawn by the style as tabs.
class TabRows : public QWidget {
public:
    explicit TabRows(QWidget* parent) : QWidget(parent) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QStringList captions;
    // -1 while there are no tabs; AddTab makes the first one current.
    int current = -1;
    std::function<void(int)> clicked;

    // The style options for one tab, without its rectangle, which the painting code fills in. The
    // index must be valid.
    QStyleOptionTab OptionOf(int index) const {
        QStyleOptionTab option;
        option.initFrom(this);
        option.shape = QTabBar::RoundedNorth;
        option.text = captions[index];
        // initFrom copies the state of the whole widget, so focus or hover would otherwise show on
        // each tab at once.
        option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
        if (index == current) {
            option.state |= QStyle::State_Selected;
        }
        return option;
    }
    // The first tab's height serves for all rows, as the measured content height comes from the
    // font and not from the caption.
    int RowHeight() const {
        if (captions.isEmpty()) {
            return 0;
        }
        return TabSize(0).height();
    }
    int TabWidth(int index) const { return TabSize(index).width(); }
    // As a tab bar measures its tabs: the text with the style's spaces around it.
    QSize TabSize(int index) const {
        QStyleOptionTab option = OptionOf(index);
        const int hSpace = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, this);
        const int vSpace = style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &option, this);
        const QFontMetrics metrics = fontMetrics();
        const QSize contents(metrics.size(Qt::TextShowMnemonic, captions[index]).width() + hSpace,
                             metrics.height() + vSpace);
        return style()->sizeFromContents(QStyle::CT_TabBarTab, &option, contents, this);
    }
    // Each tab's row (0: the top one) and its place: the rows fill the width from the left,
    // and the row holding the selected tab comes last, next to the page.
    std::vector<QRect> Layout(int* rowCount = nullptr) const {
        std::vector<QRect> rects(static_cast<std::size_t>(captions.size()));
        std::vector<int> row(rects.size());
        // At least 1, so a bar that has no width yet still gives tabs a positive width.
        const int available = std::max(1, width());
        int rows = captions.isEmpty() ? 0 : 1;
        int x = 0;
        for (int i = 0; i < captions.size(); ++i) {
            // A tab wider than the bar is cut to the bar's width.
            const int w = std::min(TabWidth(i), available);
            // The test on x keeps a row from staying empty. In a bar 100 wide, tabs of 40, 40 and
            // 50 put the third in a new row, since 80 + 50 exceeds 100.
            if (x > 0 && x + w > available) {
                ++rows;
                x = 0;
            }
            rects[static_cast<std::size_t>(i)] = QRect(x, 0, w, 0);
            row[static_cast<std::size_t>(i)] = rows - 1;
            x += w;
        }
        // Without a valid selection the last row counts as selected, which leaves the order
        // unchanged.
        const int selectedRow = current >= 0 && current < captions.size()
                                    ? row[static_cast<std::size_t>(current)]
                                    : rows - 1;
        const int height = RowHeight();
        for (std::size_t i = 0; i < rects.size(); ++i) {
            // The rows turn round so that the selected one is the last.
            const int shown = (row[i] - selectedRow - 1 + 2 * rows) % std::max(1, rows);
            // setTop moves only the top edge and so alters the height, which is why the height is
            // set after it.
            rects[i].setTop(shown * height);
            rects[i].setHeight(height);
        }
        // The tabs of a row but the last one share out the width that is left.
        for (int r = 0; r < rows && rows > 1; ++r) {
            std::vector<std::size_t> members;
            int used = 0;
            for (std::size_t i = 0; i < rects.size(); ++i) {
                if (row[i] == r) {
                    members.push_back(i);
                    used += rects[i].width();
                }
            }
            const int spare = available - used;
            int shift = 0;
            for (std::size_t k = 0; k < members.size(); ++k) {
                QRect& rect = rects[members[k]];
                // The difference of two rounded shares loses no pixel: 20 spare over three tabs
                // gives 6, 7 and 7.
                const int extra =
                    spare * static_cast<int>(k + 1) / static_cast<int>(members.size()) -
                    spare * static_cast<int>(k) / static_cast<int>(members.size());
                // Each tab moves by what the tabs before it have gained, so no gaps or overlaps
                // arise.
                rect.moveLeft(rect.left() + shift);
                rect.setWidth(rect.width() + extra);
                shift += extra;
            }
        }
        if (rowCount != nullptr) {
            *rowCount = rows;
        }
        return rects;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const std::vector<QRect> rects = Layout();
        for (int i = 0; i < captions.size(); ++i) {
            if (i == current) {
                continue;
            }
            QStyleOptionTab option = OptionOf(i);
            option.rect = rects[static_cast<std::size_t>(i)];
            style()->drawControl(QStyle::CE_TabBarTab, &option, &painter, this);
        }
        // The selected tab last, over its neighbours.
        if (current >= 0 && current < captions.size()) {
            QStyleOptionTab option = OptionOf(current);
            option.rect = rects[static_cast<std::size_t>(current)];
            style()->drawControl(QStyle::CE_TabBarTab, &option, &painter, this);
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        const std::vector<QRect> rects = Layout();
        for (std::size_t i = 0; i < rects.size(); ++i) {
            // Tests the same rectangles that were painted; a press beside the tabs goes on to
            // QWidget.
            if (rects[i].contains(event->position().toPoint()) && clicked) {
                clicked(static_cast<int>(i));
                return;
            }
        }
        QWidget::mousePressEvent(event);
    }
};

TabRows* Tabs(void* widget) {
    return static_cast<TabRows*>(W(widget));
}

}  // namespace

TTabBar::TTabBar(TContainer* parent) : TControl(new TabRows(ParentWidget(parent))) {
    // Mouse presses take the same path as Choose called from code.
    Tabs(m_widget)->clicked = [this](int index) { Choose(index); };
}
std::int32_t TTabBar::AddTab(const std::string& caption) {
    TabRows* tabs = Tabs(m_widget);
    tabs->captions.push_back(Q(caption));
    // The first tab is selected silently, without onChange.
    if (tabs->current < 0) {
        tabs->current = 0;
    }
    tabs->update();
    return static_cast<std::int32_t>(tabs->captions.size()) - 1;
}
std::int32_t TTabBar::Count() const {
    return static_cast<std::int32_t>(Tabs(m_widget)->captions.size());
}
std::string TTabBar::Caption(std::int32_t index) const {
    const TabRows* tabs = Tabs(m_widget);
    return index >= 0 && index < tabs->captions.size() ? U(tabs->captions[index]) : std::string();
}
// Ignores an index out of range and never runs onChange; Choose is the call that notifies.
void TTabBar::SetIndex(std::int32_t index) {
    TabRows* tabs = Tabs(m_widget);
    if (index >= 0 && index < tabs->captions.size()) {
        tabs->current = index;
        tabs->update();
    }
}
std::int32_t TTabBar::Index() const {
    return Tabs(m_widget)->current;
}
void TTabBar::Choose(std::int32_t index) {
    SetIndex(index);
    // Runs even if the chosen tab was already current.
    if (onChange) {
        onChange();
    }
}
// Depends on the present width through the number of rows, so ask again after the bar is resized
// or a tab is added.
std::int32_t TTabBar::TabHeight() const {
    return RowCount() * Tabs(m_widget)->RowHeight();
}
std::int32_t TTabBar::RowCount() const {
    int rows = 0;
    Tabs(m_widget)->Layout(&rows);
    return rows;
}
void TTabBar::TabRect(std::int32_t index, std::int32_t& left, std::int32_t& top,
                      std::int32_t& width, std::int32_t& height) const {
    const std::vector<QRect> rects = Tabs(m_widget)->Layout();
    // A bad index yields an empty rectangle, so all four results are 0.
    const QRect rect = index >= 0 && static_cast<std::size_t>(index) < rects.size()
                           ? rects[static_cast<std::size_t>(index)]
                           : QRect();
    left = rect.left();
    top = rect.top();
    width = rect.width();
    height = rect.height();
}

}  // namespace platform::forms
