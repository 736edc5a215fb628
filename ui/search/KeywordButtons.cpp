/*
 * Draws the pictures of the keyword buttons and fills a toolbar with one button for each
 * highlighted term, up to kMaxButtons. Rebuild drops the old buttons and adds a separator and the
 * new ones; each button points at a record held in m_records, which the click handler copies and
 * passes to onKeywordClick. RecordForShortcut finds the same records by number, relying on the
 * order in which Rebuild stored them.
 */
#include "search/KeywordButtons.h"

#include <algorithm>

#include "toolkit/viewbase/Drawing.h"

namespace search {
namespace {

const char kNextMatchHint[] = "Go to the next match of this word; with Shift, the previous one";

// Swaps red and blue and makes the pixel opaque: a resolved colour 0x00112233 has red 0x33, green
// 0x22 and blue 0x11, and gives 0xFF332211.
std::uint32_t Argb(gui::TColor color) {
    const gui::TColor rgb = toolkit::ColorToRGB(color);
    const std::uint32_t r = static_cast<std::uint32_t>(rgb) & 0xFF;
    const std::uint32_t g = (static_cast<std::uint32_t>(rgb) >> 8) & 0xFF;
    const std::uint32_t b = (static_cast<std::uint32_t>(rgb) >> 16) & 0xFF;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

}  // namespace

// ---- THighlightImageList ----

THighlightImageList::THighlightImageList(std::int32_t width, std::int32_t height)
    : m_width(width), m_height(height) {}

void THighlightImageList::Draw(gui::TCanvas& canvas, std::int32_t x, std::int32_t y,
                               std::int32_t index) const {
    if (index >= 0 && index < Count()) {
        canvas.Draw(x, y, *m_images[static_cast<std::size_t>(index)]);
    }
}

// Drops the swatches along with the old picture, so RebuildSwatches has to run afterwards to bring
// them back. The returned 0 is the index of the new picture.
std::int32_t THighlightImageList::SetTogglePicture(const gui::TIcon& icon) {
    m_images.clear();
    auto picture = std::make_unique<gui::TBitmap>(m_width, m_height);
    picture->SetPixels(
        m_width, m_height,
        std::vector<std::uint32_t>(static_cast<std::size_t>(m_width * m_height), 0).data());
    if (!icon.Empty()) {
        picture->Canvas().StretchDraw(gui::Bounds(0, 0, m_width, m_height), icon.Picture());
    }
    m_images.push_back(std::move(picture));
    return 0;
}

void THighlightImageList::RebuildSwatches(const std::array<gui::TColor, 10>& colors) {
    // Image 0 is kept for the toggle picture, blank if none was set, so that the swatches start at
    // index 1.
    if (m_images.empty()) {
        SetTogglePicture(gui::TIcon());
    }
    m_images.resize(1);
    // A square of the colour with a darker frame; the margin around it is see-through, as the
    // mask of the swatch picture leaves it.
    for (gui::TColor color : colors) {
        const std::uint32_t fill = Argb(color);
        const std::uint32_t frame = Argb(toolkit::BlendColors(toolkit::ColorToRGB(color), 0, 55));
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(m_width * m_height), 0);
        for (std::int32_t y = 1; y < m_height - 1; ++y) {
            for (std::int32_t x = 1; x < m_width - 1; ++x) {
                // With a 16 by 16 image the frame runs along rows and columns 1 and 14, the fill
                // covers 2 to 13, and the outermost ring stays 0.
                const bool edge = x == 1 || y == 1 || x == m_width - 2 || y == m_height - 2;
                pixels[static_cast<std::size_t>(y * m_width + x)] = edge ? frame : fill;
            }
        }
        auto swatch = std::make_unique<gui::TBitmap>(m_width, m_height);
        swatch->SetPixels(m_width, m_height, pixels.data());
        m_images.push_back(std::move(swatch));
    }
}

std::string KeywordButtonHint(std::int32_t n) {
    return std::string(kNextMatchHint) + " (Ctrl+" + std::to_string(n) + ")";
}

// ---- TKeywordButtons ----

void TKeywordButtons::Clear() {
    while (!m_records.empty()) {
        // The index is read before the record is freed. Going from the last record to the first
        // undoes the additions in reverse, so the indexes held by earlier records still fit.
        const std::int32_t index = m_records.back()->ButtonIndex;
        m_records.pop_back();
        if (index >= 0 && index < m_toolbar.ButtonCount()) {
            m_toolbar.RemoveButton(index);
        }
    }
}

void TKeywordButtons::Rebuild(const THighlightTerms& terms) {
    Clear();
    if (terms.empty()) {
        return;
    }
    auto separator = std::make_unique<TKeywordToolButtonData>();
    separator->ButtonIndex = m_toolbar.AddSeparator();
    m_records.push_back(std::move(separator));
    const std::size_t count = std::min(terms.size(), kMaxButtons);
    // Counts down from the last term to the first: three terms are added as 2, 1, 0.
    // RecordForShortcut depends on this order.
    for (std::size_t i = count; i-- > 0;) {
        auto record = std::make_unique<TKeywordToolButtonData>();
        record->Text = terms[i].text;
        record->IsPhrase = terms[i].phrase;
        const std::string caption = record->IsPhrase ? "\"" + record->Text + "\"" : record->Text;
        record->ButtonIndex = m_toolbar.AddButton(caption);
        TToolbarActionButton* button = m_toolbar.GetButton(record->ButtonIndex);
        // Term 0 takes the picture one past highlightImageIndex, in step with the toggle picture
        // standing before the swatches.
        button->SetImageIndex(highlightImageIndex + static_cast<std::int32_t>(i) + 1);
        button->hint = KeywordButtonHint(static_cast<std::int32_t>(i) + 1);
        button->showHint = true;
        // The pointer stays good when the unique_ptr moves into m_records, since the record itself
        // does not move.
        button->data = record.get();
        button->onMouseUp = [this](TToolbarActionButton&, gui::TMouseButton, gui::TShiftState shift,
                                   std::int32_t, std::int32_t) { m_releaseShift = shift; };
        // The click carries no shift state, so it uses the one stored at the mouse release and
        // then resets it. A later click without a release before it then goes forward.
        button->onClick = [this](TToolbarActionButton& sender) {
            const bool backward = (m_releaseShift & gui::ssShift) != 0;
            m_releaseShift = 0;
            // The handler may rebuild the buttons: it gets a copy of the record.
            const TKeywordToolButtonData record =
                *static_cast<TKeywordToolButtonData*>(sender.data);
            if (onKeywordClick) {
                onKeywordClick(record, backward);
            }
        };
        m_records.push_back(std::move(record));
    }
}

const TKeywordToolButtonData* TKeywordButtons::RecordForShortcut(std::int32_t n) const {
    // The separator's record takes one place, hence the + 1. With three terms there are four
    // records: 1 gives the last record, which is term 0, 3 gives record 1, and 4 gives null.
    if (n < 1 || m_records.size() < static_cast<std::size_t>(n) + 1) {
        return nullptr;
    }
    return m_records[m_records.size() - static_cast<std::size_t>(n)].get();
}

}  // namespace search
