// The search frames of the categories that have one, behind the main window's frame seam: the
// files tab is the files search frame over the program's index; the other categories keep their
// placeholders. UI thread only; the frames live no longer than the installer.
#pragma once

#include <memory>

#include "app/SearchFrames.h"

namespace IndexEngine {
class TDesktopIndex;
}
namespace search {
class TSearchEnvironment;
}

namespace App {

class TCategoryFrames {
public:
    // Installs the frame factory (SetSearchFrameFactory) over this index.
    explicit TCategoryFrames(IndexEngine::TDesktopIndex& index);
    // Restores the placeholders.
    ~TCategoryFrames();
    TCategoryFrames(const TCategoryFrames&) = delete;
    TCategoryFrames& operator=(const TCategoryFrames&) = delete;

    // The frame of a category; null when it has none of its own.
    std::unique_ptr<ISearchFrame> Create(const std::string& identifier);

    // A frame's search environment (one each): its previews show where the window places them,
    // its errors as message boxes, its topic moves up the indexing queue, and it reads the
    // window's state through the frame's host.
    class THostedEnvironment;

private:
    IndexEngine::TDesktopIndex& m_index;
};

}  // namespace App
