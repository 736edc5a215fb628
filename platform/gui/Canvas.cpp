/*
 * Draws text, shapes and pictures through a QPainter and measures text with a shared font cache.
 * Font, pen and brush live in the canvas's own fields and are handed to the painter by the drawing
 * methods, because a painter on an image is ended whenever that image is read and its successor
 * starts with default settings. Text is measured as a sum of single character advances, kept per
 * font by MetricsFor. Rectangles exclude their right and bottom edges, which is why outlines are
 * drawn one pixel short of them.
 */
#include "gui/Canvas.h"

#include <QFontMetricsF>
#include <QPolygon>
#include <QTextOption>

#include <cmath>
#include <list>

#include "CanvasImpl.h"
#include "gui/Bitmap.h"

namespace gui {

const char* const kDefaultFontName = "DejaVu Sans";

// Measures a character once per font and then answers from the map. Advances stay fractional here;
// callers round the running sum.
double FontMetricsEntry::Advance(char32_t ch) {
    auto it = advances.find(ch);
    if (it != advances.end()) {
        return it->second;
    }
    const double w = QFontMetricsF(font).horizontalAdvance(ToQString(std::u32string_view(&ch, 1)));
    advances.emplace(ch, w);
    return w;
}

// Returns the cached entry for a font, building it on a miss. Each hit is spliced to the front, so
// the entry dropped from the back is the one unused for longest. List nodes do not move in memory,
// so the reference holds until the entry is evicted by later calls with other fonts; do not store
// it.
FontMetricsEntry& MetricsFor(const TFont& font) {
    // A few fonts are in use at a time: a short list searched from the most recent.
    static std::list<std::pair<TFont, FontMetricsEntry>> cache;
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (it->first == font) {
            if (it != cache.begin()) {
                cache.splice(cache.begin(), cache, it);
            }
            return cache.front().second;
        }
    }
    FontMetricsEntry entry;
    entry.font = QFont(QString::fromUtf8(font.name.c_str()));
    // Qt requires a pixel size above zero, so the sign is dropped and a height of 0 becomes 1.
    const std::int32_t pixels = std::max(1, std::abs(font.Height()));
    entry.font.setPixelSize(pixels);
    entry.font.setBold((font.style & fsBold) != 0);
    entry.font.setItalic((font.style & fsItalic) != 0);
    entry.font.setUnderline((font.style & fsUnderline) != 0);
    entry.font.setStrikeOut((font.style & fsStrikeOut) != 0);
    // With kerning on, a drawn string could be narrower than the sum of its character advances,
    // and carets placed from GetCharRights would drift away from the text.
    entry.font.setKerning(false);
    entry.font.setHintingPreference(QFont::PreferFullHinting);
    QFontMetricsF metrics(entry.font);
    entry.height = metrics.height();
    // Ascent and descent are rounded up separately, so each part gets whole pixel rows: 11.2 and
    // 3.1 give 12 + 4 = 16, where rounding their sum would give 15.
    entry.cellHeight =
        static_cast<std::int32_t>(std::ceil(metrics.ascent()) + std::ceil(metrics.descent()));
    cache.emplace_front(font, std::move(entry));
    // The new entry is already at the front, so a 33rd font pushes out an older one and the
    // reference returned below stays good.
    if (cache.size() > 32) {
        cache.pop_back();
    }
    return cache.front().second;
}

QColor ToQColor(TColor color) {
    const TColor rgb = ResolveSystemColor(color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

QString ToQString(std::u32string_view text) {
    return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()));
}

// An outside painter is used as it is and is never ended here. Otherwise a painter is begun on the
// image at first use and lasts until End, so a run of drawing calls shares one.
QPainter& TCanvas::Impl::Painter() {
    if (external_ != nullptr) {
        return *external_;
    }
    if (!own_) {
        own_ = std::make_unique<QPainter>(image_);
    }
    return *own_;
}

void TCanvas::Impl::End() {
    own_.reset();
}

