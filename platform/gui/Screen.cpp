/*
 * Creates the Qt application on demand and answers questions about the primary screen, fonts,
 * events and cursor. The screen queries work without a GUI application too, falling back to fixed
 * values, so callers need not check first. The display flag, color depth override and current
 * cursor are kept in file-level variables shared by the functions.
 */
#include "gui/Screen.h"

#include <QApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QStyleHints>

#include <cstdlib>

#include "gui/SystemColorEvents.h"

namespace gui {
namespace {

// Zero or less means no override, and the depth is then read from the screen.
std::int32_t g_bitsOverride = 0;
bool g_displayUnseen = false;
TCursor g_cursor = TCursor::crDefault;

// The cast gives null both when no application exists and when it is a plain QCoreApplication,
// which has no screens.
QScreen* PrimaryScreen() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return nullptr;
    }
    return QGuiApplication::primaryScreen();
}

}  // namespace

void EnsureApplication() {
    if (QCoreApplication::instance() != nullptr) {
        return;
    }
    // Without a shared graphics context, which would load the graphics driver as the
    // application starts (see platform/shellwindow).
    static int argc = 1;
    // QApplication keeps referring to argc and argv as long as it lives, so they must be static
    // and not locals of this call.
    static char name[] = "TalvorenDesktopSearch";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    detail::InstallSystemColorsWatch();
}

void SetDisplayUnseen(bool unseen) {
    g_displayUnseen = unseen;
}

bool DisplayUnseen() {
    return g_displayUnseen;
}

// False when nobody could see a message box: no widget application, a display marked unseen, or a
// Qt platform that draws nothing on a real screen.
bool BoxesSeen() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr || g_displayUnseen) {
        return false;
    }
    const QString name = QGuiApplication::platformName();
    return name != "offscreen" && name != "minimal";
}

bool AddFontFile(const std::string& path) {
    // Qt returns -1 for a font it cannot load, and ids from 0 upwards otherwise.
    return QFontDatabase::addApplicationFont(QString::fromUtf8(path.c_str())) >= 0;
}

void ProcessEvents() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::processEvents();
    }
}

std::int32_t ScreenWidth() {
    QScreen* screen = PrimaryScreen();
    return screen == nullptr ? 1024 : screen->geometry().width();
}

std::int32_t ScreenHeight() {
    QScreen* screen = PrimaryScreen();
    return screen == nullptr ? 768 : screen->geometry().height();
}

bool GetWorkArea(TRect& area) {
    QScreen* screen = PrimaryScreen();
    if (screen == nullptr) {
        // Without a screen the area is still filled, with 0, 0, 1024, 768, and false marks it as a
        // fallback.
        area = TRect{0, 0, ScreenWidth(), ScreenHeight()};
        return false;
    }
    const QRect r = screen->availableGeometry();
    // The right and bottom edges are exclusive. QRect::right() would be one less: left 0 and width
    // 1920 give 1920 here, but 1919 there.
    area = TRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return true;
}

std::int32_t ScreenBitsPerPixel() {
    if (g_bitsOverride > 0) {
        return g_bitsOverride;
    }
    QScreen* screen = PrimaryScreen();
    return screen == nullptr ? 0 : screen->depth();
}

void SetScreenBitsPerPixelOverride(std::int32_t bits) {
    g_bitsOverride = bits;
}

std::int32_t DoubleClickTime() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return 500;
    }
    return QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

std::int32_t SmallIconSize() {
    return 16;
}

void SetScreenCursor(TCursor cursor) {
    if (cursor == g_cursor) {
        return;
    }
    g_cursor = cursor;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return;
    }
    // Qt stacks override cursors, so the previous one is taken off before another is set. For
    // crDefault nothing is pushed and the widgets' own cursors show again.
    QApplication::restoreOverrideCursor();
    if (cursor == TCursor::crHandPoint) {
        QApplication::setOverrideCursor(QCursor(Qt::PointingHandCursor));
    } else if (cursor == TCursor::crHourGlass) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
}

TCursor GetScreenCursor() {
    return g_cursor;
}

}  // namespace gui

namespace gui {

bool EnsureHeadlessApplication() {
    // The last argument 0 keeps a platform already chosen in the environment. It has to be set
    // before the application is constructed, which is when Qt reads it.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    EnsureApplication();
    static const bool fontsAdded = [] {
        bool ok = AddFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        // The call stands before "&& ok" so that the second font is loaded even if the first
        // failed. The static result means both are added only once.
        ok = AddFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf") && ok;
        return ok;
    }();
    return fontsAdded;
}

}  // namespace gui
