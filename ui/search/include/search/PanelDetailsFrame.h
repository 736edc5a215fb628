// A details frame of two panels side by side, each a column of labelled read-only fields (a
// field without a label takes its line whole), the frame of the media categories' details.
// UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "search/DetailsFrame.h"
#include "toolkit/render/TableControlContainer.h"

namespace search {

// One field of a panel: its label (may be empty) and the toolkit label that draws it, the field,
// and both places in the panel.
struct TPanelDetailRow {
    std::string caption;
    std::shared_ptr<toolkit::TZemLabel> label;
    TDetailEdit edit;
    gui::TRect labelRect;
    gui::TRect editRect;
};

class TPanelDetailsFrm : public TCustomFileDetailsFrm {
public:
    static constexpr std::int32_t kFrameHeight = 34;

    // The captions of the left and of the right panel's fields, top to bottom.
    TPanelDetailsFrm(const std::vector<std::string>& leftCaptions,
                     const std::vector<std::string>& rightCaptions);
    ~TPanelDetailsFrm() override;

    // Field i of the left (right) panel.
    TPanelDetailRow& Left(std::size_t i) { return m_left.at(i); }
    TPanelDetailRow& Right(std::size_t i) { return m_right.at(i); }
    const gui::TRect& LeftBounds() const { return m_leftBounds; }
    const gui::TRect& RightBounds() const { return m_rightBounds; }
    // Empties every field.
    void ClearItem() override;
    void Paint(gui::TCanvas& canvas, const gui::TRect& update) override;
    void Resized() override;

private:
    void PlacePanel(std::vector<TPanelDetailRow>& rows, gui::TRect& place,
                    const gui::TRect& bounds);
    void PaintPanel(gui::TCanvas& canvas, const std::vector<TPanelDetailRow>& rows,
                    const gui::TRect& place);

    toolkit::TControlSlot m_leftSlot{"LeftPanel"};
    toolkit::TControlSlot m_rightSlot{"RightPanel"};
    toolkit::TZemTableControlContainer m_container;
    std::vector<TPanelDetailRow> m_left;
    std::vector<TPanelDetailRow> m_right;
    gui::TRect m_leftBounds;
    gui::TRect m_rightBounds;
    gui::TBitmap m_measure;
};

}  // namespace search
