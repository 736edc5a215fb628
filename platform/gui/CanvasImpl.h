// The canvas's Qt side: the painter (its own on a bitmap's image, begun on first use and ended
// before the image is read, or the painter of a widget being painted) and the font cache.
// UI thread only.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>

#include <memory>
#include <unordered_map>

#include "gui/Bitmap.h"
#include "gui/Canvas.h"

namespace gui {

// A font as Qt draws it, with the advance of every character measured so far.
struct FontMetricsEntry {
    QFont font;
    double height = 0;
    std::int32_t cellHeight = 0;
    std::unordered_map<char32_t, double> advances;
    double Advance(char32_t ch);
};

FontMetricsEntry& MetricsFor(const TFont& font);
QColor ToQColor(TColor color);
QString ToQString(std::u32string_view text);

class TCanvas::Impl {
public:
    explicit Impl(QImage* image) : image_(image) {}
    explicit Impl(QPainter* external) : external_(external) {}
    ~Impl() { End(); }

    QPainter& Painter();
    void End();
    QImage* Image() {
        End();
        return image_;
    }
    QImage* ImageNoEnd() const { return image_; }

private:
    QImage* image_ = nullptr;
    QPainter* external_ = nullptr;
    std::unique_ptr<QPainter> own_;
};

class TBitmap::Impl {
public:
    QImage image;
    std::unique_ptr<TCanvas> canvas;
    // The image with its transparent key colour turned into alpha, made on first need.
    QImage keyed;
    TColor keyedColor = -1;
    void EndPainting() {
        if (canvas) {
            canvas->impl().End();
        }
    }
    const QImage& DrawnImage(bool transparent, TColor key);
};

}  // namespace gui
