// Check box trees: one process-wide list of 16 x 16 check box and radio button pictures drawn in
// the desktop's style (made again when the desktop's colours or style change), and a tree view
// whose nodes show them by state index, greyed when disabled or cut; a click on a node and the
// Space key raise OnStateImageClick, whose owner decides what it means.
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/TreeView.h"
#include "toolkit/images/ShellIcons.h"

namespace toolkit {

// State indexes of the pictures.
enum : std::int32_t {
    kStateEmpty = 0,
    kStateUnchecked = 1,
    kStateChecked = 2,
    kStateMixed = 3,
    kStateUncheckedDisabled = 4,
    kStateRadioUnchecked = 5,
    kStateRadioChecked = 6,
    kStateCheckedDisabled = 7,
};

bool IsTreeNodeChecked(std::int32_t stateIndex);
bool IsTreeNodePartlyChecked(std::int32_t stateIndex);
bool IsTreeNodeCheckEnabled(std::int32_t stateIndex);

class TButtonImageList {
public:
    static TButtonImageList& Instance();
    // The 16 x 16 picture of a state index (0 to 7).
    const std::vector<std::uint32_t>& Picture(std::int32_t index);
    std::int32_t Count() const { return 8; }
    // Draws the pictures again (done on every change of the desktop's colours or style).
    void Rebuild();
    // Incremented by every rebuild; trees compare it to refresh their pictures.
    std::uint32_t Generation() const { return m_generation; }

private:
    TButtonImageList();
    std::vector<std::vector<std::uint32_t>> m_pictures;
    std::shared_ptr<void> m_watch;
    std::uint32_t m_generation = 0;
    std::vector<std::function<void()>> m_listeners;
    friend class TCheckboxTreeView;
};

class TCheckboxTreeView;

struct TTreeNode {
    std::string text;
    std::int32_t stateIndex = 0;
    std::int32_t imageIndex = -1;
    bool cut = false;
    void* data = nullptr;
    TTreeNode* parent = nullptr;
    std::vector<std::unique_ptr<TTreeNode>> children;
    platform::TreeView::Node* view = nullptr;
};

using TCTVStateImageClickEvent = std::function<void(TCheckboxTreeView& sender, TTreeNode& node)>;

class TCheckboxTreeView {
public:
    TCheckboxTreeView();
    TCheckboxTreeView(const TCheckboxTreeView&) = delete;
    TCheckboxTreeView& operator=(const TCheckboxTreeView&) = delete;
    ~TCheckboxTreeView();

    TTreeNode& AddNode(TTreeNode* parent, const std::string& text, std::int32_t stateIndex);
    void SetStateIndex(TTreeNode& node, std::int32_t stateIndex);
    void SetCut(TTreeNode& node, bool cut);
    TTreeNode* Selected() const;
    // Every node in the order the tree shows them, children after their parent.
    std::vector<TTreeNode*> NodesInOrder() const;
    void Select(TTreeNode& node);
    std::int32_t Count() const { return static_cast<std::int32_t>(m_roots.size()); }
    TTreeNode& Root(std::int32_t index) { return *m_roots[static_cast<std::size_t>(index)]; }
    platform::TreeView& View() { return m_view; }

    // The node images (imageIndex of a node), not owned; none: the nodes show their state only.
    void SetImages(TIconList* images);
    void SetImageIndex(TTreeNode& node, std::int32_t imageIndex);
    // The picture a node shows: its state picture, then its image (blended half with the window
    // colour while the node is cut); width x 16.
    std::vector<std::uint32_t> NodePicture(const TTreeNode& node, std::int32_t& width) const;

    TCTVStateImageClickEvent onStateImageClick;
    // The selection moved (by the user or the program).
    std::function<void(TCheckboxTreeView&, TTreeNode* node)> onChange;
    std::function<void(TCheckboxTreeView&, TTreeNode& node)> onDblClick;
    // Keys other than Space.
    std::function<void(TCheckboxTreeView&, char32_t& key)> onKeyPress;

    // The text colour a node is drawn in: grey for a disabled or cut node that is not selected,
    // else the view's own (-1).
    std::int32_t NodeTextColor(const TTreeNode& node) const;

private:
    void Refresh(TTreeNode& node);
    void RefreshAll();
    TTreeNode* Find(platform::TreeView::Node* viewNode) const;

    platform::TreeView m_view;
    TIconList* m_images = nullptr;
    std::vector<std::unique_ptr<TTreeNode>> m_roots;
    std::shared_ptr<void> m_watch;
};

}  // namespace toolkit
