/*
 * Turns file names, theme icon names, picture files and short texts into icons, and file names
 * into MIME type names and comments. Type lookups go through MimeTypeOf; theme lookups first call
 * EnsureIconTheme, which sets up Qt's process-wide theme settings once. Pictures from the theme or
 * from a file are then made exactly square by FitSquare, while drawn ones already have their final
 * size. ToIcon comes last on each path and is the only place that writes to the caller's icon, so
 * a call that gives up earlier leaves it unchanged.
 */
#include "platform/ShellIcons.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cstdlib>

#include <vector>

namespace platform {
namespace {

// Checked before any image is allocated: a square of 1024 pixels at 4 bytes each takes 4 MiB.
constexpr int kMaxIconSize = 1024;

QMimeType MimeTypeOf(const std::string& fileName, bool byContent) {
    const QMimeDatabase db;
    const QString name = QString::fromUtf8(fileName.c_str());
    if (byContent) {
        const QFileInfo info(name);
        // isFile keeps folders, pipes and devices from being opened; they fall through to the
        // lookup by name, as missing files do.
        if (info.exists() && info.isFile()) {
            return db.mimeTypeForFile(info, QMimeDatabase::MatchDefault);
        }
    }
    // Only the name: a bare ".ext" is given a stem so that its extension is matched.
    QString probe = name;
    // Without a slash lastIndexOf gives -1, so slash + 1 is 0 and the whole text counts as the
    // file name. ".txt" becomes "file.txt" and "/a/.txt" becomes "/a/file.txt".
    const int slash = static_cast<int>(probe.lastIndexOf(QLatin1Char('/')));
    if (probe.mid(slash + 1).startsWith(QLatin1Char('.'))) {
        probe.insert(slash + 1, QLatin1String("file"));
    }
    return db.mimeTypeForFile(probe, QMimeDatabase::MatchExtension);
}

// Without a desktop session (tests, a bare X server) Qt knows no icon theme; the desktop's
// default theme is asked for then.
void EnsureIconTheme() {
    // A plain flag without a lock, which relies on the callers staying on the UI thread.
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    // The freedesktop icon folders, which Qt searches only under a desktop session.
    QStringList paths = QIcon::themeSearchPaths();
    QStringList dataDirs;
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    dataDirs.append(dataHome.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share")
                                       : dataHome);
    const QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    // Empty parts are skipped because they would turn into the folder "/icons". The user's folder
    // was added first and so is searched before the system ones.
    dataDirs.append((dirs.isEmpty() ? QStringLiteral("/usr/local/share:/usr/share") : dirs)
                        .split(QLatin1Char(':'), Qt::SkipEmptyParts));
    for (const QString& dir : dataDirs) {
        const QString icons = dir + QStringLiteral("/icons");
        if (!paths.contains(icons)) {
            paths.append(icons);
        }
    }
    QIcon::setThemeSearchPaths(paths);
    const QString theme = QIcon::themeName();
    // hicolor is the base theme that others fall back to, so having only that counts as having no
    // theme. Any other theme name already set is kept.
    if (theme.isEmpty() || theme == QLatin1String("hicolor")) {
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    }
    QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
}

void ToIcon(const QImage& image, gui::TIcon& icon) {
    // Converts to straight alpha, since the drawing code here works on premultiplied images: a
    // premultiplied 0x80800000 becomes 0x80FF0000.
    const QImage straight = image.convertToFormat(QImage::Format_ARGB32);
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(straight.width()) *
                   static_cast<std::size_t>(straight.height()));
    // Copies width() pixels from the start of each row, so the result has no gaps whatever the
    // length of a row in memory.
    for (int y = 0; y < straight.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
        pixels.insert(pixels.end(), line, line + straight.width());
    }
    icon.Picture().SetPixels(straight.width(), straight.height(), pixels.data());
}

// The image at exactly size x size, the picture centred on transparency when its aspect
// differs.
QImage FitSquare(const QImage& image, int size) {
    if (image.width() == size && image.height() == size) {
        return image;
    }
    // A 32x16 picture asked for at 16 is scaled to 16x8 and drawn at y = (16 - 8) / 2 = 4, leaving
    // four transparent rows above and below.
    const QImage scaled = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage square(size, size, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.drawImage((size - scaled.width()) / 2, (size - scaled.height()) / 2, scaled);
    painter.end();
    return square;
}

}  // namespace

std::string GetFileMimeType(const std::string& fileName, bool byContent) {
    return MimeTypeOf(fileName, byContent).name().toStdString();
}

bool GetFileTypeIcon(const std::string& fileName, bool byContent, std::int32_t size,
                     gui::TIcon& icon) {
    if (QGuiApplication::instance() == nullptr || size <= 0 || size > kMaxIconSize) {
        return false;
    }
    EnsureIconTheme();
    const QMimeType type = MimeTypeOf(fileName, byContent);
    QIcon themed = QIcon::fromTheme(type.iconName());
    // The specific icon is preferred; the generic one stands for a whole family of types, such as
    // text files.
    if (themed.isNull()) {
        themed = QIcon::fromTheme(type.genericIconName());
    }
    if (themed.isNull()) {
        return false;
    }
    // The ratio 1.0 makes the size count in real pixels even on a scaled display. The pixmap may
    // still be smaller than asked, which FitSquare evens out.
    const QImage image = themed.pixmap(QSize(size, size), 1.0).toImage();
    if (image.isNull()) {
        return false;
    }
    ToIcon(FitSquare(image, size), icon);
    return true;
}

bool LoadIconFile(const std::string& fileName, std::int32_t size, gui::TIcon& icon) {
    // Only regular files: a pipe or a device would block the reader.
    if (size <= 0 || size > kMaxIconSize ||
        !QFileInfo(QString::fromUtf8(fileName.c_str())).isFile()) {
        return false;
    }
    QImageReader reader(QString::fromUtf8(fileName.c_str()));
    // An icon file holds several pictures; the one nearest the size is read.
    QImage best;
    int bestScore = -1;
    // The reader already stands on the first picture, so it is advanced only from the second round
    // on. The limit of 64 bounds the work for a file that claims a great many pictures.
    for (int i = 0; i < 64; ++i) {
        if (i > 0 && !reader.jumpToNextImage()) {
            break;
        }
        const QSize s = reader.size();
        // The size is known before decoding, so an oversized picture is passed over without
        // allocating its pixels.
        if (s.isValid() && (s.width() > 16384 || s.height() > 16384)) {
            continue;
        }
        QImage image = reader.read();
        if (image.isNull()) {
            break;
        }
        // Scaling down looks better than scaling up, so a picture that is too narrow is charged
        // 1000 extra. For size 24, widths 16, 32 and 48 score 1008, 8 and 24, and 32 wins. On a
        // tie the earlier picture stays.
        const int score = std::abs(image.width() - size) + (image.width() >= size ? 0 : 1000);
        if (bestScore < 0 || score < bestScore) {
            best = image;
            bestScore = score;
        }
        // The count is also 0 for formats that cannot tell it; either way there is nothing further
        // to step through.
        if (reader.imageCount() <= 1) {
            break;
        }
    }
    if (best.isNull()) {
        return false;
    }
    ToIcon(FitSquare(best.convertToFormat(QImage::Format_ARGB32_Premultiplied), size), icon);
    return true;
}

std::string GetFileTypeComment(const std::string& extension) {
    std::string ext = extension;
    if (ext.empty()) {
        return {};
    }
    if (ext[0] != '.') {
        ext.insert(ext.begin(), '.');
    }
    const QMimeType type = MimeTypeOf(ext, false);
    // The default type is the database's answer for an unknown extension; its comment would pass
    // for a real description, so the result is empty instead.
    if (!type.isValid() || type.isDefault()) {
        return {};
    }
    return type.comment().toStdString();
}

bool LoadThemeIcon(const std::vector<std::string>& names, std::int32_t size, gui::TIcon& icon) {
    if (QGuiApplication::instance() == nullptr || size <= 0 || size > kMaxIconSize) {
        return false;
    }
    EnsureIconTheme();
    // The order of names is the order of preference; a name whose icon yields no image is passed
    // over like a missing one.
    for (const std::string& name : names) {
        const QIcon themed = QIcon::fromTheme(QString::fromStdString(name));
        if (themed.isNull()) {
            continue;
        }
        const QImage image = themed.pixmap(QSize(size, size), 1.0).toImage();
        if (!image.isNull()) {
            ToIcon(FitSquare(image, size), icon);
            return true;
        }
    }
    return false;
}

void DrawSymbolIcon(const std::string& symbol, std::uint32_t rgb, std::int32_t size,
                    gui::TIcon& icon) {
    if (size <= 0 || size > kMaxIconSize) {
        return;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgb(static_cast<QRgb>(rgb & 0xFFFFFFu)));
    const qreal radius = size / 5.0;
    // The half-pixel inset leaves the outermost pixels only partly covered, which softens the
    // edge. For size 16 the corner radius is 3.2.
    painter.drawRoundedRect(QRectF(0.5, 0.5, size - 1.0, size - 1.0), radius, radius);
    // Text needs the fonts of a GUI application, whereas the square can be painted on an image
    // without one.
    if (QGuiApplication::instance() != nullptr && !symbol.empty()) {
        QFont font = painter.font();
        font.setBold(true);
        // Size 16 gives 9 pixels. Size 1 would give 0, which is no valid font size, hence the
        // lower bound of 1.
        font.setPixelSize(std::max(1, size * 3 / 5));
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter,
                         QString::fromUtf8(symbol.c_str()));
    }
    painter.end();
    ToIcon(image, icon);
}

void DrawCaptionPicture(const std::string& caption, std::int32_t height, gui::TIcon& icon) {
    if (QGuiApplication::instance() == nullptr || caption.empty() || height <= 0 ||
        height > kMaxIconSize) {
        return;
    }
    QFont font;
    font.setBold(true);
    font.setPixelSize(std::max(1, height / 2));
    const QString text = QString::fromUtf8(caption.c_str());
    // Adds two pixels of margin on each side. The width is capped at 4096, and as the text is
    // centred, a longer caption loses its two ends.
    const int width = std::min(4 * kMaxIconSize, QFontMetrics(font).horizontalAdvance(text) + 4);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(QColor(0x30, 0x50, 0x80));
    painter.drawText(QRect(0, 0, width, height), Qt::AlignCenter, text);
    painter.end();
    ToIcon(image, icon);
}

}  // namespace platform
