// What the shell window's modules share of Qt: text and pictures in Qt's forms, and whether a
// dialog can be shown at all. Private to platform/shellwindow.
// UI thread only.
#pragma once

#include <QPixmap>
#include <QString>

#include <string>

#include "platform/ShellWindow.h"

namespace platform::shell {

QString Text(const std::string& text);
// The picture as a pixmap; a null pixmap for an empty picture or one short of pixels.
QPixmap PixmapOf(const TPicture& picture);
// A widget application runs on a display (not offscreen), so dialogs can be shown.
bool DialogsShown();
// The application runs on Qt's offscreen or minimal platform.
bool Offscreen();
std::string Utf8(const QString& text);

}  // namespace platform::shell
