#include "platform/TreeView.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTreeWidget>

#include <algorithm>
#include <list>

namespace platform {
namespace {

std::vector<std::uint32_t> ToPixels(const QImage& image) {
    const QImage straight = image.convertToFormat(QImage::Format_ARGB32);
    std::vector<std::uint32_t> out;
    out.reserve(static_cast<std::size_t>(straight.width()) *
                static_cast<std::size_t>(straight.height()));
    for (int y = 0; y < straight.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
        out.insert(out.end(), line, line + straight.width());
    }
    return out;
}

QImage FromPixels(const std::vector<std::uint32_t>& argb, int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            line[x] = argb[static_cast<std::size_t>(y * width + x)];
        }
    }
    return image;
}

class ThemeWatcher : public QObject {
public:
    std::list<std::function<void()>> handlers;
    void Fire() {
        for (const auto& handler : handlers) {
            handler();
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == QCoreApplication::instance() &&
            (event->type() == QEvent::ApplicationPaletteChange ||
             event->type() == QEvent::ThemeChange || event->type() == QEvent::StyleChange)) {
            Fire();
        }
        return QObject::eventFilter(watched, event);
    }
};

ThemeWatcher& Watcher() {
    static ThemeWatcher* watcher = [] {
        auto* w = new ThemeWatcher();
        if (QCoreApplication::instance() != nullptr) {
            QCoreApplication::instance()->installEventFilter(w);
        }
        return w;
    }();
    return *watcher;
}

}  // namespace

std::vector<std::uint32_t> DrawButtonPictures() {
    QImage strip(128, 16, QImage::Format_ARGB32_Premultiplied);
    const QPalette palette = QApplication::palette();
    strip.fill(palette.color(QPalette::Base));
    QStyle* style = QApplication::style();
    QPainter painter(&strip);
    for (int n = 1; n <= 7; ++n) {
        const bool radio = n == 5 || n == 6;
        QStyleOptionButton option;
        option.palette = palette;
        const int w = style->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth
                                               : QStyle::PM_IndicatorWidth);
        const int h = style->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorHeight
                                               : QStyle::PM_IndicatorHeight);
        option.rect = QRect(16 * n + (16 - w) / 2, (16 - h) / 2, w, h);
        const bool disabled = n == 4 || n == 7;
        option.state = disabled ? QStyle::State_None : QStyle::State_Enabled;
        if (!disabled) {
            option.palette.setCurrentColorGroup(QPalette::Active);
        } else {
            option.palette.setCurrentColorGroup(QPalette::Disabled);
        }
        option.state |= n == 2 || n == 6 || n == 7 ? QStyle::State_On
                        : n == 3                   ? QStyle::State_NoChange
                                                   : QStyle::State_Off;
        style->drawPrimitive(radio ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox,
                             &option, &painter);
    }
    painter.end();
    return ToPixels(strip);
}

std::shared_ptr<void> WatchThemeChanges(std::function<void()> fn) {
    ThemeWatcher& watcher = Watcher();
    watcher.handlers.push_back(std::move(fn));
    auto position = std::prev(watcher.handlers.end());
    return std::shared_ptr<void>(nullptr,
                                 [position](void*) { Watcher().handlers.erase(position); });
}

void SimulateThemeChangeForTesting() {
    Watcher().Fire();
}

class TreeWidget : public QTreeWidget {
public:
    explicit TreeWidget(TreeView* owner) : owner_(owner) {
        setHeaderHidden(true);
        setIconSize(QSize(16, 16));
    }
    void Detach() { owner_ = nullptr; }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const QString text = event->text();
        if (owner_ != nullptr && owner_->onKeyPress && !text.isEmpty()) {
            char32_t key = text.toUcs4().value(0);
            owner_->onKeyPress(key);
            if (key == 0) {
                event->accept();
                return;
            }
        }
        QTreeWidget::keyPressEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override {
        Pressed(*event);
        const bool primary = event->button() == Qt::LeftButton;
        pressing_ = primary;
        QTreeWidget::mousePressEvent(event);
        pressing_ = false;
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        Pressed(*event);
        QTreeWidget::mouseDoubleClickEvent(event);
        QTreeWidgetItem* item = itemAt(event->position().toPoint());
        if (item != nullptr && event->button() == Qt::LeftButton && owner_ != nullptr &&
            owner_->onNodeDoubleClicked) {
            owner_->onNodeDoubleClicked(reinterpret_cast<TreeView::Node*>(item));
        }
    }

public:
    bool pressing_ = false;
    void HandleOwnKey(QKeyEvent* event) { QTreeWidget::keyPressEvent(event); }

protected:
private:
    void Pressed(const QMouseEvent& event) {
        QTreeWidgetItem* item = itemAt(event.position().toPoint());
        if (item != nullptr && event.button() == Qt::LeftButton && owner_ != nullptr &&
            owner_->onNodePressed) {
            owner_->onNodePressed(reinterpret_cast<TreeView::Node*>(item));
        }
    }
    TreeView* owner_;
};

