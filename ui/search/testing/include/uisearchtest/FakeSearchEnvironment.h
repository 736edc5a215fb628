// A search environment for tests: window timers on a fake clock that the test moves on, a
// main window that is in front unless the test says otherwise, and recorded error messages.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "search/DocumentConverter.h"
#include "search/KeywordHighlight.h"
#include "search/PreviewFrame.h"
#include "search/SearchEnvironment.h"

namespace search::testing {

// Time in this environment stands still until a test calls Advance, which moves the millisecond
// clock and runs the timers due on the way. Timers made by CreateTimer belong to their caller, but
// the environment lists them by plain pointer, and each reads the clock through a reference back.
// The environment must therefore outlive its timers and also its browsers, which write into its
// log. Other requests are recorded in public vectors, and answers come from public fields set
// beforehand. This declaration breaks the cycle between timer and environment, so the timer's
// bodies that use the clock follow the environment.
class TFakeClockEnvironment;

// A browser that records what it was asked to show, one line per call, and the steps of its
// keyword highlighting ("find <term> <phrase> <backward>", "apply").
class TRecordingBrowser : public IPreviewBrowser, public IKeywordHighlight {
public:
    // The log is held by reference, so the vector must outlive the browser.
    explicit TRecordingBrowser(std::vector<std::string>& log) : m_log(log) {}
    IKeywordHighlight* KeywordHighlight() override { return this; }
    void SetHighlightHandlers(TColorsHandler colorsHandler, TKeywordsHandler keywordsHandler,
                              TSwitchHandler highlightHandler,
                              TSwitchHandler autoScrollHandler) override {
        // The handlers stay in public members so that a test can call them as the highlighting
        // toolbar's counterpart would.
        colors = std::move(colorsHandler);
        keywords = std::move(keywordsHandler);
        highlight = std::move(highlightHandler);
        autoScroll = std::move(autoScrollHandler);
    }
    void ApplyHighlight() override { m_log.push_back("apply"); }
    void FindKeyword(const std::string& term, bool phrase, bool backward) override {
        // The flags are written as 1 or 0: a phrase search forward for "cat" logs "find cat 1 0".
        m_log.push_back("find " + term + " " + std::to_string(phrase) + " " +
                        std::to_string(backward));
    }
    TColorsHandler colors;
    TKeywordsHandler keywords;
    TSwitchHandler highlight;
    TSwitchHandler autoScroll;
    bool IsReady() override { return ready; }
    void LoadFromStream(vcl::TStream& stream, const std::string& mimeType,
                        std::int64_t count) override {
        // Reads from the stream's current position, without rewinding. The count must not be
        // negative and must fit in 32 bits, as it is narrowed for the read.
        std::string bytes(static_cast<std::size_t>(count), '\0');
        stream.ReadBuffer(bytes.data(), static_cast<std::int32_t>(count));
        m_log.push_back("stream " + mimeType + " " + bytes);
    }
    void LoadHtml(const std::string& html) override { m_log.push_back("html " + html); }
    void Navigate(const std::string& url) override { m_log.push_back("navigate " + url); }
    void ShowMessagePage(std::uint8_t kind) override {
        m_log.push_back("page " + std::to_string(kind));
    }
    void Clear() override { m_log.push_back("clear"); }
    bool HasSelection() override { return hasSelection; }
    bool HasDocument() override { return hasDocument; }
    void CopySelection() override { m_log.push_back("copy"); }
    void SelectAll() override { m_log.push_back("select all"); }
    void SetPopupMenu(std::function<void(gui::TPoint)> popup) override {
        popupMenu = std::move(popup);
    }
    bool ready = true;
    bool hasSelection = false;
    bool hasDocument = false;
    // The frame's menu for a right click (the test clicks by calling it).
    std::function<void(gui::TPoint)> popupMenu;

private:
    std::vector<std::string>& m_log;
};

// A converter that records the jobs it was given; the test delivers their results.
class TFakeDocumentConverter : public IDocumentConverter {
public:
    void Cancel() override {
        // Dropping the handlers lets a test see that no result can be delivered any more; the list
        // of jobs is kept.
        ++cancels;
        onDone = nullptr;
        onText = nullptr;
        onError = nullptr;
    }
    void StartConversion(const std::string& fileName, const std::string& mimeType,
                         TConvertedHandler done, TErrorHandler error) override {
        jobs.push_back("convert " + fileName + " " + mimeType);
        onDone = std::move(done);
        onError = std::move(error);
    }
    void StartTextExtraction(const std::string& fileName,
                             std::unique_ptr<Readers::TZemFileInfo> fileInfo, TTextHandler text,
                             TErrorHandler error) override {
        // Only the class name of the file info is kept; the object itself is destroyed when the
        // call returns. A null one leaves the line ending in a space.
        jobs.push_back("extract " + fileName + " " +
                       (fileInfo ? fileInfo->ClassName() : std::string()));
        onText = std::move(text);
        onError = std::move(error);
    }
    std::vector<std::string> jobs;
    int cancels = 0;
    TConvertedHandler onDone;
    TTextHandler onText;
    TErrorHandler onError;
};

class TFakeTimer : public ISearchTimer {
public:
    explicit TFakeTimer(TFakeClockEnvironment& clock) : m_clock(clock) {}
    ~TFakeTimer() override;
    void SetInterval(std::int32_t ms) override;
    std::int32_t Interval() const override { return m_interval; }
    void SetEnabled(bool enabled) override;
    bool Enabled() const override { return m_enabled; }
    // Absolute time on the fake clock in milliseconds, meaningful only while the timer is enabled.
    std::uint64_t dueAt = 0;

private:
    TFakeClockEnvironment& m_clock;
    std::int32_t m_interval = 1000;
    bool m_enabled = false;
};

class TFakeClockEnvironment : public TSearchEnvironment {
public:
    IndexEngine::TDesktopIndex* Index() override { return index; }
    std::unique_ptr<ISearchTimer> CreateTimer() override {
        auto timer = std::make_unique<TFakeTimer>(*this);
        // A non-owning entry; the timer's destructor takes it out again, so the list holds no dead
        // timers.
        timers.push_back(timer.get());
        return timer;
    }
    // Keeps the low 32 bits, so the count wraps to 0 after 4294967295.
    std::uint32_t TickCount() override { return static_cast<std::uint32_t>(now); }
    // A fixed local time: Wednesday 2024-05-15 10:00.
    double NowLocal() override { return localNow; }
    bool MainWindowInFront() override { return inFront; }
    void PrioritizeTopic(std::int32_t topic) override { prioritized.push_back(topic); }
    void ReportSearchUsage(const std::string& category) override { usage.push_back(category); }
    void ShowError(const std::string& text) override { errors.push_back(text); }
    // Previews show in a recording browser.
    std::unique_ptr<IPreviewBrowser> CreatePreviewBrowser(bool) override {
        auto browser = std::make_unique<TRecordingBrowser>(browserLog);
        // Usable only while the frame that received the browser keeps it alive.
        lastBrowser = browser.get();
        return browser;
    }
    IDocumentConverter& DocumentConverter() override { return converter; }
    bool DocumentConverterExists() override { return converterExists; }
    void ShowOptionsDialog(std::int32_t page) override { optionsPages.push_back(page); }
    std::int32_t ExtensionIndexingMode(const std::string& extension) override {
        // The comparison is exact, including letter case and any leading dot.
        return extension == asTextExtension ? 1 : 0;
    }
    bool BrowseForFolder(const std::string& title, std::string& folder) override {
        browseTitles.push_back(title);
        // The folder is overwritten even when the answer counts as cancelled, so callers must go
        // by the returned flag.
        folder = browseAnswer;
        return !browseAnswer.empty();
    }
    void OpenURLInBrowser(const std::string& url) override { openedUrls.push_back(url); }
    bool ChooseSaveFile(const std::string& title,
                        const std::vector<std::pair<std::string, std::string>>& filters,
                        const std::string& fileName, std::string& path) override {
        saveRequests.push_back({title, filters, fileName});
        path = saveAnswer;
        return !saveAnswer.empty();
    }

