/*
 * Runs conversions and file-info loads on one background thread, fed through a single request slot
 * that a newer request overwrites. A request fills the slot and signals; Execute copies it out,
 * opens temporary output files, does the work and hands the outcome to a handler through
 * OnMainThread. m_mutex guards the slot, the handlers, the busy state and the last failure, while
 * the worker uses the output streams and their names without it. The temporary files are deleted
 * in the destructor, once the thread has been joined.
 */
#include "readers/extractors/DocumentConverterThread.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "Zem/ErrorLog.h"
#include "Zem/FileHelpers.h"
#include "Zem/ZemFileStream.h"
#include "platform/MainLoop.h"
#include "readers/extractors/ConversionTools.h"
#include "readers/extractors/ConversionWatchdog.h"
#include "readers/extractors/DocumentFileInfo.h"
#include "readers/extractors/StreamHelpers.h"

namespace Readers {

namespace {

constexpr int kOutputAttempts = 99;

std::unique_ptr<vcl::TStream> CreateExclusive(const std::string& fileName) {
    // The 0 in place of share flags asks for no sharing, whereas source files are opened with read
    // and write sharing. An exception from here sends PrepareOutputs on to its next attempt.
    return std::make_unique<Zem::TZemFileStream>(fileName, Zem::TZemFileStream::kAccessReadWrite, 0,
                                                 Zem::TZemFileStream::kCreateAlways, 0);
}

std::string AttemptName(int attempt, const char* extension) {
    char prefix[32];
    // The number is padded to two digits, so attempt 3 gives the prefix FilePreview03.
    std::snprintf(prefix, sizeof prefix, "%s%.2d", "FilePreview", attempt);
    return Zem::CreateUniqueTempFile(prefix, extension);
}

}  // namespace

TDocumentConverterThread::TDocumentConverterThread(platform::TMainLoop* mainLoop)
    : m_mainLoop(mainLoop) {
    m_thread = std::thread([this] { Execute(); });
}

TDocumentConverterThread::~TDocumentConverterThread() {
    // The join has to come first: until the worker ends, it uses the streams and adds to
    // m_temporaryFiles.
    Stop();
    m_textStream.reset();
    m_htmlStream.reset();
    for (const std::string& file : TemporaryFiles()) {
        struct stat info {};
        if (lstat(file.c_str(), &info) == 0) {
            unlink(file.c_str());
        }
    }
}

void TDocumentConverterThread::Request(const std::string& sourceFileName,
                                       const std::u16string& mimeType, bool wantText,
                                       bool wantHtml) {
    // Declared outside the locked block so that a replaced file info is destroyed after the mutex
    // is released. Emptying the slot also matters for the choice in Execute, where a non-null info
    // selects RunFileInfo instead of a conversion. A request that was not yet picked up is
    // replaced and gets no callback.
    std::unique_ptr<TZemFileInfo> previous;
    {
        std::lock_guard lock(m_mutex);
        previous = std::move(m_pendingFileInfo);
        m_sourceFileName = sourceFileName;
        m_mimeType = mimeType;
        m_wantText = wantText;
        m_wantHtml = wantHtml;
        m_signalled = true;
    }
    m_requestEvent.notify_one();
}

void TDocumentConverterThread::RequestFileInfo(const std::string& fileName,
                                               std::unique_ptr<TZemFileInfo> fileInfo) {
    std::unique_ptr<TZemFileInfo> previous;
    {
        std::lock_guard lock(m_mutex);
        previous = std::move(m_pendingFileInfo);
        m_pendingFileInfo = std::move(fileInfo);
        m_sourceFileName = fileName;
        // Only a text output is prepared, because RunFileInfo copies the loaded content into
        // m_textStream.
        m_wantText = true;
        m_wantHtml = false;
        m_signalled = true;
    }
    m_requestEvent.notify_one();
}

// Neither locks nor waits. The worker reads the flag in IsCancelled, and Convert is given its
// address. Execute clears it as each request starts, so a cancel concerns the work under way and
// not a later request.
void TDocumentConverterThread::Cancel() {
    std::atomic_ref<bool>(m_cancelled).store(true);
}

void TDocumentConverterThread::Stop() {
    {
        std::lock_guard lock(m_mutex);
        m_terminated = true;
        if (m_busy) {
            std::atomic_ref<bool>(m_cancelled).store(true);
        }
        // Signalled also while busy: a request that ends just then must not wait for ever.
        m_signalled = true;
    }
    m_requestEvent.notify_one();
    // With no main loop, handlers run on the worker itself; the id check keeps a Stop called from
    // there from joining its own thread.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) {
        m_thread.join();
    }
}