struct TreeView::Impl {
    TreeWidget* tree = nullptr;
};

namespace {
QTreeWidgetItem* ItemOf(TreeView::Node* node) {
    return reinterpret_cast<QTreeWidgetItem*>(node);
}
TreeView::Node* NodeOf(QTreeWidgetItem* item) {
    return reinterpret_cast<TreeView::Node*>(item);
}
}  // namespace

TreeView::TreeView() : impl_(std::make_unique<Impl>()) {
    impl_->tree = new TreeWidget(this);
    QObject::connect(impl_->tree, &QTreeWidget::currentItemChanged,
                     [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
                         if (onSelectionChanged) {
                             onSelectionChanged(NodeOf(current));
                         }
                     });
}

TreeView::~TreeView() {
    impl_->tree->Detach();
    QObject::disconnect(impl_->tree, nullptr, nullptr, nullptr);
    delete impl_->tree;
}

TreeView::Node* TreeView::AddNode(Node* parent, const std::string& text) {
    auto* item =
        parent != nullptr ? new QTreeWidgetItem(ItemOf(parent)) : new QTreeWidgetItem(impl_->tree);
    item->setText(0, QString::fromUtf8(text.c_str()));
    return NodeOf(item);
}

void TreeView::Clear() {
    impl_->tree->clear();
}

std::string TreeView::NodeText(Node* node) const {
    return ItemOf(node)->text(0).toStdString();
}

TreeView::Node* TreeView::NodeParent(Node* node) const {
    return NodeOf(ItemOf(node)->parent());
}

std::int32_t TreeView::ChildCount(Node* parent) const {
    return parent != nullptr ? ItemOf(parent)->childCount() : impl_->tree->topLevelItemCount();
}

TreeView::Node* TreeView::Child(Node* parent, std::int32_t index) const {
    return NodeOf(parent != nullptr ? ItemOf(parent)->child(index)
                                    : impl_->tree->topLevelItem(index));
}

void TreeView::SetNodePicture(Node* node, const std::vector<std::uint32_t>& argb16x16) {
    if (argb16x16.size() != 256) {
        ItemOf(node)->setIcon(0, QIcon());
        return;
    }
    ItemOf(node)->setIcon(0, QIcon(QPixmap::fromImage(FromPixels(argb16x16, 16, 16))));
}

void TreeView::SetNodePicture(Node* node, std::int32_t width, std::int32_t height,
                              const std::vector<std::uint32_t>& argb) {
    if (width <= 0 || height <= 0 ||
        argb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        ItemOf(node)->setIcon(0, QIcon());
        return;
    }
    const QSize size = impl_->tree->iconSize();
    if (width > size.width() || height > size.height()) {
        impl_->tree->setIconSize(
            QSize(std::max(width, size.width()), std::max(height, size.height())));
    }
    ItemOf(node)->setIcon(0, QIcon(QPixmap::fromImage(FromPixels(argb, width, height))));
}

void TreeView::SetNodeTextColor(Node* node, std::int32_t rgb) {
    if (rgb < 0) {
        ItemOf(node)->setData(0, Qt::ForegroundRole, QVariant());
        return;
    }
    ItemOf(node)->setForeground(0, QBrush(QColor::fromRgb(static_cast<QRgb>(rgb))));
}

std::int32_t TreeView::NodeTextColor(Node* node) const {
    const QVariant value = ItemOf(node)->data(0, Qt::ForegroundRole);
    if (!value.isValid()) {
        return -1;
    }
    return static_cast<std::int32_t>(value.value<QBrush>().color().rgb() & 0xFFFFFF);
}

