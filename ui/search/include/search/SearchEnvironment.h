// What a result search frame needs of the program around it: the index it searches, window
// timers, the tick count of the typing statistics, whether the main window exists and is in
// front, the indexing queue's topic order, usage reporting and error messages. The program
// gives the real ones; tests give a fake clock and their own index. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace IndexEngine {
class TDesktopIndex;
}

namespace search {

class IDocumentConverter;
class IPreviewBrowser;
class TPreviewThread;

// A window timer: fires onTimer every interval milliseconds while enabled.
class ISearchTimer {
public:
    virtual ~ISearchTimer() = default;
    virtual void SetInterval(std::int32_t ms) = 0;
    virtual std::int32_t Interval() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool Enabled() const = 0;
    std::function<void()> onTimer;
};

class TSearchEnvironment {
public:
    virtual ~TSearchEnvironment() = default;
    // Null while there is no index; a search then finds nothing.
    virtual IndexEngine::TDesktopIndex* Index() = 0;
    virtual std::unique_ptr<ISearchTimer> CreateTimer() = 0;
    virtual std::uint32_t TickCount() = 0;
    // The local date and time that date groups are captioned against.
    virtual double NowLocal();
    virtual bool MainWindowExists() { return true; }
    virtual bool MainWindowInFront() { return true; }
    virtual bool FrameShown() { return true; }
    // The indexing queue moves the topic to the front (cancelling another topic's operation).
    virtual void PrioritizeTopic(std::int32_t) {}
    // A new search of a category ("Search" usage event).
    virtual void ReportSearchUsage(const std::string&) {}
    virtual void ShowError(const std::string&) {}
    // Clears the user's pauses of the indexing queue and queues a re-indexing of the topic.
    virtual void RequestCategoryRefresh(std::int32_t) {}
    // The embedded browser of a preview (the web services' browser frame by default) and the
    // preview thread (the process's one by default).
    virtual std::unique_ptr<IPreviewBrowser> CreatePreviewBrowser(bool allowActiveContent);
    // A preview that draws itself shows its window (null: the preview is cleared); the host
    // places it where previews show.
    virtual void ShowPreviewControl(void* /*nativeWidget*/) {}
    virtual TPreviewThread& PreviewThread();
    // The document converter of the previews (the process's converter thread by default).
    virtual IDocumentConverter& DocumentConverter();
    // Whether the converter's thread was made already (asking DocumentConverter makes it).
    virtual bool DocumentConverterExists();
    // Opens the options dialog on a page, later (the main window's; nothing by default).
    virtual void ShowOptionsDialog(std::int32_t) {}
    // How files of the extension (with its ".") are indexed: 0 content, 1 as text, 2 by
    // reference, 3 not indexed (the program's indexing filter by default).
    virtual std::int32_t ExtensionIndexingMode(const std::string& extension);
    // The folder browser (file-system folders only): true with the folder chosen.
    virtual bool BrowseForFolder(const std::string& title, std::string& folder);
    // The save-file chooser proposing a file name, with filters (caption and pattern, "*" for
    // every file): true with the path chosen.
    virtual bool ChooseSaveFile(const std::string& title,
                                const std::vector<std::pair<std::string, std::string>>& filters,
                                const std::string& fileName, std::string& path);
    // Opens a web page in the user's browser.
    virtual void OpenURLInBrowser(const std::string& url);
    // A web category has nothing to open (no address): where its page would show, the text.
    virtual void ShowWebNotice(const std::string&) {}
};

// The environment that frame classes give the frames they create (set by the program).
TSearchEnvironment* DefaultSearchEnvironment();
void SetDefaultSearchEnvironment(TSearchEnvironment* environment);

// Window timers over the UI toolkit's timer and the system's tick count; no index.
class TGuiSearchEnvironment : public TSearchEnvironment {
public:
    explicit TGuiSearchEnvironment(IndexEngine::TDesktopIndex* index) : m_index(index) {}
    IndexEngine::TDesktopIndex* Index() override { return m_index; }
    std::unique_ptr<ISearchTimer> CreateTimer() override;
    std::uint32_t TickCount() override;

private:
    IndexEngine::TDesktopIndex* m_index;
};

}  // namespace search
