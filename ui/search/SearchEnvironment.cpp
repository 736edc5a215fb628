/*
 * Forwards the services that the search windows ask of their surroundings to the preview,
 * indexing, dialog and platform code. TSearchEnvironment holds the calls that need no GUI timer or
 * tick count, and TGuiSearchEnvironment adds those two. Callers reach the current environment
 * through DefaultSearchEnvironment, which yields null until SetDefaultSearchEnvironment has been
 * called.
 */
#include "search/SearchEnvironment.h"

#include <filesystem>

#include "Zem/DateTimeHelpers.h"
#include "crawlers/filter/FileIndexingCtrl.h"
#include "gui/Control.h"
#include "platform/ProgramFolders.h"
#include "platform/SaveFileDialog.h"
#include "platform/Time.h"
#include "readers/extractors/DocumentConverterThread.h"
#include "search/DocumentConverter.h"
#include "search/PreviewFrame.h"
#include "search/PreviewThread.h"
#include "search/ShellOpen.h"
#include "toolkit/controls/BrowseFolder.h"

namespace search {
namespace {

// Adapts gui::TTimer to ISearchTimer. The inner handler captures this, so the object must stay at
// one address; CreateTimer therefore hands it out on the heap. onTimer is looked up at each tick,
// so it may be set or replaced after construction.
class TGuiTimer : public ISearchTimer {
public:
    TGuiTimer() {
        m_timer.onTimer = [this] {
            if (onTimer) {
                onTimer();
            }
        };
    }
    void SetInterval(std::int32_t ms) override {
        m_interval = ms;
        m_timer.SetInterval(ms);
    }
    std::int32_t Interval() const override { return m_interval; }
    void SetEnabled(bool enabled) override { m_timer.SetEnabled(enabled); }
    bool Enabled() const override { return m_timer.Enabled(); }

private:
    gui::TTimer m_timer;
    std::int32_t m_interval = 1000;
};

// Returns a reference to the pointer, so one function serves both the getter and the setter. The
// pointer is not owned: whoever sets it keeps the object alive and sets null or another
// environment before destroying it.
TSearchEnvironment*& DefaultEnvironment() {
    static TSearchEnvironment* environment = nullptr;
    return environment;
}

}  // namespace

double TSearchEnvironment::NowLocal() {
    return Zem::NowLocal();
}

std::unique_ptr<IPreviewBrowser> TSearchEnvironment::CreatePreviewBrowser(bool allowActiveContent) {
    return CreateWebPreviewBrowser(allowActiveContent);
}

TPreviewThread& TSearchEnvironment::PreviewThread() {
    return GetPreviewThread();
}

IDocumentConverter& TSearchEnvironment::DocumentConverter() {
    return GetPreviewDocumentConverter();
}

bool TSearchEnvironment::DocumentConverterExists() {
    return Readers::DocumentConverterThreadExists();
}

std::int32_t TSearchEnvironment::ExtensionIndexingMode(const std::string& extension) {
    return Crawlers::GetFileIndexingCtrl().GetExtensionIndexingMode(extension);
}

// On cancel, folder keeps its old value. After a confirmed dialog it is overwritten even when the
// chosen directory is empty, in which case the result is still false.
bool TSearchEnvironment::BrowseForFolder(const std::string& title, std::string& folder) {
    toolkit::TBrowseFolder browser;
    browser.title = title;
    browser.showPathInStatusArea = true;
    if (!browser.Execute()) {
        return false;
    }
    folder = browser.directory;
    return !folder.empty();
}

bool TSearchEnvironment::ChooseSaveFile(
    const std::string& title, const std::vector<std::pair<std::string, std::string>>& filters,
    const std::string& fileName, std::string& path) {
    platform::SaveFileDialogOptions options;
    options.title = title;
    options.filters = filters;
    options.fileName = fileName;
    options.overwritePrompt = true;
    // The user's documents folder, as the desktop's other programs begin there.
    std::error_code error;
    const std::string documents = platform::XdgUserFolder("DOCUMENTS");
    // The error_code overload reports a failed lookup as false instead of throwing, so an
    // unreadable or missing documents folder leads to the home folder.
    options.startFolder = !documents.empty() && std::filesystem::is_directory(documents, error)
                              ? documents
                              : platform::HomeFolder();
    return platform::RunSaveFileDialog(options, path);
}

void TSearchEnvironment::OpenURLInBrowser(const std::string& url) {
    ShellOpen(url);
}

TSearchEnvironment* DefaultSearchEnvironment() {
    return DefaultEnvironment();
}

void SetDefaultSearchEnvironment(TSearchEnvironment* environment) {
    DefaultEnvironment() = environment;
}

std::unique_ptr<ISearchTimer> TGuiSearchEnvironment::CreateTimer() {
    return std::make_unique<TGuiTimer>();
}

std::uint32_t TGuiSearchEnvironment::TickCount() {
    return platform::GetTickCount();
}

}  // namespace search