    // Moves the clock on, firing every timer that falls due on the way, in time order.
    void Advance(std::uint64_t ms) {
        // With the clock at 100000 and timers of 50 and 120 ms just enabled, Advance(130) fires
        // the first at 100050 and 100100, the second at 100120, and ends at 100130.
        const std::uint64_t target = now + ms;
        for (;;) {
            // The search starts afresh after every firing, because a handler may create, destroy,
            // enable or disable timers. On equal due times the timer created earlier wins, since a
            // later one must be strictly earlier to replace it.
            TFakeTimer* next = nullptr;
            for (TFakeTimer* timer : timers) {
                if (timer->Enabled() && timer->dueAt <= target &&
                    (next == nullptr || timer->dueAt < next->dueAt)) {
                    next = timer;
                }
            }
            if (next == nullptr) {
                break;
            }
            // The clock stands at the due time during the handler, so timers started there count
            // from that moment and not from the target.
            now = next->dueAt;
            // Rescheduling comes before the handler so that a new interval set inside it is not
            // overwritten. The minimum of 1 ms keeps an interval of 0 from firing forever at the
            // same instant.
            next->dueAt = now + static_cast<std::uint64_t>(std::max(1, next->Interval()));
            if (next->onTimer) {
                next->onTimer();
            }
        }
        now = target;
    }