bool TDocumentConverterThread::Busy() const {
    std::lock_guard lock(m_mutex);
    return m_busy;
}

void TDocumentConverterThread::SetOnConverted(TConvertedHandler handler) {
    std::lock_guard lock(m_mutex);
    m_onConverted = std::move(handler);
}

void TDocumentConverterThread::SetOnFileInfoLoaded(TFileInfoLoadedHandler handler) {
    std::lock_guard lock(m_mutex);
    m_onFileInfoLoaded = std::move(handler);
}

TConversionFailure TDocumentConverterThread::LastFailure() const {
    std::lock_guard lock(m_mutex);
    return m_lastFailure;
}

void TDocumentConverterThread::SetOnError(TErrorHandler handler) {
    std::lock_guard lock(m_mutex);
    m_onError = std::move(handler);
}

std::set<std::string> TDocumentConverterThread::TemporaryFiles() const {
    std::lock_guard lock(m_mutex);
    return m_temporaryFiles;
}

void TDocumentConverterThread::SetBeforeRunHookForTesting(std::function<void()> hook) {
    std::lock_guard lock(m_mutex);
    m_beforeRunHook = std::move(hook);
}

bool TDocumentConverterThread::IsCancelled() {
    return std::atomic_ref<bool>(m_cancelled).load();
}

// Without a main loop the call runs on the worker. Callers have released m_mutex by this point, so
// a handler may use methods that lock it. The lambdas passed in capture locals by reference, so
// the call has to be finished when this returns.
void TDocumentConverterThread::OnMainThread(const std::function<void()>& call) {
    if (m_mainLoop == nullptr) {
        call();
    } else {
        m_mainLoop->RunSync(call);
    }
}

void TDocumentConverterThread::Execute() {
    for (;;) {
        std::string source;
        std::u16string mimeType;
        bool wantText = false;
        bool wantHtml = false;
        std::unique_ptr<TZemFileInfo> fileInfo;
        std::function<void()> hook;
        {
            std::unique_lock lock(m_mutex);
            m_busy = false;
            // The predicate lets a request that was signalled during the previous run be taken at
            // once, and ignores spurious wake-ups. Several signals before this point lead to one
            // run, with the latest values.
            m_requestEvent.wait(lock, [this] { return m_signalled; });
            m_signalled = false;  // auto-reset
            // Tested before the slot is read, so a request still waiting when Stop is called is
            // dropped.
            if (m_terminated) {
                break;
            }
            source = m_sourceFileName;
            mimeType = m_mimeType;
            wantText = m_wantText;
            wantHtml = m_wantHtml;
            fileInfo = std::move(m_pendingFileInfo);
            hook = m_beforeRunHook;
        }
        // Called with the lock released, as PrepareOutputs takes m_mutex itself.
        PrepareOutputs(wantText, wantHtml);
        {
            std::lock_guard lock(m_mutex);
            m_busy = true;
            m_lastFailure = TConversionFailure::kNone;
            std::atomic_ref<bool>(m_cancelled).store(false);
        }
        if (hook) {
            hook();
        }
        try {
            if (fileInfo) {
                RunFileInfo(source, std::move(fileInfo));
            } else {
                RunConversion(source, mimeType, wantText, wantHtml);
            }
        } catch (const std::exception& e) {
            Zem::LogError("Preview", std::string("Converting \"") + source + "\": " + e.what());
            TErrorHandler onError;
            {
                std::lock_guard lock(m_mutex);
                onError = m_onError;
                // RunFileInfo may have stored a more exact reason before rethrowing; only an unset
                // one becomes kOther. The exception ends this request, not the loop.
                if (m_lastFailure == TConversionFailure::kNone) {
                    m_lastFailure = TConversionFailure::kOther;
                }
            }
            if (onError) {
                OnMainThread(onError);
            }
        }
    }
}

