/*
 * Offers data to other programs by drag and drop or the clipboard, and turns file lists into URI
 * lists and back. RunDrag and SetClipboardData wrap the caller's TransferData in a LazyMimeData,
 * which shares its ownership and asks it for bytes when Qt wants a type. WaitForDragStart comes
 * before a drag: it runs a nested event loop with a DragStartFilter on the application, and the
 * filter applies MoveStartsDrag to the mouse moves. The replaceable test loop is the one piece of
 * state kept between calls.
 */
#include "platform/DataTransfer.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <cstdlib>

namespace platform {
namespace {

// Mime data whose bytes come from the transfer data when a target reads them.
class LazyMimeData : public QMimeData {
public:
    // The type list is read once here, so later changes in what MimeTypes returns are not seen by
    // formats or hasFormat.
    explicit LazyMimeData(std::shared_ptr<TransferData> data) : data_(std::move(data)) {
        for (const std::string& type : data_->MimeTypes()) {
            types_.append(QString::fromStdString(type));
        }
    }
    QStringList formats() const override { return types_; }
    bool hasFormat(const QString& type) const override { return types_.contains(type); }

protected:
    // Qt calls this from QMimeData::data. An invalid QVariant stands for an unlisted type, a
    // refusal by GetBytes and an exception alike, so the reader sees no data in all three cases.
    QVariant retrieveData(const QString& type, QMetaType) const override {
        if (!types_.contains(type)) {
            return {};
        }
        std::string bytes;
        try {
            if (!data_->GetBytes(type.toStdString(), bytes)) {
                return {};
            }
        } catch (...) {
            // No exception crosses the desktop's drag loop.
            return {};
        }
        // This QByteArray constructor makes a deep copy, which is needed because bytes dies on
        // return.
        return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }

private:
    std::shared_ptr<TransferData> data_;
    QStringList types_;
};

// Holds the replacement loop in a function-local static, so RunDrag and SetDragLoopForTesting
// reach the same object. An empty function means the desktop's loop is used.
DragLoop& TestLoop() {
    static DragLoop loop;
    return loop;
}

// Maps the bits one by one and ignores unknown ones: 5 (copy 1 + link 4) gives CopyAction |
// LinkAction.
Qt::DropActions ToActions(std::uint32_t effects) {
    Qt::DropActions actions;
    if ((effects & kDropEffectCopy) != 0) {
        actions |= Qt::CopyAction;
    }
    if ((effects & kDropEffectMove) != 0) {
        actions |= Qt::MoveAction;
    }
    if ((effects & kDropEffectLink) != 0) {
        actions |= Qt::LinkAction;
    }
    return actions;
}

// Ends the wait of WaitForDragStart on a release, or on a move that starts a drag.
class DragStartFilter : public QObject {
public:
    // The press point is in global coordinates, to match the globalPosition of the moves whichever
    // widget receives them. The minimum time counts from this construction.
    DragStartFilter(QEventLoop& loop, QPoint press, std::uint32_t minimumMs)
        : loop_(loop), press_(press), minimumMs_(minimumMs) {
        timer_.start();
    }
    bool result = false;

protected:
    // Returning true swallows the event. Moves and the ending release are kept from the widgets,
    // while deactivation and quit end the wait and still travel on to their receivers.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonRelease:
            case QEvent::ApplicationDeactivate:
            case QEvent::Quit:
                result = false;
                loop_.quit();
                return event->type() == QEvent::MouseButtonRelease;
            case QEvent::MouseMove: {
                const auto* move = static_cast<QMouseEvent*>(event);
                const QPoint at = move->globalPosition().toPoint();
                // A move that comes too early or stays inside the square leaves the loop running.
                // Passing time alone starts nothing; a later move has to meet both conditions.
                if (MoveStartsDrag(press_.x(), press_.y(), at.x(), at.y(), DragDistance(),
                                   static_cast<std::uint32_t>(timer_.elapsed()), minimumMs_)) {
                    result = true;
                    loop_.quit();
                }
                return true;
            }
            default:
                return QObject::eventFilter(watched, event);
        }
    }

private:
    QEventLoop& loop_;
    QPoint press_;
    std::uint32_t minimumMs_;
    QElapsedTimer timer_;
};

}  // namespace

