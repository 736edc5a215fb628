/*
 * Runs document conversion and text extraction on a reader thread and delivers the outcome through
 * a poster, which for the preview converter is the UI thread's queue. A shared counter numbers the
 * jobs: starting or cancelling raises it, and a delivery whose number is no longer current is
 * dropped. Handlers are installed on the thread before the request is made, so they are in place
 * when the job reports.
 */
#include "search/DocumentConverter.h"

#include <atomic>

#include "gui/Control.h"
#include "platform/Utf16.h"
#include "readers/extractors/DocumentConverterThread.h"

namespace search {
namespace {

// A job's result is delivered only while the job is the newest one.
class TConverterThreadAdapter : public IDocumentConverter {
public:
    TConverterThreadAdapter(Readers::TDocumentConverterThread& thread, TUiPoster poster)
        : m_thread(thread), m_poster(std::move(poster)) {}

    void Cancel() override {
        // Raising the counter also drops results already posted: if job 4 is waiting for delivery,
        // the counter becomes 5 and job 4 no longer matches.
        ++*m_newest;
        m_thread.Cancel();
    }

    void StartConversion(const std::string& fileName, const std::string& mimeType,
                         TConvertedHandler onDone, TErrorHandler onError) override {
        const std::uint64_t id = ++*m_newest;
        // The handler captures copies and the shared counter, not the adapter. A text extraction
        // handler left from an earlier job may stay installed, but it carries an older id and so
        // delivers nothing.
        m_thread.SetOnConverted(
            [newest = m_newest, poster = m_poster, id, onDone](
                const std::string&, const std::string& html, Zem::TZemStringValueMap& properties) {
                std::string value;
                // Only the exact text "True" marks a copy-protected document.
                const bool copyProtected =
                    properties.TryGetValue("IsCopyProtected", value) && value == "True";
                poster([newest, id, onDone, html, copyProtected] {
                    // Tested when the delivery runs, not when it is posted, because a newer job
                    // may start in between.
                    if (newest->load() == id && onDone) {
                        onDone(html, copyProtected);
                    }
                });
            });
        m_thread.SetOnError(ErrorPoster(id, std::move(onError)));
        m_thread.Request(fileName, platform::Utf8ToUtf16(mimeType), false, true);
    }

    void StartTextExtraction(const std::string& fileName,
                             std::unique_ptr<Readers::TZemFileInfo> fileInfo, TTextHandler onText,
                             TErrorHandler onError) override {
        const std::uint64_t id = ++*m_newest;
        m_thread.SetOnFileInfoLoaded([newest = m_newest, poster = m_poster, id, onText](
                                         vcl::TStream& stream, bool unicode) {
            // A negative size counts as empty, and an empty stream is not read but still delivers
            // an empty text.
            std::string bytes(static_cast<std::size_t>(std::max<std::int64_t>(0, stream.GetSize())),
                              '\0');
            stream.SetPosition(0);
            if (!bytes.empty()) {
                stream.ReadBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
            }
            std::string text = bytes;
            if (unicode) {
                // Two bytes make one UTF-16 unit, low byte first: 0x41 0x00 gives 0x0041, "A". The
                // halved size leaves out an odd last byte. The casts to unsigned char keep bytes
                // from 0x80 up from being sign-extended into the other half of the unit.
                std::u16string wide(bytes.size() / 2, u'\0');
                for (std::size_t i = 0; i < wide.size(); ++i) {
                    wide[i] =
                        static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                              (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
                }
                text = platform::Utf16ToUtf8(wide);
            }
            poster([newest, id, onText, text] {
                if (newest->load() == id && onText) {
                    onText(text);
                }
            });
        });
        m_thread.SetOnError(ErrorPoster(id, std::move(onError)));
        m_thread.RequestFileInfo(fileName, std::move(fileInfo));
    }

private:
    std::function<void()> ErrorPoster(std::uint64_t id, TErrorHandler onError) {
        // Called by the thread as it reports the job's error: its reason is read then.
        return [thread = &m_thread, newest = m_newest, poster = m_poster, id, onError] {
            // Copied here and carried by value, so a later job's failure can't replace it before
            // the delivery runs.
            const Readers::TConversionFailure failure = thread->LastFailure();
            poster([newest, id, onError, failure] {
                if (newest->load() == id && onError) {
                    onError(failure);
                }
            });
        };
    }

    // Held by reference, and captured by address in ErrorPoster, so the thread must outlive the
    // adapter and its installed error handler.
    Readers::TDocumentConverterThread& m_thread;
    TUiPoster m_poster;
    // Shared with the deliveries, which may run after the adapter went.
    std::shared_ptr<std::atomic<std::uint64_t>> m_newest =
        std::make_shared<std::atomic<std::uint64_t>>(0);
};

}  // namespace

std::unique_ptr<IDocumentConverter> CreateThreadDocumentConverter(
    Readers::TDocumentConverterThread& thread, TUiPoster poster) {
    return std::make_unique<TConverterThreadAdapter>(thread, std::move(poster));
}

IDocumentConverter& GetPreviewDocumentConverter() {
    // Never freed: deliveries posted at the end of the program may still arrive.
    static IDocumentConverter* converter =
        CreateThreadDocumentConverter(
            Readers::GetDocumentConverterThread(nullptr),
            [](std::function<void()> fn) { gui::PostToUiThread(std::move(fn)); })
            .release();
    return *converter;
}

}  // namespace search
