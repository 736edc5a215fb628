/*
 * Shows either a caller's pixels or one of the style's standard icons in a QLabel. Both are fitted
 * to the label's size at the moment of the call and not again later, so the control needs its size
 * first. The label's pixmap is the only state, and setting one kind of picture replaces the other.
 */
#include "FormsInternal.h"

namespace platform::forms {

using namespace internal;

TImage::TImage(TContainer* parent) : TControl(new QLabel(ParentWidget(parent))) {}
void TImage::SetPicture(std::int32_t width, std::int32_t height,
                        const std::vector<std::uint32_t>& argb) {
    auto* label = static_cast<QLabel*>(W(m_widget));
    // Empty sizes or too few pixels clear the picture; surplus pixels are ignored. The cast makes
    // the product a size_t, so it is not computed in 32-bit int.
    if (width <= 0 || height <= 0 || argb.size() < static_cast<std::size_t>(width) * height) {
        label->setPixmap(QPixmap());
        return;
    }
    QImage image(width, height, QImage::Format_ARGB32);
    // The source is packed without gaps: at width 16, row 2 starts at element 32.
    for (int y = 0; y < height; ++y) {
        std::copy_n(argb.data() + static_cast<std::size_t>(y) * width, width,
                    reinterpret_cast<std::uint32_t*>(image.scanLine(y)));
    }
    // The proportions are kept, so 32 by 16 in a 64 by 64 label becomes 64 by 32.
    label->setPixmap(QPixmap::fromImage(
        image.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}
// A standard icon counts as a picture too.
bool TImage::HasPicture() const {
    return !static_cast<QLabel*>(W(m_widget))->pixmap().isNull();
}
void TImage::SetStandardIcon(TStandardIcon icon) {
    auto* label = static_cast<QLabel*>(W(m_widget));
    QStyle::StandardPixmap which = QStyle::SP_MessageBoxInformation;
    switch (icon) {
        case TStandardIcon::kNone:
            label->setPixmap(QPixmap());
            return;
        case TStandardIcon::kWarning:
            which = QStyle::SP_MessageBoxWarning;
            break;
        case TStandardIcon::kError:
            which = QStyle::SP_MessageBoxCritical;
            break;
        case TStandardIcon::kInformation:
            which = QStyle::SP_MessageBoxInformation;
            break;
        case TStandardIcon::kQuestion:
            which = QStyle::SP_MessageBoxQuestion;
            break;
    }
    label->setPixmap(label->style()->standardIcon(which, nullptr, label).pixmap(label->size()));
}

}  // namespace platform::forms
