/*
 * Wraps a Qt line edit so that its owner needs no Qt types: text crosses as UTF-8 and events come
 * back through the std::function members. A key press reaches LineEdit first, CharOf turns it into
 * a character, onKeyPress sees it, and then QLineEdit handles the event unless the owner swallowed
 * it. Text changes and loss of focus lead to onChange and onExit. The widget keeps a plain pointer
 * to its EditBox, which the destructor cuts before deleting the widget.
 */
#include "platform/EditBox.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <atomic>

namespace platform {
namespace {

std::atomic<std::int32_t> beeps{0};

// Gives the character of a key press, or 0 for a key without one, such as an arrow. Ctrl with a
// letter is worked out from the key code: Ctrl+C is 2 + 1 = 3.
char32_t CharOf(const QKeyEvent& event) {
    const int key = event.key();
    if ((event.modifiers() & Qt::ControlModifier) != 0 && key >= Qt::Key_A && key <= Qt::Key_Z) {
        return static_cast<char32_t>(key - Qt::Key_A + 1);
    }
    switch (key) {
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Escape:
            return 27;
        default:
            break;
    }
    const QString text = event.text();
    // Delete can carry 0x7F as its text; it counts as no character, so the owner is not asked
    // about it.
    if (text.isEmpty() || text.at(0).unicode() == 0x7F) {
        return 0;
    }
    // Converting to UCS-4 joins a surrogate pair, so a character beyond U+FFFF arrives as one
    // value.
    const QList<uint> chars = text.toUcs4();
    return chars.isEmpty() ? 0 : static_cast<char32_t>(chars.first());
}

}  // namespace

class LineEdit : public QLineEdit {
public:
    explicit LineEdit(EditBox* owner) : owner_(owner) {}
    void Detach() { owner_ = nullptr; }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        char32_t key = CharOf(*event);
        if (key != 0 && owner_ != nullptr && owner_->onKeyPress) {
            owner_->onKeyPress(key);
            if (key == 0) {
                // Accepting keeps Qt from offering the swallowed key to the parent widget.
                event->accept();
                return;
            }
        }
        QLineEdit::keyPressEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override {
        // The base class goes first, so the box has finished its own focus handling when onExit
        // runs.
        QLineEdit::focusOutEvent(event);
        if (owner_ != nullptr && owner_->onExit) {
            owner_->onExit();
        }
    }

private:
    EditBox* owner_;
};

struct EditBox::Impl {
    LineEdit* edit = nullptr;
};

EditBox::EditBox() : impl_(std::make_unique<Impl>()) {
    impl_->edit = new LineEdit(this);
    // textChanged fires for SetText as well as for typing, so onChange must cope with changes the
    // program made itself.
    QObject::connect(impl_->edit, &QLineEdit::textChanged, [this](const QString&) {
        if (onChange) {
            onChange();
        }
    });
}

EditBox::~EditBox() {
    // Owner pointer and connections go before the widget, so nothing it does while being deleted
    // calls back into this object.
    impl_->edit->Detach();
    QObject::disconnect(impl_->edit, nullptr, nullptr, nullptr);
    delete impl_->edit;
}

std::string EditBox::Text() const {
    return impl_->edit->text().toStdString();
}

// Reads up to the first zero byte. Qt cuts the text to the maximum length and clears the undo
// history.
void EditBox::SetText(const std::string& utf8) {
    impl_->edit->setText(QString::fromUtf8(utf8.c_str()));
}

std::int32_t EditBox::MaxLength() const {
    return impl_->edit->maxLength();
}

void EditBox::SetMaxLength(std::int32_t length) {
    // Zero or less means no limit of the caller's own: 32767 is Qt's default, and MaxLength then
    // returns it.
    impl_->edit->setMaxLength(length > 0 ? length : 32767);
}

void EditBox::SelectAll() {
    impl_->edit->selectAll();
}

std::string EditBox::SelectedText() const {
    return impl_->edit->selectedText().toStdString();
}

void EditBox::Undo() {
    impl_->edit->undo();
}

void EditBox::SetReadOnly(bool readOnly) {
    impl_->edit->setReadOnly(readOnly);
}

void EditBox::SetEnabled(bool enabled) {
    impl_->edit->setEnabled(enabled);
}

void EditBox::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width,
                        std::int32_t height) {
    impl_->edit->setGeometry(left, top, width, height);
}

// The parent becomes the Qt owner of the widget, so the EditBox must be destroyed before the
// parent. Qt also hides a widget when its parent changes.
void EditBox::SetParent(void* nativeParent) {
    impl_->edit->setParent(static_cast<QWidget*>(nativeParent));
}

void* EditBox::NativeWidget() const {
    return impl_->edit;
}

// Builds the key event a keyboard would give. With ctrl, key must be a lower-case letter: 'c'
// becomes Key_C with the text 3. sendEvent delivers at once, so the result can be checked on
// return.
void EditBox::TypeForTesting(char32_t key, bool ctrl) {
    int code = 0;
    QString text;
    switch (key) {
        case 8:
            code = Qt::Key_Backspace;
            break;
        case 13:
            code = Qt::Key_Return;
            text = QStringLiteral("\r");
            break;
        case 27:
            code = Qt::Key_Escape;
            break;
        default:
            if (ctrl) {
                code = Qt::Key_A + static_cast<int>(key) - 'a';
                text = QString(QChar(static_cast<char16_t>(key - 'a' + 1)));
            } else {
                text = QString::fromUcs4(&key, 1);
                code = key < 128 && key >= 'a' && key <= 'z'
                           ? Qt::Key_A + static_cast<int>(key - 'a')
                           : static_cast<int>(QChar(key).toUpper().unicode());
            }
    }
    QKeyEvent press(QEvent::KeyPress, code, ctrl ? Qt::ControlModifier : Qt::NoModifier, text);
    QApplication::sendEvent(impl_->edit, &press);
}

void EditBox::LeaveForTesting() {
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(impl_->edit, &out);
}

void Beep() {
    ++beeps;
    // Without a GUI application the beep is counted but not sounded.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        QApplication::beep();
    }
}

std::int32_t BeepCount() {
    return beeps;
}

}  // namespace platform
