// The file-information base: an extractor loads a file or a stream and gives named properties,
// a content stream with the extracted text and a kind; the repository maps extensions to
// prototype extractors and hands out fresh ones. The repository is filled on one thread at
// start-up and only read afterwards (no lock); an extractor belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Zem/TypedList.h"
#include "Zem/ZemException.h"
#include "vcl/Stream.h"

namespace Readers {

enum class TZemFileInfoKind : std::uint8_t {
    fikAudio = 0,
    fikImage = 1,
    fikVideo = 2,
    fikURL = 3,
    fikDocument = 4,
};

// A set of kinds: bit n stands for kind n (0 to 7).
using TZemFileInfoKinds = std::uint8_t;
constexpr TZemFileInfoKinds KindBit(TZemFileInfoKind kind) {
    return static_cast<TZemFileInfoKinds>(1u << static_cast<unsigned>(kind));
}

class EZemFileInfoError : public Zem::ZemExceptionT<EZemFileInfoError, Zem::EZemException> {
public:
    static constexpr char kClassName[] = "EZemFileInfoError";
    using ExceptionT::ExceptionT;
};

class EZemFileInfoOpenFileError
    : public Zem::ZemExceptionT<EZemFileInfoOpenFileError, EZemFileInfoError> {
public:
    static constexpr char kClassName[] = "EZemFileInfoOpenFileError";
    using ExceptionT::ExceptionT;
};

class EZemFileInfoBadFormatError
    : public Zem::ZemExceptionT<EZemFileInfoBadFormatError, EZemFileInfoError> {
public:
    static constexpr char kClassName[] = "EZemFileInfoBadFormatError";
    using ExceptionT::ExceptionT;
};

class EZemFileInfoCancelError
    : public Zem::ZemExceptionT<EZemFileInfoCancelError, EZemFileInfoError> {
public:
    static constexpr char kClassName[] = "EZemFileInfoCancelError";
    using ExceptionT::ExceptionT;
};

class TZemFileInfo {
public:
    TZemFileInfo();
    virtual ~TZemFileInfo();
    TZemFileInfo(const TZemFileInfo&) = delete;
    TZemFileInfo& operator=(const TZemFileInfo&) = delete;

    // The class name, as ExcludedExtractorClasses lists it.
    virtual std::string ClassName() const = 0;
    virtual TZemFileInfoKind GetKind() const = 0;
    // Appends the handled extensions, each with its leading ".".
    virtual void RegisterExtensions(std::vector<std::string>& extensions) const = 0;
    virtual void LoadFromStream(vcl::TStream& stream, const std::int32_t* cancelFlag) = 0;
    // Clears FileName and the properties, loads the file through a read-only mapped view and
    // sets FileName; a file that cannot be opened raises EZemFileInfoOpenFileError.
    virtual void LoadFromFile(const std::string& fileName, const std::int32_t* cancelFlag);
    virtual void FillProperties() {}
    // The whole content stream from its start as 8-bit text.
    virtual std::string GetContentText();
    // A new object of the same class with this one's configuration (CopyConfiguration), empty
    // properties and no content.
    std::unique_ptr<TZemFileInfo> Clone() const;

    vcl::TStream& GetContentStream();
    Zem::TZemStringValueMap& GetProperties();
    std::vector<std::string> GetExtensionList() const;
    // Raises EZemFileInfoCancelError "Cancel requested" when the cancel flag is set.
    void CheckCancel() const;

    const std::string& FileName() const { return m_fileName; }
    bool ContentIsUnicode() const { return m_contentIsUnicode; }
    void SetContentIsUnicode(bool unicode) { m_contentIsUnicode = unicode; }
    void SetCancelFlag(const std::int32_t* flag) { m_cancelFlag = flag; }
    // LoadFromFile reads the file through this open descriptor (which the caller keeps open
    // while loading) instead of opening its name again; the name still gives the properties
    // and messages. -1 (the default) opens the name.
    void SetOpenDescriptor(int fd) { m_openFd = fd; }

