// A tree view of the desktop whose nodes carry a text, a state picture drawn before the text
// and a text colour; a press or double click on a node, the keys typed and changes of the
// desktop's colours or style are reported to the owner. Also the desktop style's pictures of
// check boxes and radio buttons.
// UI thread only (the GUI application must exist).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Eight 16 x 16 pictures side by side (128 x 16, 0xAARRGGBB, background of the window colour):
// 0 empty, 1 check box unchecked, 2 checked, 3 mixed, 4 unchecked disabled, 5 radio button
// unchecked, 6 radio button checked, 7 check box checked disabled.
std::vector<std::uint32_t> DrawButtonPictures();

// Calls fn whenever the desktop's colours or style change; the registration lasts as long as
// the returned object.
std::shared_ptr<void> WatchThemeChanges(std::function<void()> fn);
// For tests: reports a change as the desktop would.
void SimulateThemeChangeForTesting();

class TreeView {
public:
    struct Node;

    TreeView();
    TreeView(const TreeView&) = delete;
    TreeView& operator=(const TreeView&) = delete;
    ~TreeView();

    Node* AddNode(Node* parent, const std::string& text);
    void Clear();
    std::string NodeText(Node* node) const;
    Node* NodeParent(Node* node) const;
    std::int32_t ChildCount(Node* parent) const;
    Node* Child(Node* parent, std::int32_t index) const;
    // The state picture (16 x 16 pixels, empty: none).
    void SetNodePicture(Node* node, const std::vector<std::uint32_t>& argb16x16);
    // A picture of any size before the text (the view's picture size grows to hold it).
    void SetNodePicture(Node* node, std::int32_t width, std::int32_t height,
                        const std::vector<std::uint32_t>& argb);
    // 0x00RRGGBB, or -1 for the view's own colour.
    void SetNodeTextColor(Node* node, std::int32_t rgb);
    std::int32_t NodeTextColor(Node* node) const;
    Node* Selected() const;
    void Select(Node* node);
    void Expand(Node* node);
    // Whether the node's children show.
    bool IsExpanded(Node* node) const;
    void SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
    void Show();
    void* NativeWidget() const;
    // The view drawn into 0xAARRGGBB pixels (for tests and pictures).
    std::vector<std::uint32_t> Grab(std::int32_t& width, std::int32_t& height);

    std::function<void(Node* node)> onNodePressed;
    std::function<void(Node* node)> onSelectionChanged;
    std::function<void(Node* node)> onNodeDoubleClicked;
    // True while the view handles a press of the primary mouse button (a selection change
    // then comes from the user's click).
    bool PrimaryPressInProgress() const;
    // A typed character (0 after the call: swallowed).
    std::function<void(char32_t& key)> onKeyPress;

    // Keys and characters handed on by a control that keeps the focus while the view shows:
    // the view handles them as its own (moving the selection, folding and unfolding, finding a
    // node by its first letters; a character goes to onKeyPress first).
    enum class Key : std::uint8_t { up, down, left, right, pageUp, pageDown, home, end };
    void PressKey(Key key);
    // key is 0 afterwards when onKeyPress swallowed it.
    void TypeCharacter(char32_t& key);

    // For tests: a left press on the node's text, and a typed character.
    void PressForTesting(Node* node);
    void TypeForTesting(char32_t key);
    void DoubleClickForTesting(Node* node);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
