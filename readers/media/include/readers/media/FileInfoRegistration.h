// The registration of the file-information readers: the media readers as extractors of the
// repository, the content-extractor plug-ins listed in the registry, and the one routine that
// turns a mail attachment into text and the properties the index keeps.
// Registration runs once at start-up on the main thread; an extractor belongs to one thread
// at a time; the plug-in class table is locked.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Com.h"
#include "readers/FileInfo.h"
#include "readers/media/MediaInfo.h"

namespace Readers {

// A media reader of the repository: it reads the stream through its reader of ZemMedia and
// gives the reader's properties and text (ANSI).
class TZemFileInfoMedia : public TZemFileInfo {
public:
    using TReaderFactory = std::unique_ptr<ZemMedia::MediaFileInfo> (*)();

    TZemFileInfoMedia(std::string className, TReaderFactory factory);
    std::string ClassName() const override { return m_className; }
    TZemFileInfoKind GetKind() const override { return m_kind; }
    void RegisterExtensions(std::vector<std::string>& extensions) const override;
    // The reader's errors as the repository's: cancel, open and bad format.
    void LoadFromStream(vcl::TStream& stream, const std::int32_t* cancelFlag) override;

protected:
    std::unique_ptr<TZemFileInfo> NewInstance() const override;

private:
    std::string m_className;
    TReaderFactory m_factory;
    TZemFileInfoKind m_kind;
};

// ---------------------------------------------------------------------------------------------
// Plug-ins

// 7E337435-5E47-40A0-B8A9-315BDD1BAE0D
constexpr platform::IID IID_ITalvorenDesktopSearchFileExtractor = {
    0x7E337435, 0x5E47, 0x40A0, {0xB8, 0xA9, 0x31, 0x5B, 0xDD, 0x1B, 0xAE, 0x0D}};

class ITalvorenDesktopSearchFileExtractor : public platform::IUnknown {
public:
    virtual platform::HRESULT LoadURI(const std::u16string& uri) = 0;
    // An object that answers IStream, holding the extracted text.
    virtual platform::HRESULT GetContentStream(platform::IUnknown** stream) = 0;
    virtual platform::HRESULT get_IsContentUnicode(std::int16_t* value) = 0;

protected:
    ~ITalvorenDesktopSearchFileExtractor() = default;
};

// Plug-in classes by CLSID. There is no system-wide class registry here: a class exists once
// the program (or a test) registers a factory for it; creating an unknown class fails.
using TExtractorClassFactory = std::function<ITalvorenDesktopSearchFileExtractor*()>;
void RegisterExtractorClass(const platform::GUID& clsid, TExtractorClassFactory factory);
void UnregisterExtractorClass(const platform::GUID& clsid);
// A new object with one reference, or null.
ITalvorenDesktopSearchFileExtractor* CreateExtractorObject(const platform::GUID& clsid);

class EZemFileInfoPlugInError
    : public Zem::ZemExceptionT<EZemFileInfoPlugInError, EZemFileInfoError> {
public:
    static constexpr char kClassName[] = "EZemFileInfoPlugInError";
    using ExceptionT::ExceptionT;
};

class TZemFileInfoPlugIn : public TZemFileInfo {
public:
    TZemFileInfoPlugIn(const platform::GUID& clsid, std::string extension);
    ~TZemFileInfoPlugIn() override;

    std::string ClassName() const override { return "TZemFileInfoPlugIn"; }
    TZemFileInfoKind GetKind() const override { return TZemFileInfoKind::fikDocument; }
    void RegisterExtensions(std::vector<std::string>& extensions) const override;
    // The plug-in reads the file itself.
    void LoadFromFile(const std::string& fileName, const std::int32_t* cancelFlag) override;
    // Always EZemFileInfoPlugInError "Unsupported method".
    void LoadFromStream(vcl::TStream& stream, const std::int32_t* cancelFlag) override;
    const platform::GUID& Clsid() const { return m_clsid; }
    const std::string& Extension() const { return m_extension; }

protected:
    std::unique_ptr<TZemFileInfo> NewInstance() const override;
    // The plug-in's content stream; EZemFileInfoPlugInError without a loaded plug-in.
    std::unique_ptr<vcl::TStream> CreateContentStream() override;

private:
    std::string Describe() const;

    platform::GUID m_clsid;
    std::string m_extension;
    ITalvorenDesktopSearchFileExtractor* m_extractor = nullptr;
};

// The registry key of the plug-ins, below HKEY_LOCAL_MACHINE.
std::string ExtractorPlugInsKey();
// One plug-in per value of the key whose name begins with "." and whose data is a CLSID;
// a registry error registers none.
void RegisterExtractorPlugIns(TZemFileInfoRepository& repository);
// The media readers in their order, then the document readers (a step of the caller, since
// they stand on the conversion library), then the plug-ins, then the plug-in bridge.
void RegisterFileInfoReaders(
    TZemFileInfoRepository& repository,
    const std::function<void(TZemFileInfoRepository&)>& registerDocumentReaders = {},
    const std::function<void(TZemFileInfoRepository&)>& registerPlugInBridge = {});

// ---------------------------------------------------------------------------------------------
// Attachments

enum TAttachmentResult : std::int32_t {
    arCancelled = 0,
    arNoExtractor = 1,
    arTooLarge = 2,
    arDone = 3,
    // A property filter (a short piece of music, a small picture) rejected the item: the
    // list is emptied and nothing of it is to be indexed.
    arRejected = 4,
};

struct TAttachmentOptions {
    // The indexing options say the extension is indexed as plain text.
    bool indexAsText = false;
    // MaxContentIndexingFileSize, megabytes; 0 = no limit.
    std::int32_t maxContentIndexingFileSize = 0;
    bool skipShortAudio = false;
    bool skipSmallPicture = false;
};

using TPropertyPairs = std::vector<std::pair<std::string, std::string>>;

// Receives an extractor whose content stream goes to the index as keywords (the caller wraps
// it in its keyword source: UTF-16 or ANSI as ContentIsUnicode says).
using TKeywordSourceSink = std::function<void(std::unique_ptr<TZemFileInfo> extractor)>;

// Appends the pairs of the extractor's kind; false (and nothing more appended) when a filter
// rejects the item.
bool MapReaderProperties(TZemFileInfo& extractor, const TAttachmentOptions& options,
                         TPropertyPairs& out);

std::int32_t ExtractAttachmentContent(const TKeywordSourceSink& keywordSources,
                                      vcl::TStream& stream, const std::string& extension,
                                      const std::int32_t* cancelFlag, bool htmlFallback,
                                      TPropertyPairs& out, const TAttachmentOptions& options,
                                      const TZemFileInfoRepository& repository);

}  // namespace Readers
