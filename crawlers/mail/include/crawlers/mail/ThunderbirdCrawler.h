// The Thunderbird mail crawl: the default profile's folder tree is walked and one folder
// operation queued per folder; a folder operation reads the folder's summary (".msf", a Mork
// file) and queues a message operation for each message that is new or newer than its indexed
// copy (local folders also have the tail of their mbox file beyond the summary scanned), then
// a documents clean-up for the messages that vanished. The crawl also queues, per folder, a
// folders clean-up for the documents of sub-folders that are gone, and one for the documents
// of accounts that left the profile.
//
// Locations: a message's URI is "thunderbird:/" + mbox path + "/" + its offset in upper-case
// hexadecimal; its DocLocation is ThunderbirdFolderLocation(display path) + "/" + the offset,
// the display path's "\" becoming "/" between folders.
//
// While a crawl made by the explicit constructor is alive and unfinished, no message or
// attachment operation runs (IsThunderbirdCrawlInProgress): mbox files may be rewritten. A crawl
// that ends unfinished (dropped, cleared from the queue) releases its hold when destroyed.
// A summary that cannot be read while its mbox file exists is skipped with a log line and the
// folder's documents are kept. A cancelled folder scan queues no clean-up and is unfinished: its
// next run reads the whole summary again.
// Threading: the queue thread; the crawl-in-progress state is atomic.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "crawlers/mail/MailOperations.h"

namespace Readers {
class TTBFolder;
class TTBFolderTree;
}  // namespace Readers

namespace Crawlers {

// True while a crawl made by the explicit constructor has neither finished nor been destroyed.
bool IsThunderbirdCrawlInProgress();

// "thunderbird:" and the display path with "/" between its folders.
std::string ThunderbirdFolderLocation(const std::string& displayPath);
// "thunderbird:/" + mbox path + "/" + the offset in "%X" form.
std::string ThunderbirdMessageURI(const std::string& mboxPath, std::uint32_t offset);
std::string HexOffset(std::uint32_t offset);

class TThunderbirdMailCrawlingOperation : public TMailCrawlingOperation {
public:
    TThunderbirdMailCrawlingOperation() = default;
    // Holds the crawl-in-progress state until it finishes or is destroyed.
    explicit TThunderbirdMailCrawlingOperation(const std::string& location);
    ~TThunderbirdMailCrawlingOperation() override;
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::string GetKey() override { return m_baseLocation; }
    bool CanExecute(std::uint32_t& delayMs) override;
    bool Execute(std::uint32_t& delayMs) override;

    std::string GetBaseLocation() const { return m_baseLocation; }
    void SetBaseLocation(const std::string& location) { m_baseLocation = location; }

private:
    void ReleaseHold();
    bool QueueFolder(Readers::TTBFolder& folder);

    std::string m_baseLocation;
    Readers::TTBFolderTree* m_tree = nullptr;
    bool m_holds = false;
};

class TThunderbirdFolderCrawlingOperation : public TMailCrawlingOperation {
public:
    TThunderbirdFolderCrawlingOperation() = default;
    explicit TThunderbirdFolderCrawlingOperation(Readers::TTBFolder& folder);
    ~TThunderbirdFolderCrawlingOperation() override;
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::string GetKey() override { return "thunderbird:" + m_filePath; }
    bool CanExecute(std::uint32_t& delayMs) override;
    bool Execute(std::uint32_t& delayMs) override;
    void Cancel() override;
    std::string GetStatusText() override;
    std::string GetDoneText() override;

    std::string GetFilePath() const { return m_filePath; }
    void SetFilePath(const std::string& path) { m_filePath = path; }
    // The kept folder, or the one found in the default profile's tree by FilePath; may be null.
    Readers::TTBFolder* GetFolder();

private:
    enum class TScanResult { kDone, kCancelled, kUnreadable };
    TScanResult ScanSummary(const std::string& summaryPath, std::vector<std::int32_t>& after);

    std::string m_filePath;
    Readers::TTBFolder* m_folder = nullptr;
    bool m_searched = false;
    std::atomic<bool> m_stop{false};
};

// Registers the crawl, folder, message and attachment operations by name for the queue file.
void RegisterThunderbirdOperations();

}  // namespace Crawlers
