// Drag and drop and the clipboard of the desktop: what is offered is a list of MIME types whose
// bytes are produced only when a target asks for them; file lists travel as text/uri-list
// (RFC 2483: "file://" URIs, percent-encoded, each line ended by CR LF).
// UI thread only (the drag loop and the clipboard belong to the GUI application).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum : std::uint32_t {
    kDropEffectNone = 0,
    kDropEffectCopy = 1,
    kDropEffectMove = 2,
    kDropEffectLink = 4
};

class TransferData {
public:
    virtual ~TransferData() = default;
    virtual std::vector<std::string> MimeTypes() = 0;
    // The bytes of one of the types; false when they cannot be produced.
    virtual bool GetBytes(const std::string& mimeType, std::string& bytes) = 0;
};

// Runs the desktop's drag loop with the data until the drop or the cancel; the effect that the
// target chose (one of allowedEffects), kDropEffectNone when cancelled or refused.
std::uint32_t RunDrag(const std::shared_ptr<TransferData>& data, std::uint32_t allowedEffects);

// For tests: a drop target that runs instead of the desktop's loop (empty: the real loop).
using DragLoop = std::function<std::uint32_t(TransferData& data, std::uint32_t allowedEffects)>;
void SetDragLoopForTesting(DragLoop loop);

// Puts the data on the clipboard; its bytes are produced when another program pastes. False
// without a clipboard.
bool SetClipboardData(const std::shared_ptr<TransferData>& data);
// The clipboard's bytes of the type; false when it offers none.
bool GetClipboardBytes(const std::string& mimeType, std::string& bytes);

// "file://" URIs of the paths as a text/uri-list, and the paths back from one (lines that are
// not local file URIs are skipped).
std::string FileUriList(const std::vector<std::string>& paths);
std::vector<std::string> FilesFromUriList(const std::string& uriList);

// The distance in pixels that the mouse moves before a press becomes a drag.
std::int32_t DragDistance();

// Waits, running the event loop, until the left or right button pressed at (x, y) in the
// control's client coordinates is released (false), or the mouse left the drag square around
// the point after at least minimumMs milliseconds (true). nativeWidget is the control's widget.
bool WaitForDragStart(void* nativeWidget, std::int32_t x, std::int32_t y, std::uint32_t minimumMs);

// The rule of WaitForDragStart for one event: a press at pressPoint becomes a drag on a mouse
// move outside the square of half-side distance after at least minimumMs.
bool MoveStartsDrag(std::int32_t pressX, std::int32_t pressY, std::int32_t x, std::int32_t y,
                    std::int32_t distance, std::uint32_t elapsedMs, std::uint32_t minimumMs);

}  // namespace platform
