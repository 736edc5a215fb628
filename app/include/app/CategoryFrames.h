// The search frames of the index categories (files, music, pictures, videos, e-mails, contacts,
// favorites, history) over the program's index, behind the main window's frame seam; the web
// categories are made by the window itself. UI thread only; the frames live no longer than the
// installer.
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
    // Puts back the factory that was installed before.
    ~TCategoryFrames();
    TCategoryFrames(const TCategoryFrames&) = delete;
    TCategoryFrames& operator=(const TCategoryFrames&) = delete;

    // The frame of a category; null when it has none of its own.
    std::unique_ptr<ISearchFrame> Create(const std::string& identifier);

    // A frame's search environment (one each): its previews show where the window places them,
    // its errors as message boxes, its topic moves up the indexing queue, its new searches are
    // counted in the usage reports (as the brand enables them), and it reads the window's state
    // through the frame's host.
    class THostedEnvironment;

private:
    IndexEngine::TDesktopIndex& m_index;
    TSearchFrameFactory m_previous;
};

}  // namespace App
