#include "app/CategoryFrames.h"

#include <mutex>

#include "FilesSearchFrame.h"
#include "SearchEnvironment.h"

namespace App {

namespace {

// One search frame of the search screens seen through the window's frame seam: a search asked
// for now runs at once, so that its results can be read straight after (the automation does).
template <typename Frame>
class TSearchFrameAdapter : public ISearchFrame {
public:
    TSearchFrameAdapter(std::string identifier, std::string caption,
                        search::TSearchEnvironment& environment)
        : m_identifier(std::move(identifier)), m_caption(std::move(caption)),
          m_frame(nullptr, environment) {
        m_frame.InitializeFrame();
        m_frame.Activate(nullptr);
    }
    ~TSearchFrameAdapter() override { m_frame.FinalizeFrame(); }

    std::string Identifier() const override { return m_identifier; }
    std::string Caption() const override { return m_caption; }
    bool ListsResults() const override { return true; }
    void SetQueryText(const std::string& query) override { m_frame.SetQueryText(query); }
    void SetEncodedQueryText(const std::string& query) override {
        m_frame.SetEncodedQueryText(query);
        m_frame.RunQuery(false, false, false);
    }
    std::string QueryText() const override {
        std::string text;
        const_cast<Frame&>(m_frame).GetQueryText(text);
        return text;
    }
    std::vector<std::string> ResultLines() override {
        std::vector<std::string> lines;
        ForEachResult([&lines](const TResultEntry& entry) {
            lines.push_back(entry.title + "  -  " + entry.location);
            return true;
        });
        return lines;
    }
    void ForEachResult(const std::function<bool(const TResultEntry&)>& visit) override {
        for (search::TViewItem* item : m_frame.GetAllResultItems()) {
            TResultEntry entry;
            item->GetTitle(entry.title);
            entry.location = item->URL();
            entry.properties = {{"Title", entry.title}, {"URL", entry.location}};
            if (!visit(entry)) {
                return;
            }
        }
    }

private:
    std::string m_identifier;
    std::string m_caption;
    Frame m_frame;
};

}  // namespace

TCategoryFrames::TCategoryFrames(IndexEngine::TDesktopIndex& index)
    : m_environment(std::make_unique<search::TGuiSearchEnvironment>(&index)) {
    static std::once_flag registered;
    std::call_once(registered, [] { search::files::RegisterFilesViewItem(); });
    SetSearchFrameFactory([this](const std::string& identifier) { return Create(identifier); });
}

TCategoryFrames::~TCategoryFrames() {
    SetSearchFrameFactory(nullptr);
}

std::unique_ptr<ISearchFrame> TCategoryFrames::Create(const std::string& identifier) {
    if (identifier == "files") {
        return std::make_unique<TSearchFrameAdapter<search::files::TFilesSearchFrm>>(
            identifier, "Files", *m_environment);
    }
    return nullptr;
}

}  // namespace App
