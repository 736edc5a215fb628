// The folder and file indexing operations. A folder operation lists one folder, queues a file
// operation for every new or changed file and a folder operation for every sub-folder, and
// removes the documents of files and sub-folders that are gone. A file operation checks that
// its file still exists and changed, builds its document and replaces the old one. Their
// published properties go into the queue file, so that an interrupted crawl resumes.
//
// The Linux forms: a hidden entry is one whose name begins with "."; symbolic links, devices,
// pipes and sockets are never entered or read (a link's target is indexed where it lies, once);
// paths are UTF-8 and compare byte by byte; a file's date is its modification time in UTC at
// the file system's resolution. A folder that cannot be listed whole deletes nothing.
// Threading: run on the queue thread; Cancel from any thread.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "crawlers/CrawlerServices.h"
#include "crawlers/CustomFieldsListWrapper.h"
#include "crawlers/KeywordCollector.h"
#include "index/IndexingOperation.h"
#include "index/KeywordSources.h"
#include "queue/FileChangeMonitor.h"
#include "readers/extractors/ConversionFailure.h"

namespace Crawlers {

// Attribute bits of the enumeration mask.
constexpr std::uint32_t kAttributeReadOnly = 1;
constexpr std::uint32_t kAttributeHidden = 2;
constexpr std::uint32_t kAttributeSystem = 4;
constexpr std::uint32_t kAttributeDirectory = 16;
constexpr std::uint32_t kAttributeArchive = 32;

// Results of FillDocument.
enum TFillDocumentResult : std::int32_t {
    fdrAdd = 0,
    fdrNotFinished = 1,
    fdrLocked = 2,
    fdrDrop = 3
};

// A file's modification time as a UTC date-time; false when it cannot be read.
bool GetFileDateUTC(const std::string& path, double& date, std::int64_t* size = nullptr);
// The modification time of attributes already read, as a UTC date-time.
double StatDateUTC(const struct stat& st);

class TBaseFolderIndexingOperation : public IndexEngine::TIndexingOperation {
public:
    TBaseFolderIndexingOperation() = default;
    TBaseFolderIndexingOperation(const std::string& folder, IndexEngine::TOperationTopics topics,
                                 IndexEngine::TIndexingOperationPriority priority);
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::string GetKey() override;
    std::int32_t Compare(IndexEngine::TIndexingOperation& other) override;
    bool CanExecute(std::uint32_t& delayMs) override;
    bool Execute(std::uint32_t& delayMs) override;

    // Published properties.
    std::string GetFolder() const { return m_folder; }
    void SetFolder(const std::string& folder);
    std::int32_t GetFolderDepth() const { return m_folderDepth; }
    void SetFolderDepth(std::int32_t depth) { m_folderDepth = depth; }

protected:
    virtual void ListIndexedFiles(std::vector<std::string>& names);
    virtual void ListIndexedSubfolders(std::vector<std::string>& names);
    virtual bool IncludeSubfolders() { return true; }
    virtual std::uint32_t GetFileAttributeMask() { return kAttributeReadOnly | kAttributeArchive; }
    virtual bool AcceptFile(const std::string&) { return true; }
    virtual void QueueFileOperation(const std::string& path, double fileDate) = 0;
    virtual void QueueFolderOperation(const std::string& path) = 0;
    virtual void DeleteDocument(const std::string& path);
    virtual void DeleteFolderDocuments(const std::string& path);

private:
    std::string m_folder;
    std::int32_t m_folderDepth = 0;
};

// A folder of the user's indexed folders.
class TFolderIndexingOperation : public TBaseFolderIndexingOperation {
public:
    TFolderIndexingOperation() = default;
    explicit TFolderIndexingOperation(const std::string& folder);
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::string GetStatusText() override;
    std::string GetDoneText() override { return "Folder indexed"; }
    void RefreshTopics() override;
    bool CanExecute(std::uint32_t& delayMs) override;

protected:
    bool AcceptFile(const std::string& path) override;
    void QueueFileOperation(const std::string& path, double fileDate) override;
    void QueueFolderOperation(const std::string& path) override;

private:
    bool RefreshFolderTopics();
};

// The files that indexing has found and not read yet: every file operation counts from its
// making (by a folder's pass, a change, or the queue file) until its reading is done or it goes
// (dropped, a duplicate, the queue cleared). Any thread.
std::int32_t FilesToRead();

class TBaseFileIndexingOperation : public IndexEngine::TIndexingOperation {
public:
    TBaseFileIndexingOperation() = default;
    TBaseFileIndexingOperation(const std::string& fileName, IndexEngine::TOperationTopic topic,
                               double fileAge, IndexEngine::TIndexingOperationPriority priority);
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::string GetKey() override;
    std::int32_t Compare(IndexEngine::TIndexingOperation& other) override;
    void Cancel() override;
    bool CanExecute(std::uint32_t& delayMs) override;
    bool Execute(std::uint32_t& delayMs) override;

