// The preview's document converter: a background thread that converts one document at a time
// (or loads one file-information object) into two temporary files of the user's temporary
// folder, "FilePreviewNN....txt" and ".htm", reused from request to request, and reports on the
// main loop's thread.
// Threading: Request, RequestFileInfo, Cancel, Stop and the handler setters from the main
// thread; the handlers run on the main loop's thread (on the converter's own thread when no
// loop is given); a request made while one runs is taken after it, the latest one winning.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "Zem/TypedList.h"
#include "readers/FileInfo.h"
#include "readers/extractors/ConversionFailure.h"
#include "vcl/Stream.h"

namespace platform {
class TMainLoop;
}

namespace Readers {

class TDocumentConverterThread {
public:
    // text file name, HTML file name (each empty when not made), properties.
    using TConvertedHandler =
        std::function<void(const std::string&, const std::string&, Zem::TZemStringValueMap&)>;
    // The content of the loaded object and whether it is 16-bit text.
    using TFileInfoLoadedHandler = std::function<void(vcl::TStream&, bool)>;
    using TErrorHandler = std::function<void()>;

    // Starts the thread.
    explicit TDocumentConverterThread(platform::TMainLoop* mainLoop);
    // Stops the thread and deletes every temporary file it made.
    ~TDocumentConverterThread();
    TDocumentConverterThread(const TDocumentConverterThread&) = delete;
    TDocumentConverterThread& operator=(const TDocumentConverterThread&) = delete;

    void Request(const std::string& sourceFileName, const std::u16string& mimeType, bool wantText,
                 bool wantHtml);
    void RequestFileInfo(const std::string& fileName, std::unique_ptr<TZemFileInfo> fileInfo);
    // The running conversion stops at its next check and reports nothing.
    void Cancel();
    void Stop();
    bool Busy() const;

    void SetOnConverted(TConvertedHandler handler);
    void SetOnFileInfoLoaded(TFileInfoLoadedHandler handler);
    void SetOnError(TErrorHandler handler);
    // Why the job that reported its error failed: read by the error handler.
    TConversionFailure LastFailure() const;

    std::set<std::string> TemporaryFiles() const;
    // Test hook: runs on the converter's thread just before a conversion or load starts.
    void SetBeforeRunHookForTesting(std::function<void()> hook);

private:
    void Execute();
    void PrepareOutputs(bool wantText, bool wantHtml);
    void RunConversion(const std::string& source, const std::u16string& mimeType, bool wantText,
                       bool wantHtml);
    void RunFileInfo(const std::string& source, std::unique_ptr<TZemFileInfo> fileInfo);
    void OnMainThread(const std::function<void()>& call);
    bool IsCancelled();

    platform::TMainLoop* const m_mainLoop;

    mutable std::mutex m_mutex;
    std::condition_variable m_requestEvent;
    bool m_signalled = false;      // guarded by m_mutex: the auto-reset event's state
    bool m_terminated = false;     // guarded by m_mutex
    bool m_busy = false;           // guarded by m_mutex
    std::string m_sourceFileName;  // guarded by m_mutex
    std::u16string m_mimeType;     // guarded by m_mutex
    bool m_wantText = false;       // guarded by m_mutex
    bool m_wantHtml = false;       // guarded by m_mutex
    std::unique_ptr<TZemFileInfo> m_pendingFileInfo;               // guarded by m_mutex
    TConvertedHandler m_onConverted;                               // guarded by m_mutex
    TFileInfoLoadedHandler m_onFileInfoLoaded;                     // guarded by m_mutex
    TErrorHandler m_onError;                                       // guarded by m_mutex
    TConversionFailure m_lastFailure = TConversionFailure::kNone;  // guarded by m_mutex
    std::function<void()> m_beforeRunHook;                         // guarded by m_mutex
    std::set<std::string> m_temporaryFiles;                        // guarded by m_mutex

    // The stop flag of the converters: set by Cancel, read by the running conversion.
    bool m_cancelled = false;

    // The converter thread's own.
    std::string m_textFileName;
    std::string m_htmlFileName;
    std::unique_ptr<vcl::TStream> m_textStream;
    std::unique_ptr<vcl::TStream> m_htmlStream;
    Zem::TZemStringValueMap m_properties{false};

    std::thread m_thread;
};

// The thread of the preview pane, made and started on first call; DocumentConverterThreadExists
// tells whether it was made; FreeDocumentConverterThread stops and frees it (the end of the
// program). mainLoop is used on the first call only.
TDocumentConverterThread& GetDocumentConverterThread(platform::TMainLoop* mainLoop);
bool DocumentConverterThreadExists();
void FreeDocumentConverterThread();

}  // namespace Readers