// File names are kept from one request to the next and made anew only when empty, which they are
// at first and after a failed attempt. When every attempt fails, this returns normally with null
// streams, and both RunFileInfo and RunConversion test for those.
void TDocumentConverterThread::PrepareOutputs(bool wantText, bool wantHtml) {
    for (int attempt = 0; attempt < kOutputAttempts; ++attempt) {
        try {
            if (wantHtml && m_htmlFileName.empty()) {
                m_htmlFileName = AttemptName(attempt, ".htm");
            }
            if (wantText && m_textFileName.empty()) {
                m_textFileName = AttemptName(attempt, ".txt");
            }
            // The streams of the previous request are closed first, since they were opened without
            // sharing and may be on the very names opened again below.
            m_htmlStream.reset();
            m_textStream.reset();
            if (wantHtml) {
                std::lock_guard lock(m_mutex);
                // Recorded before the file is opened, so that the destructor also looks for a name
                // whose opening failed. Being a set, it holds a reused name once.
                m_temporaryFiles.insert(m_htmlFileName);
            }
            if (wantText) {
                std::lock_guard lock(m_mutex);
                m_temporaryFiles.insert(m_textFileName);
            }
            if (wantHtml) {
                m_htmlStream = CreateExclusive(m_htmlFileName);
            }
            if (wantText) {
                m_textStream = CreateExclusive(m_textFileName);
            }
            return;
        } catch (const std::exception&) {
            // Typically held by a viewer: the next attempt takes new names.
            m_htmlStream.reset();
            m_textStream.reset();
            m_htmlFileName.clear();
            m_textFileName.clear();
        }
    }
}

void TDocumentConverterThread::RunFileInfo(const std::string& source,
                                           std::unique_ptr<TZemFileInfo> fileInfo) {
    try {
        // No cancel flag is passed, so Cancel has its effect at the IsCancelled check further
        // down, where it suppresses the handler.
        fileInfo->LoadFromFile(source, nullptr);
    } catch (...) {
        // A document tells why it gave no text.
        const auto* document = dynamic_cast<const TZemFileInfoDocument*>(fileInfo.get());
        std::lock_guard lock(m_mutex);
        m_lastFailure = document != nullptr ? document->LastFailure() : TConversionFailure::kOther;
        throw;
    }
    TFileInfoLoadedHandler onLoaded;
    {
        std::lock_guard lock(m_mutex);
        onLoaded = m_onFileInfoLoaded;
    }
    if (IsCancelled() || !onLoaded || !m_textStream) {
        return;
    }
    vcl::TStream& content = fileInfo->GetContentStream();
    // Drops what the stream holds before the copy. It is rewound again after the copy so that the
    // handler reads from the start.
    m_textStream->SetSize(0);
    m_textStream->SetPosition(0);
    content.SetPosition(0);
    m_textStream->CopyFrom(content, content.GetSize());
    m_textStream->SetPosition(0);
    const bool unicode = fileInfo->ContentIsUnicode();
    vcl::TStream& text = *m_textStream;
    OnMainThread([&] { onLoaded(text, unicode); });
}