    IndexEngine::TDesktopIndex* index = nullptr;
    std::uint64_t now = 100000;
    // Days since 1899-12-30 with the time as a fraction of a day. Advance does not change it.
    double localNow = 45427 + 10.0 / 24;
    bool inFront = true;
    std::vector<TFakeTimer*> timers;
    std::vector<std::int32_t> prioritized;
    std::vector<std::string> usage;
    std::vector<std::string> errors;
    std::vector<std::string> browserLog;
    // The browser made last (owned by the frame that asked for it).
    TRecordingBrowser* lastBrowser = nullptr;
    TFakeDocumentConverter converter;
    bool converterExists = true;
    // The pages the options dialog was asked to open on.
    std::vector<std::int32_t> optionsPages;
    // Files of this extension are indexed as text.
    std::string asTextExtension;
    // What the folder browser answers (empty: cancelled).
    std::string browseAnswer;
    std::vector<std::string> browseTitles;
    std::vector<std::string> openedUrls;
    // What the save-file chooser was asked, and what it answers (empty: cancelled).
    struct TSaveRequest {
        std::string title;
        std::vector<std::pair<std::string, std::string>> filters;
        std::string fileName;
    };
    std::vector<TSaveRequest> saveRequests;
    std::string saveAnswer;
};

inline TFakeTimer::~TFakeTimer() {
    auto& timers = m_clock.timers;
    // Without this, Advance would follow a pointer to a destroyed timer.
    timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
}

inline void TFakeTimer::SetInterval(std::int32_t ms) {
    m_interval = ms;
    // A running timer starts its wait again in full: set to 50 at 100030, it falls due at 100080.
    // A stopped one only stores the value.
    if (m_enabled) {
        dueAt = m_clock.now + static_cast<std::uint64_t>(std::max(1, ms));
    }
}

inline void TFakeTimer::SetEnabled(bool enabled) {
    // Enabling a timer that already runs does not postpone it; to restart the wait, disable it
    // first.
    if (enabled && !m_enabled) {
        dueAt = m_clock.now + static_cast<std::uint64_t>(std::max(1, m_interval));
    }
    m_enabled = enabled;
}

}  // namespace search::testing
