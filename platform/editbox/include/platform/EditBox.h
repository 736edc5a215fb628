// A one-line edit box of the desktop: the text in UTF-8, every typed character shown to the
// owner before the box takes it (the owner may change it, or swallow it by setting it to 0),
// a notice after each change of the text and when the box loses the focus, undo and select-all,
// and the desktop's beep.
// UI thread only (the GUI application must exist).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

class EditBox {
public:
    EditBox();
    EditBox(const EditBox&) = delete;
    EditBox& operator=(const EditBox&) = delete;
    ~EditBox();

    std::string Text() const;
    void SetText(const std::string& utf8);
    std::int32_t MaxLength() const;
    void SetMaxLength(std::int32_t length);
    void SelectAll();
    std::string SelectedText() const;
    void Undo();
    void SetReadOnly(bool readOnly);
    void SetEnabled(bool enabled);
    void SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
    void SetParent(void* nativeParent);
    void* NativeWidget() const;

    // A character the user typed: Ctrl with a letter gives its control code (Ctrl+C is 3).
    std::function<void(char32_t& key)> onKeyPress;
    std::function<void()> onChange;
    std::function<void()> onExit;

    // For tests: a character typed through the box's own key handling, and the focus leaving.
    void TypeForTesting(char32_t key, bool ctrl = false);
    void LeaveForTesting();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// The desktop's default beep.
void Beep();
// For tests: the number of beeps since the process started.
std::int32_t BeepCount();

}  // namespace platform