    static std::uint16_t SwapBytes16(std::uint16_t value);
    static std::uint32_t SwapBytes32(std::uint32_t value);
    static void ReverseBytes(void* buffer, std::int32_t count);
    // Up to count bytes at the current position; 0 without reading at a negative position.
    static std::int32_t ReadFromStream(vcl::TStream& stream, void* buffer, std::int32_t count);

protected:
    virtual std::unique_ptr<TZemFileInfo> NewInstance() const = 0;
    // Copies what a clone takes over from its prototype (nothing in the base).
    virtual void CopyConfiguration(const TZemFileInfo&) {}
    virtual std::unique_ptr<vcl::TStream> CreateContentStream();
    void ReleaseContentStream() { m_contentStream.reset(); }
    void SetFileName(const std::string& fileName) { m_fileName = fileName; }
    // What to open for fileName: the open descriptor's own entry when one was given, so that
    // a name swapped for a symbolic link meanwhile is not followed.
    std::string PathToOpen(const std::string& fileName) const;

private:
    std::unique_ptr<vcl::TStream> m_contentStream;
    std::unique_ptr<Zem::TZemStringValueMap> m_properties;
    const std::int32_t* m_cancelFlag = nullptr;
    std::string m_fileName;
    bool m_contentIsUnicode = true;
    int m_openFd = -1;
};

// An extractor whose content goes to a temporary file, deleted with the object, once it
// passes kContentInMemoryBytes; smaller content stays in memory and makes no file.
class TZemTempFileFileInfo : public TZemFileInfo {
public:
    static constexpr std::int64_t kContentInMemoryBytes = 1 << 20;
    ~TZemTempFileFileInfo() override;
    // Empty while the content is in memory.
    const std::string& TempFileName() const { return m_tempFileName; }

protected:
    // Content in memory; past the limit, in a unique file of the private temporary folder
    // (EZemFileInfoError from the write when none can be made).
    std::unique_ptr<vcl::TStream> CreateContentStream() override;

private:
    std::string m_tempFileName;
};

class TZemFileInfoRepository {
public:
    // Where Register reads the ExcludedExtractorClasses setting (none: nothing is excluded
    // until SetExcludedExtractorClasses).
    using TExcludedClassesSource = std::function<std::string()>;
    explicit TZemFileInfoRepository(TExcludedClassesSource excludedSource = {});
    ~TZemFileInfoRepository();

    // Class names separated by commas or blanks, used instead of the source.
    void SetExcludedExtractorClasses(const std::string& commaText);
    // Takes ownership; a class that the excluded classes list is destroyed. The first
    // registration of an extension wins.
    void Register(std::unique_ptr<TZemFileInfo> prototype);
    // A new extractor for the extension (with its ".", any case), or null.
    std::unique_ptr<TZemFileInfo> CreateFileInfo(const std::string& extension) const;
    std::vector<std::string> GetExtensionsOfKinds(TZemFileInfoKinds kinds) const;
    std::int32_t PrototypeCount() const { return static_cast<std::int32_t>(m_prototypes.size()); }
    // True the first time a registration step of that name is marked on this repository, so
    // a step that registers a set of readers runs once per repository.
    bool MarkRegistrationStep(const std::string& step) { return m_steps.insert(step).second; }

private:
    struct TFileInfoEntry {
        std::string extension;
        TZemFileInfoKind kind;
        const TZemFileInfo* prototype;
    };
    struct CaseInsensitiveLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };

    std::map<std::string, TFileInfoEntry, CaseInsensitiveLess> m_entries;
    std::vector<std::unique_ptr<TZemFileInfo>> m_prototypes;
    TExcludedClassesSource m_excludedSource;
    bool m_excludedSet = false;
    std::set<std::string> m_excluded;
    std::set<std::string> m_steps;
};

// The process-wide repository; Register reads the global key ExcludedExtractorClasses of the
// application's configuration.
TZemFileInfoRepository& GetFileInfoRepository();
void RegisterFileInfo(std::unique_ptr<TZemFileInfo> prototype);
std::unique_ptr<TZemFileInfo> CreateFileInfo(const std::string& extension);

}  // namespace Readers