// The checks run in order: missing data or no allowed effect returns before any loop, and the test
// loop is tried before the application check, so it works without a GUI application.
std::uint32_t RunDrag(const std::shared_ptr<TransferData>& data, std::uint32_t allowedEffects) {
    if (!data || allowedEffects == kDropEffectNone) {
        return kDropEffectNone;
    }
    if (TestLoop()) {
        return TestLoop()(*data, allowedEffects);
    }
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return kDropEffectNone;
    }
    QDrag drag(QCoreApplication::instance());
    // QDrag takes ownership of the mime object, which in turn holds a share of the data.
    drag.setMimeData(new LazyMimeData(data));
    const Qt::DropActions actions = ToActions(allowedEffects);
    // Copy is proposed whenever it is allowed; otherwise IgnoreAction leaves the choice of default
    // to Qt.
    const Qt::DropAction preferred =
        (allowedEffects & kDropEffectCopy) != 0 ? Qt::CopyAction : Qt::IgnoreAction;
    switch (drag.exec(actions, preferred)) {
        case Qt::CopyAction:
            return kDropEffectCopy;
        case Qt::MoveAction:
        // TargetMoveAction means that the target has already done the whole move itself; the
        // caller is told of a plain move.
        case Qt::TargetMoveAction:
            return kDropEffectMove;
        case Qt::LinkAction:
            return kDropEffectLink;
        default:
            return kDropEffectNone;
    }
}

void SetDragLoopForTesting(DragLoop loop) {
    TestLoop() = std::move(loop);
}

bool SetClipboardData(const std::shared_ptr<TransferData>& data) {
    if (!data || qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return false;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) {
        return false;
    }
    // The clipboard owns the mime object, whose shared pointer keeps the data alive after the
    // caller has dropped its own.
    clipboard->setMimeData(new LazyMimeData(data));
    return true;
}

bool GetClipboardBytes(const std::string& mimeType, std::string& bytes) {
    // Cleared first, so a false return leaves no bytes of an earlier call behind.
    bytes.clear();
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return false;
    }
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    const QString type = QString::fromStdString(mimeType);
    if (mime == nullptr || !mime->hasFormat(type)) {
        return false;
    }
    const QByteArray data = mime->data(type);
    bytes.assign(data.constData(), static_cast<std::size_t>(data.size()));
    return true;
}

std::string FileUriList(const std::vector<std::string>& paths) {
    std::string out;
    for (const std::string& path : paths) {
        out += QUrl::fromLocalFile(QString::fromUtf8(path.c_str())).toEncoded().toStdString();
        out += "\r\n";
    }
    return out;
}

std::vector<std::string> FilesFromUriList(const std::string& uriList) {
    std::vector<std::string> paths;
    std::size_t start = 0;
    while (start < uriList.size()) {
        std::size_t end = uriList.find('\n', start);
        if (end == std::string::npos) {
            end = uriList.size();
        }
        std::string line = uriList.substr(start, end - start);
        // For a last line without a line break this goes one past the size, which ends the loop.
        start = end + 1;
        // Splitting at LF and then dropping a CR accepts both CR LF and bare LF lines.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // Strict mode rejects a malformed URI instead of repairing it, so such a line is skipped.
        const QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(line), QUrl::StrictMode);
        if (url.isValid() && url.isLocalFile()) {
            paths.push_back(url.toLocalFile().toStdString());
        }
    }
    return paths;
}

std::int32_t DragDistance() {
    // startDragDistance belongs to QApplication, so a plain QGuiApplication also gets the fixed
    // value.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return 10;
    }
    return QApplication::startDragDistance();
}

// The axes are tested separately, which makes the area a square, and its edge counts as inside:
// with a press at 100 and distance 10, 110 is inside and 111 outside. The time limit itself is
// enough: 200 ms passes a minimum of 200.
bool MoveStartsDrag(std::int32_t pressX, std::int32_t pressY, std::int32_t x, std::int32_t y,
                    std::int32_t distance, std::uint32_t elapsedMs, std::uint32_t minimumMs) {
    const bool outside = std::abs(x - pressX) > distance || std::abs(y - pressY) > distance;
    return outside && elapsedMs >= minimumMs;
}

bool WaitForDragStart(void* nativeWidget, std::int32_t x, std::int32_t y, std::uint32_t minimumMs) {
    auto* widget = static_cast<QWidget*>(nativeWidget);
    // A button must already be down, because its release is what normally ends the wait when no
    // drag starts.
    if (widget == nullptr || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr ||
        (QGuiApplication::mouseButtons() & (Qt::LeftButton | Qt::RightButton)) == 0) {
        return false;
    }
    QEventLoop loop;
    DragStartFilter filter(loop, widget->mapToGlobal(QPoint(x, y)), minimumMs);
    // The nested loop can run code that destroys the widget; the guard then turns null and
    // releaseMouse is skipped.
    QPointer<QWidget> guard(widget);
    // The grab keeps moves coming after the pointer has left the widget, which is where a drag
    // usually begins.
    widget->grabMouse();
    qApp->installEventFilter(&filter);
    loop.exec();
    qApp->removeEventFilter(&filter);
    if (guard) {
        guard->releaseMouse();
    }
    return filter.result;
}

}  // namespace platform