void TDocumentConverterThread::RunConversion(const std::string& source,
                                             const std::u16string& mimeType, bool wantText,
                                             bool wantHtml) {
    std::unique_ptr<TStreamInterface> textOut;
    std::unique_ptr<TStreamInterface> htmlOut;
    if (wantText && m_textStream) {
        m_textStream->SetPosition(0);
        textOut = std::make_unique<TStreamInterface>(*m_textStream);
    }
    if (wantHtml && m_htmlStream) {
        m_htmlStream->SetPosition(0);
        htmlOut = std::make_unique<TStreamInterface>(*m_htmlStream);
    }
    m_properties.Clear();
    platform::HRESULT result;
    {
        Zem::TZemFileStream file(source, Zem::TZemFileStream::kAccessRead,
                                 Zem::TZemFileStream::kShareRead | Zem::TZemFileStream::kShareWrite,
                                 Zem::TZemFileStream::kOpenExisting);
        TStreamInterface sourceStream(file);
        // The budget raises m_cancelled itself, so running out of time stops Convert by the same
        // flag as Cancel. Only the result of End tells the two apart.
        TConversionBudget budget(&m_cancelled, ConfiguredConversionTimeout());
        result = GetConversionTools().Convert(
            mimeType, sourceStream.Get(), textOut ? textOut->Get() : nullptr,
            htmlOut ? htmlOut->Get() : nullptr, &m_properties, &m_cancelled);
        // The wrappers refer to the member streams, so they are released before the handler step
        // below destroys those streams.
        textOut.reset();
        htmlOut.reset();
        if (budget.End()) {
            Zem::LogError("Preview",
                          "The conversion of \"" + source + "\" took too long; it was stopped");
            // Overrides whatever Convert returned, so even a conversion that succeeded too late
            // takes the error path.
            result = platform::E_FAIL;
        }
    }
    TConvertedHandler onConverted;
    TErrorHandler onError;
    {
        std::lock_guard lock(m_mutex);
        onConverted = m_onConverted;
        onError = m_onError;
    }
    // S_FALSE is let through as it is no failure; ConvertSource reads it as stopped. After a
    // cancel, the IsCancelled check below then ends the request without calling a handler.
    if (result != platform::S_OK && result != platform::S_FALSE) {
        {
            std::lock_guard lock(m_mutex);
            m_lastFailure = ConversionFailureOf(result);
        }
        if (onError) {
            OnMainThread(onError);
        }
        return;
    }
    if (IsCancelled() || !onConverted) {
        return;
    }
    // An empty name tells the handler that this output was not asked for or could not be opened.
    const std::string textName = wantText && m_textStream ? m_textFileName : std::string();
    const std::string htmlName = wantHtml && m_htmlStream ? m_htmlFileName : std::string();
    OnMainThread([&] {
        // Closed before the handler gets the names, because the files were opened without sharing
        // and the handler may want to open them.
        m_textStream.reset();
        m_htmlStream.reset();
        onConverted(textName, htmlName, m_properties);
    });
}

namespace {
std::mutex g_threadMutex;
std::atomic<TDocumentConverterThread*> g_thread{nullptr};
}  // namespace

// Once the object exists, the first load finds it without locking. The second load, under the
// mutex, covers another thread having created it in between. mainLoop counts only in the call that
// creates the object; later values are ignored.
TDocumentConverterThread& GetDocumentConverterThread(platform::TMainLoop* mainLoop) {
    TDocumentConverterThread* thread = g_thread.load();
    if (thread == nullptr) {
        std::lock_guard lock(g_threadMutex);
        thread = g_thread.load();
        if (thread == nullptr) {
            thread = new TDocumentConverterThread(mainLoop);
            g_thread.store(thread);
        }
    }
    return *thread;
}

bool DocumentConverterThreadExists() {
    return g_thread.load() != nullptr;
}

void FreeDocumentConverterThread() {
    std::lock_guard lock(g_threadMutex);
    // The pointer is cleared before the destructor runs and joins the worker, so
    // DocumentConverterThreadExists already returns false meanwhile. References handed out earlier
    // must not be used after this.
    delete g_thread.exchange(nullptr);
}

}  // namespace Readers
