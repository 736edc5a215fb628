#include "DocumentConverter.h"

#include <atomic>

#include "gui/Control.h"
#include "platform/Utf16.h"
#include "readers/extractors/DocumentConverterThread.h"

namespace search {
namespace {

// A job's result is delivered only while the job is the newest one.
class TConverterThreadAdapter : public IDocumentConverter {
public:
    void Cancel() override {
        ++newest_;
        if (Readers::DocumentConverterThreadExists()) {
            Thread().Cancel();
        }
    }

    void StartConversion(const std::string& fileName, const std::string& mimeType, TConvertedHandler onDone,
                         TErrorHandler onError) override {
        const std::uint64_t id = ++newest_;
        Readers::TDocumentConverterThread& thread = Thread();
        std::atomic<std::uint64_t>* newest = &newest_;
        thread.SetOnConverted([newest, id, onDone](const std::string&, const std::string& html,
                                                   Zem::TZemStringValueMap& properties) {
            std::string value;
            // Only the exact text "True" marks a copy-protected document.
            const bool copyProtected = properties.TryGetValue("IsCopyProtected", value) && value == "True";
            gui::PostToUiThread([newest, id, onDone, html, copyProtected] {
                if (newest->load() == id && onDone) {
                    onDone(html, copyProtected);
                }
            });
        });
        thread.SetOnError(ErrorPoster(id, std::move(onError)));
        thread.Request(fileName, platform::Utf8ToUtf16(mimeType), false, true);
    }

    void StartTextExtraction(const std::string& fileName, std::unique_ptr<Readers::TZemFileInfo> fileInfo,
                             TTextHandler onText, TErrorHandler onError) override {
        const std::uint64_t id = ++newest_;
        Readers::TDocumentConverterThread& thread = Thread();
        std::atomic<std::uint64_t>* newest = &newest_;
        thread.SetOnFileInfoLoaded([newest, id, onText](vcl::TStream& stream, bool unicode) {
            std::string bytes(static_cast<std::size_t>(std::max<std::int64_t>(0, stream.GetSize())), '\0');
            stream.SetPosition(0);
            if (!bytes.empty()) {
                stream.ReadBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
            }
            std::string text = bytes;
            if (unicode) {
                std::u16string wide(bytes.size() / 2, u'\0');
                for (std::size_t i = 0; i < wide.size(); ++i) {
                    wide[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                                    (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
                }
                text = platform::Utf16ToUtf8(wide);
            }
            gui::PostToUiThread([newest, id, onText, text] {
                if (newest->load() == id && onText) {
                    onText(text);
                }
            });
        });
        thread.SetOnError(ErrorPoster(id, std::move(onError)));
        thread.RequestFileInfo(fileName, std::move(fileInfo));
    }

private:
    static Readers::TDocumentConverterThread& Thread() { return Readers::GetDocumentConverterThread(nullptr); }
    std::function<void()> ErrorPoster(std::uint64_t id, TErrorHandler onError) {
        std::atomic<std::uint64_t>* newest = &newest_;
        return [newest, id, onError] {
            gui::PostToUiThread([newest, id, onError] {
                if (newest->load() == id && onError) {
                    onError();
                }
            });
        };
    }

    std::atomic<std::uint64_t> newest_{0};
};

}  // namespace

IDocumentConverter& GetPreviewDocumentConverter() {
    // Never freed: deliveries posted at the end of the program may still read it.
    static auto* converter = new TConverterThreadAdapter();
    return *converter;
}

}  // namespace search
