/*
 * Implements a tree whose nodes carry a check box or radio picture, with an optional icon beside
 * it. The TTreeNode objects own the structure and the state, and the platform view merely displays
 * what Refresh pushes into it. Events from the view arrive with its own node type and are mapped
 * back through Find. The state pictures come from one shared list that redraws itself on a theme
 * change and then tells each registered tree to refresh. A click or the space bar raises
 * onStateImageClick; changing the state is left to the handler, through SetStateIndex.
 */
#include "toolkit/controls/CheckboxTree.h"

#include <functional>

#include "gui/Colors.h"

namespace toolkit {

bool IsTreeNodeChecked(std::int32_t stateIndex) {
    return stateIndex == kStateChecked || stateIndex == kStateRadioChecked ||
           stateIndex == kStateCheckedDisabled;
}

bool IsTreeNodePartlyChecked(std::int32_t stateIndex) {
    return stateIndex == kStateMixed;
}

// Tests for the two disabled states, so every other index, including one without a picture, counts
// as enabled.
bool IsTreeNodeCheckEnabled(std::int32_t stateIndex) {
    return stateIndex != kStateUncheckedDisabled && stateIndex != kStateCheckedDisabled;
}

TButtonImageList::TButtonImageList() {
    Rebuild();
    m_watch = platform::WatchThemeChanges([this] {
        Rebuild();
        // The listeners run after Rebuild, so the trees pick up the new pictures and not the old
        // ones.
        for (const auto& listener : m_listeners) {
            listener();
        }
    });
}

TButtonImageList& TButtonImageList::Instance() {
    static TButtonImageList list;
    return list;
}

// Cuts one strip, 128 pixels wide, into eight pictures of 16 by 16. Pixel x=3, y=1 of picture 2 is
// read from 1 * 128 + 16 * 2 + 3 = 163.
void TButtonImageList::Rebuild() {
    const std::vector<std::uint32_t> strip = platform::DrawButtonPictures();
    std::vector<std::vector<std::uint32_t>> pictures(8);
    for (int n = 0; n < 8; ++n) {
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                pictures[static_cast<std::size_t>(n)].push_back(
                    strip[static_cast<std::size_t>(y * 128 + 16 * n + x)]);
            }
        }
    }
    // Replaces the old pixel vectors, so a reference obtained from Picture must not be kept across
    // a rebuild.
    m_pictures = std::move(pictures);
    ++m_generation;
}

// An index outside 0 to 7 gives an empty picture, which callers take as "draw no state image".
const std::vector<std::uint32_t>& TButtonImageList::Picture(std::int32_t index) {
    static const std::vector<std::uint32_t> none;
    if (index < 0 || index >= 8) {
        return none;
    }
    return m_pictures[static_cast<std::size_t>(index)];
}

TCheckboxTreeView::TCheckboxTreeView() {
    TButtonImageList& images = TButtonImageList::Instance();
    images.m_listeners.push_back([this] { RefreshAll(); });
    // The slot number identifies this tree's listener for as long as the shared list lives, so
    // entries must never be erased from m_listeners.
    const std::size_t slot = images.m_listeners.size() - 1;
    // A shared_ptr built with a deleter runs it even for a null pointer. It serves here as a scope
    // guard that swaps the listener for an empty one when the tree goes, leaving the other slots
    // where they are.
    m_watch = std::shared_ptr<void>(
        nullptr, [slot](void*) { TButtonImageList::Instance().m_listeners[slot] = [] {}; });
    m_view.onKeyPress = [this](char32_t& key) {
        TTreeNode* selected = Selected();
        if (key == U' ' && selected != nullptr) {
            if (onStateImageClick) {
                onStateImageClick(*this, *selected);
            }
            // The space is consumed even when no handler is set.
            key = 0;
            return;
        }
        if (onKeyPress) {
            onKeyPress(*this, key);
        }
    };
    m_view.onNodePressed = [this](platform::TreeView::Node* viewNode) {
        TTreeNode* node = Find(viewNode);
        if (node != nullptr && onStateImageClick) {
            onStateImageClick(*this, *node);
        }
    };
    // The selected node is drawn in the selection's colours, the others greyed when due.
    m_view.onSelectionChanged = [this](platform::TreeView::Node* viewNode) {
        RefreshAll();
        if (onChange) {
            onChange(*this, Find(viewNode));
        }
    };
    m_view.onNodeDoubleClicked = [this](platform::TreeView::Node* viewNode) {
        TTreeNode* node = Find(viewNode);
        if (node != nullptr && onDblClick) {
            onDblClick(*this, *node);
        }
    };
}