TCanvas::TCanvas(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
TCanvas::~TCanvas() = default;

namespace {

QRect ToQRect(const TRect& r) {
    return QRect(r.left, r.top, r.Width(), r.Height());
}

std::u32string Utf8ToCodePoints(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toStdU32String();
}

// A solid brush makes Qt fill behind the characters with the brush colour; with other styles what
// lies underneath shows through.
void SetTextColours(QPainter& p, const TCanvas& canvas) {
    p.setPen(ToQColor(canvas.font.color));
    if (canvas.brush.style == TBrushStyle::bsSolid) {
        p.setBackgroundMode(Qt::OpaqueMode);
        p.setBackground(ToQColor(canvas.brush.color));
    } else {
        p.setBackgroundMode(Qt::TransparentMode);
    }
}

}  // namespace

TSize TCanvas::TextExtent(std::u32string_view text) {
    FontMetricsEntry& m = MetricsFor(font);
    double w = 0;
    for (char32_t ch : text) {
        w += m.Advance(ch);
    }
    // Rounding happens once, at the end: three characters of 6.4 give 19.2 and so 19, while
    // rounding each would give 18. The height does not depend on the text, so an empty string
    // still has the height of a line.
    return TSize{static_cast<std::int32_t>(std::lround(w)), m.cellHeight};
}

std::int32_t TCanvas::TextWidth(std::string_view utf8) {
    return TextExtent(Utf8ToCodePoints(utf8)).cx;
}

std::int32_t TCanvas::TextHeight(std::string_view utf8) {
    return TextExtent(Utf8ToCodePoints(utf8)).cy;
}

// Counts the leading code points whose rounded total width stays within maxWidth and sets extent
// to that width. With advances of 6.4 and maxWidth 13 the totals are 6, 13 and 19, so it returns 2
// with extent 13. If not even the first one fits, both are 0.
std::int32_t TCanvas::GetFitCount(std::u32string_view text, std::int32_t maxWidth,
                                  std::int32_t& extent) {
    FontMetricsEntry& m = MetricsFor(font);
    double w = 0;
    std::int32_t count = 0;
    extent = 0;
    for (char32_t ch : text) {
        const double next = w + m.Advance(ch);
        const auto rounded = static_cast<std::int32_t>(std::lround(next));
        if (rounded > maxWidth) {
            break;
        }
        w = next;
        extent = rounded;
        ++count;
    }
    return count;
}

// Gives the right edge of each character, measured from the start of the text. The sum is rounded
// as in TextExtent, so the last entry equals the text width: advances of 6.4 give 6, 13, 19.
std::vector<std::int32_t> TCanvas::GetCharRights(std::u32string_view text) {
    FontMetricsEntry& m = MetricsFor(font);
    std::vector<std::int32_t> rights;
    rights.reserve(text.size());
    double w = 0;
    for (char32_t ch : text) {
        w += m.Advance(ch);
        rights.push_back(static_cast<std::int32_t>(std::lround(w)));
    }
    return rights;
}

void TCanvas::DrawChars(const TRect& rect, std::u32string_view text) {
    if (rect.IsEmpty() || text.empty()) {
        return;
    }
    QPainter& p = impl_->Painter();
    p.setFont(MetricsFor(font).font);
    SetTextColours(p, *this);
    p.drawText(ToQRect(rect), Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
               ToQString(text));
}

void TCanvas::TextOut(std::int32_t x, std::int32_t y, std::string_view utf8) {
    const std::u32string text = Utf8ToCodePoints(utf8);
    const TSize size = TextExtent(text);
    DrawChars(TRect{x, y, x + size.cx, y + size.cy}, text);
}

std::int32_t TCanvas::DrawText(TRect& rect, std::string_view utf8, std::uint32_t format) {
    QPainter* p = nullptr;
    // When only measuring, no painter is begun, and p stays null; the DT_CALCRECT branch below
    // returns before p is used.
    if ((format & DT_CALCRECT) == 0) {
        p = &impl_->Painter();
    }
    FontMetricsEntry& m = MetricsFor(font);
    int flags = 0;
    if ((format & DT_CENTER) != 0) {
        flags |= Qt::AlignHCenter;
    } else if ((format & DT_RIGHT) != 0) {
        flags |= Qt::AlignRight;
    } else {
        flags |= Qt::AlignLeft;
    }
    if ((format & DT_SINGLELINE) != 0) {
        flags |= Qt::TextSingleLine;
        flags |= (format & DT_VCENTER) != 0  ? Qt::AlignVCenter
                 : (format & DT_BOTTOM) != 0 ? Qt::AlignBottom
                                             : Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
    }
    if ((format & DT_WORDBREAK) != 0) {
        flags |= Qt::TextWordWrap;
    }
    QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    QFontMetricsF metrics(m.font);
    // The text is shortened before it is measured, so bounds and drawing both see the version with
    // the ellipsis. Word wrap takes precedence and turns shortening off.
    if ((format & DT_END_ELLIPSIS) != 0 && (format & DT_WORDBREAK) == 0) {
        text = metrics.elidedText(text, Qt::ElideRight, rect.Width());
    }
    const QRectF bounds = metrics.boundingRect(QRectF(ToQRect(rect)), flags, text);
    const auto height = static_cast<std::int32_t>(std::ceil(bounds.height()));
    if ((format & DT_CALCRECT) != 0) {
        // Left and top stay where they are; only the far edges move to fit the text, with
        // fractions rounded up.
        rect.right = rect.left + static_cast<std::int32_t>(std::ceil(bounds.width()));
        rect.bottom = rect.top + height;
        return height;
    }
    p->setFont(m.font);
    SetTextColours(*p, *this);
    p->drawText(ToQRect(rect), flags, text);
    return height;
}

void TCanvas::FillRect(const TRect& rect) {
    if (rect.IsEmpty() || brush.style == TBrushStyle::bsClear) {
        return;
    }
    impl_->Painter().fillRect(ToQRect(rect), ToQColor(brush.color));
}

// Paints a one-pixel frame in the brush colour, not the pen's. For a rectangle from (0, 0) to (10,
// 5) the last row is y = 4 and the last column x = 9.
void TCanvas::FrameRect(const TRect& rect) {
    if (rect.IsEmpty()) {
        return;
    }
    QPainter& p = impl_->Painter();
    const QColor c = ToQColor(brush.color);
    p.fillRect(QRect(rect.left, rect.top, rect.Width(), 1), c);
    p.fillRect(QRect(rect.left, rect.bottom - 1, rect.Width(), 1), c);
    p.fillRect(QRect(rect.left, rect.top, 1, rect.Height()), c);
    p.fillRect(QRect(rect.right - 1, rect.top, 1, rect.Height()), c);
}

void TCanvas::Rectangle(const TRect& rect) {
    FillRect(rect);
    if (pen.style != TPenStyle::psClear && !rect.IsEmpty()) {
        QPainter& p = impl_->Painter();
        p.setPen(QPen(ToQColor(pen.color), 0));
        p.setBrush(Qt::NoBrush);
        // Qt's one-pixel outline reaches one pixel beyond the given width and height, hence the
        // minus one.
        p.drawRect(rect.left, rect.top, rect.Width() - 1, rect.Height() - 1);
    }
}

void TCanvas::MoveTo(std::int32_t x, std::int32_t y) {
    penPos_ = TPoint{x, y};
}

void TCanvas::LineTo(std::int32_t x, std::int32_t y) {
    const TPoint from = penPos_;
    // The position moves even when nothing is drawn, so that a chain of LineTo calls continues
    // from the right point.
    penPos_ = TPoint{x, y};
    if (pen.style == TPenStyle::psClear || from == penPos_) {
        return;
    }
    // The end point is not drawn, as on the original platform.
    std::int32_t ex = x;
    std::int32_t ey = y;
    // The line is cut by one pixel along its longer axis: from (0, 0) to (10, 3) it is drawn to
    // (9, 3). The two points differ here, so the longer axis has a nonzero length and a direction
    // to step back in.
    if (std::abs(x - from.x) >= std::abs(y - from.y)) {
        ex += x > from.x ? -1 : 1;
    } else {
        ey += y > from.y ? -1 : 1;
    }
    QPainter& p = impl_->Painter();
    QPen qpen(ToQColor(pen.color), pen.width <= 1 ? 0 : pen.width);
    if (pen.style == TPenStyle::psDot) {
        qpen.setStyle(Qt::DotLine);
    } else if (pen.style == TPenStyle::psDash) {
        qpen.setStyle(Qt::DashLine);
    }
    p.setPen(qpen);
    p.drawLine(from.x, from.y, ex, ey);
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
    if (points.empty()) {
        return;
    }
    QPolygon polygon;
    for (const TPoint& pt : points) {
        polygon << QPoint(pt.x, pt.y);
    }
    QPainter& p = impl_->Painter();
    p.setPen(pen.style == TPenStyle::psClear ? QPen(Qt::NoPen) : QPen(ToQColor(pen.color), 0));
    if (brush.style == TBrushStyle::bsClear) {
        p.setBrush(Qt::NoBrush);
    } else {
        p.setBrush(ToQColor(brush.color));
    }
    p.drawPolygon(polygon);
    p.setBrush(Qt::NoBrush);
}

void TCanvas::DrawFocusRect(const TRect& rect) {
    if (rect.IsEmpty()) {
        return;
    }
    QPainter& p = impl_->Painter();
    const QPainter::CompositionMode mode = p.compositionMode();
    // XOR with white inverts the colours under the dots, so drawing the same rectangle again
    // removes it. The former mode is put back below, or later drawing would be XORed too.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    QPen qpen(Qt::white, 0, Qt::DotLine);
    p.setPen(qpen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect.left, rect.top, rect.Width() - 1, rect.Height() - 1);
    p.setCompositionMode(mode);
}

void TCanvas::Draw(std::int32_t x, std::int32_t y, const TBitmap& bitmap) {
    // A bitmap is not drawn on its own canvas: DrawnImage would end the very painter that is about
    // to draw.
    if (bitmap.Empty() || &bitmap.impl().image == impl_->ImageNoEnd()) {
        return;
    }
    impl_->Painter().drawImage(
        x, y, bitmap.impl().DrawnImage(bitmap.transparent, bitmap.transparentColor));
}

void TCanvas::Draw(std::int32_t x, std::int32_t y, const TIcon& icon) {
    if (icon.Empty()) {
        return;
    }
    Draw(x, y, icon.Picture());
}

void TCanvas::StretchDraw(const TRect& rect, const TBitmap& bitmap) {
    if (bitmap.Empty() || rect.IsEmpty()) {
        return;
    }
    impl_->Painter().drawImage(
        ToQRect(rect), bitmap.impl().DrawnImage(bitmap.transparent, bitmap.transparentColor));
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect) {
    if (&source == this) {
        QImage* image = impl_->Image();
        if (image == nullptr) {
            return;
        }
        // Source and destination may overlap, so the part is copied out first. Image has ended the
        // painter by then, and Painter begins a new one. A canvas on an outside painter has no
        // image to read, and nothing is copied.
        const QImage copy = image->copy(ToQRect(sourceRect));
        impl_->Painter().drawImage(ToQRect(dest), copy);
        return;
    }
    QImage* image = source.impl_->Image();
    if (image == nullptr) {
        return;
    }
    impl_->Painter().drawImage(ToQRect(dest), *image, ToQRect(sourceRect));
}

TColor TCanvas::GetNearestColor(TColor color) {
    return ResolveSystemColor(color);
}

TColor TCanvas::Pixel(std::int32_t x, std::int32_t y) {
    // Image ends the painter first, so the pixel includes all drawing done so far.
    QImage* image = impl_->Image();
    if (image == nullptr || !image->valid(x, y)) {
        return clNone;
    }
    const QRgb rgb = image->pixel(x, y);
    return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

TRect TCanvas::ClipRect() const {
    const QImage* image = impl_->ImageNoEnd();
    if (image != nullptr) {
        return TRect{0, 0, image->width(), image->height()};
    }
    // An outside painter has no image to take a size from, so a fixed large rectangle is returned,
    // not the size of the widget.
    return TRect{0, 0, 0x3FFFFFFF, 0x3FFFFFFF};
}

}  // namespace gui
