// The preview toolbar's keyword buttons: one button per term of the last query (at most five,
// after a separator), each showing the swatch of its term's highlight colour and stepping to
// the term's next hit in the preview (the previous one with Shift, or Ctrl+Shift+N), and the
// picture list of the highlight toggle with the ten colour swatches after it.
// UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/Bitmap.h"
#include "search/ResultFrame.h"
#include "search/ToolbarFrame.h"

namespace search {

// One keyword button's record; a separator's record holds only its index.
struct TKeywordToolButtonData {
    std::string Text;
    bool IsPhrase = false;
    std::int32_t ButtonIndex = -1;
};

// The highlight toggle's picture followed by one swatch per highlight colour.
class THighlightImageList : public TToolbarImageList {
public:
    explicit THighlightImageList(std::int32_t width = 16, std::int32_t height = 16);
    std::int32_t Count() const override { return static_cast<std::int32_t>(m_images.size()); }
    void Draw(gui::TCanvas& canvas, std::int32_t x, std::int32_t y,
              std::int32_t index) const override;
    std::int32_t Width() const { return m_width; }
    std::int32_t Height() const { return m_height; }
    // Empties the list and adds the toggle's picture; its index (0).
    std::int32_t SetTogglePicture(const gui::TIcon& icon);
    // Deletes every picture after the toggle's and adds a swatch per colour, in order.
    void RebuildSwatches(const std::array<gui::TColor, 10>& colors);
    const gui::TBitmap& Picture(std::int32_t index) const {
        return *m_images.at(static_cast<std::size_t>(index));
    }

private:
    std::int32_t m_width;
    std::int32_t m_height;
    std::vector<std::unique_ptr<gui::TBitmap>> m_images;
};

// The hint of the keyword button for term n (from 1): "... (Ctrl+n)".
std::string KeywordButtonHint(std::int32_t n);

class TKeywordButtons {
public:
    static constexpr std::size_t kMaxButtons = 5;

    explicit TKeywordButtons(TToolbarFrm& toolbar) : m_toolbar(toolbar) {}
    TKeywordButtons(const TKeywordButtons&) = delete;
    TKeywordButtons& operator=(const TKeywordButtons&) = delete;

    // The index of the highlight toggle's picture: swatch i is at this index + i + 1.
    std::int32_t highlightImageIndex = 0;
    // A keyword button was clicked (backward: Shift was down at its release).
    std::function<void(const TKeywordToolButtonData& record, bool backward)> onKeywordClick;

    // Removes the buttons of every record (the last first), then adds a separator and a button
    // per term, at most five, in the reverse order of the terms (each new button goes to the
    // strip's far end).
    void Rebuild(const THighlightTerms& terms);
    // Removes every record's button.
    void Clear();
    const std::vector<std::unique_ptr<TKeywordToolButtonData>>& Records() const {
        return m_records;
    }
    // The record that Ctrl+N reaches (term N - 1); null when fewer than N + 1 records exist.
    const TKeywordToolButtonData* RecordForShortcut(std::int32_t n) const;

private:
    TToolbarFrm& m_toolbar;
    std::vector<std::unique_ptr<TKeywordToolButtonData>> m_records;
    gui::TShiftState m_releaseShift = 0;
};

}  // namespace search