TCheckboxTreeView::~TCheckboxTreeView() {
    // A selection change reported during destruction would walk m_roots and call the owner's
    // handler, so the callback is cut first.
    m_view.onSelectionChanged = nullptr;
}

// A null parent adds a root. The node is held by unique_ptr, so the returned reference stays valid
// when the sibling vector grows.
TTreeNode& TCheckboxTreeView::AddNode(TTreeNode* parent, const std::string& text,
                                      std::int32_t stateIndex) {
    auto node = std::make_unique<TTreeNode>();
    node->text = text;
    node->stateIndex = stateIndex;
    node->parent = parent;
    // The view node must exist before Refresh, which addresses the view through it.
    node->view = m_view.AddNode(parent != nullptr ? parent->view : nullptr, text);
    TTreeNode& added = *node;
    (parent != nullptr ? parent->children : m_roots).push_back(std::move(node));
    Refresh(added);
    return added;
}

void TCheckboxTreeView::SetStateIndex(TTreeNode& node, std::int32_t stateIndex) {
    if (node.stateIndex == stateIndex) {
        return;
    }
    node.stateIndex = stateIndex;
    Refresh(node);
}

void TCheckboxTreeView::SetCut(TTreeNode& node, bool cut) {
    node.cut = cut;
    Refresh(node);
}

TTreeNode* TCheckboxTreeView::Selected() const {
    return Find(m_view.Selected());
}

void TCheckboxTreeView::Select(TTreeNode& node) {
    m_view.Select(node.view);
}

// Returns 0x00BBGGRR, or -1 for the view's default colour. Disabled and cut nodes are grey, except
// for the selected one, which keeps the selection's colours.
std::int32_t TCheckboxTreeView::NodeTextColor(const TTreeNode& node) const {
    const bool greyed = !IsTreeNodeCheckEnabled(node.stateIndex) || node.cut;
    if (greyed && m_view.Selected() != node.view) {
        return gui::ResolveSystemColor(gui::clGrayText) & 0xFFFFFF;
    }
    return -1;
}

// The pointer is borrowed: the list must outlive its use here. Null takes the icons away.
void TCheckboxTreeView::SetImages(TIconList* images) {
    m_images = images;
    RefreshAll();
}

void TCheckboxTreeView::SetImageIndex(TTreeNode& node, std::int32_t imageIndex) {
    node.imageIndex = imageIndex;
    Refresh(node);
}