TreeView::Node* TreeView::Selected() const {
    return NodeOf(impl_->tree->currentItem());
}

void TreeView::Select(Node* node) {
    impl_->tree->setCurrentItem(ItemOf(node));
}

void TreeView::Expand(Node* node) {
    ItemOf(node)->setExpanded(true);
}

bool TreeView::IsExpanded(Node* node) const {
    return ItemOf(node)->isExpanded();
}

void TreeView::PressKey(Key key) {
    // Left and Right as the desktop trees have them, whatever the style says: Left folds an
    // unfolded node, else goes to its parent; Right unfolds a folded node, else goes to its
    // first child.
    QTreeWidgetItem* current = impl_->tree->currentItem();
    if (key == Key::left || key == Key::right) {
        if (current == nullptr) {
            return;
        }
        const bool open = current->isExpanded() && current->childCount() > 0;
        if (key == Key::left) {
            if (open) {
                current->setExpanded(false);
            } else if (current->parent() != nullptr) {
                impl_->tree->setCurrentItem(current->parent());
            }
        } else if (current->childCount() > 0) {
            if (open) {
                impl_->tree->setCurrentItem(current->child(0));
            } else {
                current->setExpanded(true);
            }
        }
        return;
    }
    Qt::Key code = Qt::Key_unknown;
    switch (key) {
        case Key::up:
            code = Qt::Key_Up;
            break;
        case Key::down:
            code = Qt::Key_Down;
            break;
        case Key::left:
        case Key::right:
            return;
        case Key::pageUp:
            code = Qt::Key_PageUp;
            break;
        case Key::pageDown:
            code = Qt::Key_PageDown;
            break;
        case Key::home:
            code = Qt::Key_Home;
            break;
        case Key::end:
            code = Qt::Key_End;
            break;
    }
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
    QApplication::sendEvent(impl_->tree, &press);
}

void TreeView::TypeCharacter(char32_t& key) {
    if (key == 0) {
        return;
    }
    const QString text = QString::fromUcs4(&key, 1);
    if (onKeyPress) {
        onKeyPress(key);
        if (key == 0) {
            return;
        }
    }
    // The view's own handling only (onKeyPress has had the character).
    QKeyEvent press(QEvent::KeyPress, key == U' ' ? Qt::Key_Space : Qt::Key_unknown, Qt::NoModifier,
                    text);
    impl_->tree->HandleOwnKey(&press);
}

void TreeView::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width,
                         std::int32_t height) {
    impl_->tree->setGeometry(left, top, width, height);
}

void TreeView::Show() {
    impl_->tree->show();
}

void* TreeView::NativeWidget() const {
    return impl_->tree;
}

std::vector<std::uint32_t> TreeView::Grab(std::int32_t& width, std::int32_t& height) {
    const QImage image = impl_->tree->grab().toImage();
    width = image.width();
    height = image.height();
    return ToPixels(image);
}

void TreeView::PressForTesting(Node* node) {
    const QRect rect = impl_->tree->visualItemRect(ItemOf(node));
    const QPoint at = rect.center();
    QMouseEvent press(QEvent::MouseButtonPress, at, impl_->tree->viewport()->mapToGlobal(at),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(impl_->tree->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, impl_->tree->viewport()->mapToGlobal(at),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(impl_->tree->viewport(), &release);
}

bool TreeView::PrimaryPressInProgress() const {
    return impl_->tree->pressing_;
}

void TreeView::DoubleClickForTesting(Node* node) {
    const QRect rect = impl_->tree->visualItemRect(ItemOf(node));
    const QPoint at = rect.center();
    const QPoint global = impl_->tree->viewport()->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(impl_->tree->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(impl_->tree->viewport(), &release);
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(impl_->tree->viewport(), &twice);
    QApplication::sendEvent(impl_->tree->viewport(), &release);
}

void TreeView::TypeForTesting(char32_t key) {
    const QString text = QString::fromUcs4(&key, 1);
    QKeyEvent press(QEvent::KeyPress, key == U' ' ? Qt::Key_Space : Qt::Key_unknown, Qt::NoModifier,
                    text);
    QApplication::sendEvent(impl_->tree, &press);
}

}  // namespace platform
