// The details frame of the files category: a file result's modification date and size, each a
// bold grey label with a read-only field beside it, laid out as two cells of a table that share
// the frame's width. UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "search/DetailsFrame.h"
#include "toolkit/render/TableControlContainer.h"

namespace search::files {

// A panel of the frame: a label and the field beside it, in the panel's coordinates.
struct TDetailPanel {
    std::string caption;
    std::shared_ptr<toolkit::TZemLabel> label;
    TDetailEdit edit;
    gui::TRect bounds;
    gui::TRect labelRect;
    gui::TRect editRect;
};

class TFileDetailsFrm : public TCustomFileDetailsFrm {
public:
    static constexpr std::int32_t kFrameHeight = 33;
    static const char* const kTableDefinition;

    TFileDetailsFrm();
    ~TFileDetailsFrm() override;

    void ShowItem(TViewItem& item) override;
    void ClearItem() override;

    const TDetailEdit& ModifiedEdt() const { return m_left.edit; }
    const TDetailEdit& SizeEdt() const { return m_right.edit; }
    const TDetailPanel& LeftPanel() const { return m_left; }
    const TDetailPanel& RightPanel() const { return m_right; }
    toolkit::TZemTableControlContainer& TableContainer() { return m_container; }

    void Paint(gui::TCanvas& canvas, const gui::TRect& update) override;
    void Resized() override;

private:
    void PlacePanel(TDetailPanel& panel, const gui::TRect& bounds);
    void PaintPanel(gui::TCanvas& canvas, const TDetailPanel& panel);

    // The container's children outlive it.
    toolkit::TControlSlot m_leftSlot{"LeftPanel"};
    toolkit::TControlSlot m_rightSlot{"RightPanel"};
    toolkit::TZemTableControlContainer m_container;
    TDetailPanel m_left;
    TDetailPanel m_right;
    gui::TBitmap m_measure;
};

const TDetailsFrameClass& FileDetailsFrameClass();

}  // namespace search::files