// Builds one picture, 16 rows high, with the state image in the left 16 columns and the icon to
// its right; a 16-pixel icon gives a width of 32. Without a usable icon the state picture is
// returned alone, with width 0 if that is empty too.
std::vector<std::uint32_t> TCheckboxTreeView::NodePicture(const TTreeNode& node,
                                                          std::int32_t& width) const {
    const std::vector<std::uint32_t>& state = TButtonImageList::Instance().Picture(node.stateIndex);
    // Both halves share one 16-row buffer, so an image list of another height is ignored.
    const bool hasImage = m_images != nullptr && node.imageIndex >= 0 &&
                          node.imageIndex < m_images->Count() && m_images->Height() == 16;
    if (!hasImage) {
        width = state.empty() ? 0 : 16;
        return state;
    }
    const std::int32_t imageWidth = m_images->Width();
    width = 16 + imageWidth;
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(width) * 16, 0);
    // Without a state picture the left columns stay zero, which keeps the icon in its column.
    for (std::int32_t y = 0; y < 16 && !state.empty(); ++y) {
        for (std::int32_t x = 0; x < 16; ++x) {
            picture[static_cast<std::size_t>(y * width + x)] =
                state[static_cast<std::size_t>(y * 16 + x)];
        }
    }
    const gui::TIcon& icon = m_images->Icon(node.imageIndex);
    const std::vector<std::uint32_t> image = icon.Picture().Pixels();
    const gui::TColor window = gui::ResolveSystemColor(gui::clWindow);
    for (std::int32_t y = 0; y < 16 && y < icon.Height(); ++y) {
        for (std::int32_t x = 0; x < imageWidth && x < icon.Width(); ++x) {
            std::uint32_t p = image[static_cast<std::size_t>(y * icon.Width() + x)];
            if (node.cut) {
                // Half the picture, half the window colour (0x00BBGGRR).
                const std::uint32_t r = (((p >> 16) & 0xFF) + (window & 0xFF)) / 2;
                const std::uint32_t g = (((p >> 8) & 0xFF) + ((window >> 8) & 0xFF)) / 2;
                const std::uint32_t b = ((p & 0xFF) + ((window >> 16) & 0xFF)) / 2;
                p = (p & 0xFF000000u) | (r << 16) | (g << 8) | b;
            }
            picture[static_cast<std::size_t>(y * width + 16 + x)] = p;
        }
    }
    return picture;
}

// Pushes picture and colour to the view; whatever changes a node's looks must end up here.
void TCheckboxTreeView::Refresh(TTreeNode& node) {
    std::int32_t width = 0;
    const std::vector<std::uint32_t> picture = NodePicture(node, width);
    m_view.SetNodePicture(node.view, width, 16, picture);
    const std::int32_t color = NodeTextColor(node);
    // The view takes 0x00RRGGBB; our colours are 0x00BBGGRR.
    m_view.SetNodeTextColor(
        node.view,
        color < 0 ? -1 : ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF));
}

void TCheckboxTreeView::RefreshAll() {
    std::function<void(std::vector<std::unique_ptr<TTreeNode>>&)> walk =
        [&](std::vector<std::unique_ptr<TTreeNode>>& nodes) {
            for (auto& node : nodes) {
                Refresh(*node);
                walk(node->children);
            }
        };
    walk(m_roots);
}

// Lists each parent before its children, in the order they were added. The pointers are borrowed
// from the tree.
std::vector<TTreeNode*> TCheckboxTreeView::NodesInOrder() const {
    std::vector<TTreeNode*> nodes;
    std::function<void(const std::vector<std::unique_ptr<TTreeNode>>&)> walk =
        [&](const std::vector<std::unique_ptr<TTreeNode>>& level) {
            for (const auto& node : level) {
                nodes.push_back(node.get());
                walk(node->children);
            }
        };
    walk(m_roots);
    return nodes;
}

// Searches the whole tree depth first, so its cost grows with the number of nodes. Null in, or a
// node that is not ours, gives null.
TTreeNode* TCheckboxTreeView::Find(platform::TreeView::Node* viewNode) const {
    if (viewNode == nullptr) {
        return nullptr;
    }
    std::function<TTreeNode*(const std::vector<std::unique_ptr<TTreeNode>>&)> walk =
        [&](const std::vector<std::unique_ptr<TTreeNode>>& nodes) -> TTreeNode* {
        for (const auto& node : nodes) {
            if (node->view == viewNode) {
                return node.get();
            }
            if (TTreeNode* found = walk(node->children)) {
                return found;
            }
        }
        return nullptr;
    };
    return walk(m_roots);
}

}  // namespace toolkit