    // Published properties.
    std::string GetFileName() const { return m_fileName; }
    void SetFileName(const std::string& fileName) { m_fileName = fileName; }
    double GetFileAge() const { return m_fileAge; }
    void SetFileAge(double age) { m_fileAge = age; }
    IndexEngine::TOperationTopic GetInternalTopic() const { return m_internalTopic; }
    void SetInternalTopic(IndexEngine::TOperationTopic topic);

    // Found by CanExecute.
    double FileDate() const { return m_fileDate; }
    std::int64_t FileSize() const { return m_fileSize; }
    std::int32_t ExistingDocumentID() const { return m_existingDocumentID; }

protected:
    virtual std::uint32_t GetFileAttributeMask() { return kAttributeReadOnly | kAttributeArchive; }
    virtual bool CanIndexContent() { return true; }
    virtual void DeleteDocument(const std::string& path);
    virtual TFillDocumentResult FillDocument(TDesktopIndexStringsAdapterWrapper& keywords,
                                             IndexEngine::TDesktopIndexKeywordSources& sources,
                                             TDesktopIndexCustomFieldsListWrapper& fields) = 0;
    // The cancel state as the extractors poll it.
    const std::int32_t* CancelFlag() const { return &m_cancelFlag; }
    std::int32_t LockedFileRetryDelay() const;

private:
    // One count of FilesToRead, held until the reading is done.
    class TFileToRead {
    public:
        TFileToRead();
        TFileToRead(const TFileToRead&) = delete;
        TFileToRead& operator=(const TFileToRead&) = delete;
        ~TFileToRead() { Done(); }
        void Done();

    private:
        bool m_counted = true;
    };

    bool ReadAndIndex(std::uint32_t& delayMs);

    TFileToRead m_toRead;
    std::string m_fileName;
    double m_fileAge = 0;
    IndexEngine::TOperationTopic m_internalTopic = IndexEngine::otFiles;
    double m_fileDate = 0;
    std::int64_t m_fileSize = 0;
    std::int32_t m_existingDocumentID = -1;
    std::int32_t m_cancelFlag = 0;
};

// A file of the user's indexed folders; its document is specified by FillDocument.
class TFileIndexingOperation : public TBaseFileIndexingOperation {
public:
    TFileIndexingOperation() = default;
    TFileIndexingOperation(const std::string& fileName, double fileDate);
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::string GetStatusText() override;
    // "File indexed", or why a document was indexed without its text.
    std::string GetDoneText() override;
    bool CanExecute(std::uint32_t& delayMs) override;

    TFileIndexingMode IndexingMode() const { return m_indexingMode; }

protected:
    bool CanIndexContent() override;
    TFillDocumentResult FillDocument(TDesktopIndexStringsAdapterWrapper& keywords,
                                     IndexEngine::TDesktopIndexKeywordSources& sources,
                                     TDesktopIndexCustomFieldsListWrapper& fields) override;

private:
    // The descriptor that the check opened, read again by the document's building (one open
    // per file); closed when the operation is done with it.
    class TOpenFile {
    public:
        TOpenFile() = default;
        TOpenFile(const TOpenFile&) = delete;
        TOpenFile& operator=(const TOpenFile&) = delete;
        ~TOpenFile() { Close(); }
        void Reset(int fd) {
            Close();
            m_fd = fd;
        }
        void Close();
        int Get() const { return m_fd; }

    private:
        int m_fd = -1;
    };

    TFileIndexingMode m_indexingMode = fimContent;
    bool m_unreadable = false;  // the file may not be read: indexed without content
    // Why the document's converter gave no text (kNone: it gave it, or none was asked).
    Readers::TConversionFailure m_contentFailure = Readers::TConversionFailure::kNone;
    TOpenFile m_file;
};

// Opens an ordinary file for reading without following a symbolic link in its last place;
// -1 with error set otherwise (ELOOP also for a link or anything but an ordinary file).
int OpenOrdinaryFile(const std::string& path, int& error);

// The extension of a file name: the text from the last "." of its name on, lower-cased;
// empty when the name holds none.
std::string FileExtensionOf(const std::string& path);
// The list setting holds the extension as a whole entry (entries separated by commas,
// semicolons or blanks, compared without case and without their leading ".").
bool ExtensionListHas(const std::string& list, const std::string& extension);

// Registers the file and favorites operations by class name for the queue file.
void RegisterFileIndexingOperations();

// The crawler's operations as the change monitor makes them.
class TFileOperationFactory : public IndexEngine::IFileOperationFactory {
public:
    IndexEngine::TIndexingOperation* MakeFileOperation(const std::string& path,
                                                       double fileAge) override;
    IndexEngine::TIndexingOperation* MakeFolderOperation(const std::string& path) override;
    IndexEngine::TIndexingOperation* MakeFavoriteFileOperation(const std::string& path,
                                                               double fileAge) override;
    IndexEngine::TIndexingOperation* MakeFavoritesFolderOperation(const std::string& path) override;
};

}  // namespace Crawlers
