// The extractors of documents (text through the conversion binding into a temporary file of
// 16-bit little-endian text, properties from the converters) and of Internet shortcuts (".url"
// INI files and ".desktop" links), and their registration in the file-information repository.
// An extractor belongs to one thread at a time; registration runs once at start-up.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "readers/FileInfo.h"
#include "readers/extractors/ConversionFailure.h"

namespace Readers {

class TZemFileInfoDocument : public TZemTempFileFileInfo {
public:
    TZemFileInfoKind GetKind() const override { return TZemFileInfoKind::fikDocument; }
    // The content type handed to the converters.
    virtual std::string GetMimeType() const { return std::string(); }
    // The handled extensions as one ";"-separated text.
    virtual std::string GetExtensions() const { return std::string(); }
    void RegisterExtensions(std::vector<std::string>& extensions) const override;
    // The file through a read-only mapped view that lets others keep writing; a file that
    // cannot be opened raises EZemFileInfoOpenFileError, a failed conversion
    // EZemFileInfoBadFormatError with the result code in eight hexadecimal digits.
    void LoadFromFile(const std::string& fileName, const std::int32_t* cancelFlag) override;
    void LoadFromStream(vcl::TStream& stream, const std::int32_t* cancelFlag) override;
    // The low byte of each 16-bit unit of the content.
    std::string GetContentText() override;
    // Why the last load gave no text (kNone when it converted).
    TConversionFailure LastFailure() const { return m_failure; }

private:
    void ConvertSource(vcl::TStream& source, const std::int32_t* cancelFlag);

    TConversionFailure m_failure = TConversionFailure::kNone;
};

// One document class per content type: the class name, extensions and content type.
template <const char* Name, const char* Extensions, const char* MimeType>
class TZemFileInfoDocumentOf : public TZemFileInfoDocument {
public:
    std::string ClassName() const override { return Name; }
    std::string GetMimeType() const override { return MimeType; }
    std::string GetExtensions() const override { return Extensions; }

protected:
    std::unique_ptr<TZemFileInfo> NewInstance() const override {
        return std::make_unique<TZemFileInfoDocumentOf>();
    }
};

namespace DocumentClasses {
inline constexpr char kHtmlName[] = "TZemFileInfoDocumentHTML";
inline constexpr char kHtmlExtensions[] = ".htm;.html";
inline constexpr char kHtmlMime[] = "text/html";
inline constexpr char kTextName[] = "TZemFileInfoDocumentText";
inline constexpr char kTextExtensions[] = ".txt";
inline constexpr char kTextMime[] = "text/text";
inline constexpr char kPdfName[] = "TZemFileInfoDocumentPDF";
inline constexpr char kPdfExtensions[] = ".pdf";
inline constexpr char kPdfMime[] = "application/pdf";
inline constexpr char kWordName[] = "TZemFileInfoDocumentWord";
inline constexpr char kWordExtensions[] = ".doc";
inline constexpr char kWordMime[] = "application/msword";
inline constexpr char kExcelName[] = "TZemFileInfoDocumentExcel";
inline constexpr char kExcelExtensions[] = ".xls";
inline constexpr char kExcelMime[] = "application/vnd.ms-excel";
inline constexpr char kPowerPointName[] = "TZemFileInfoDocumentPowerPoint";
inline constexpr char kPowerPointExtensions[] = ".pps;.ppt";
inline constexpr char kPowerPointMime[] = "application/vnd.ms-powerpoint";
inline constexpr char kRtfName[] = "TZemFileInfoDocumentRTF";
inline constexpr char kRtfExtensions[] = ".rtf";
inline constexpr char kRtfMime[] = "application/rtf";
inline constexpr char kWordPerfectName[] = "TZemFileInfoDocumentWordPerfect";
inline constexpr char kWordPerfectExtensions[] = ".wpd;.wpf;.wp";
inline constexpr char kWordPerfectMime[] = "application/wordperfect";
}  // namespace DocumentClasses

using TZemFileInfoDocumentHTML =
    TZemFileInfoDocumentOf<DocumentClasses::kHtmlName, DocumentClasses::kHtmlExtensions,
                           DocumentClasses::kHtmlMime>;
using TZemFileInfoDocumentText =
    TZemFileInfoDocumentOf<DocumentClasses::kTextName, DocumentClasses::kTextExtensions,
                           DocumentClasses::kTextMime>;
using TZemFileInfoDocumentPDF =
    TZemFileInfoDocumentOf<DocumentClasses::kPdfName, DocumentClasses::kPdfExtensions,
                           DocumentClasses::kPdfMime>;
using TZemFileInfoDocumentWord =
    TZemFileInfoDocumentOf<DocumentClasses::kWordName, DocumentClasses::kWordExtensions,
                           DocumentClasses::kWordMime>;
using TZemFileInfoDocumentExcel =
    TZemFileInfoDocumentOf<DocumentClasses::kExcelName, DocumentClasses::kExcelExtensions,
                           DocumentClasses::kExcelMime>;
using TZemFileInfoDocumentPowerPoint =
    TZemFileInfoDocumentOf<DocumentClasses::kPowerPointName, DocumentClasses::kPowerPointExtensions,
                           DocumentClasses::kPowerPointMime>;
using TZemFileInfoDocumentRTF =
    TZemFileInfoDocumentOf<DocumentClasses::kRtfName, DocumentClasses::kRtfExtensions,
                           DocumentClasses::kRtfMime>;
using TZemFileInfoDocumentWordPerfect =
    TZemFileInfoDocumentOf<DocumentClasses::kWordPerfectName,
                           DocumentClasses::kWordPerfectExtensions,
                           DocumentClasses::kWordPerfectMime>;

// An Internet shortcut: a ".url" file (section "InternetShortcut") or a ".desktop" link
// (section "Desktop Entry" of type "Link"); the value "URL" of that section. No content.
class TZemFileInfoURL : public TZemFileInfo {
public:
    std::string ClassName() const override { return "TZemFileInfoURL"; }
    TZemFileInfoKind GetKind() const override { return TZemFileInfoKind::fikURL; }
    void RegisterExtensions(std::vector<std::string>& extensions) const override;
    // A file that does not exist loads nothing, without error; one that cannot be read raises
    // EZemFileInfoOpenFileError.
    void LoadFromFile(const std::string& fileName, const std::int32_t* cancelFlag) override;
    // The stream's lines as ".url" INI text.
    void LoadFromStream(vcl::TStream& stream, const std::int32_t* cancelFlag) override;
    // "Name" (when not empty) and "URL" (always).
    void FillProperties() override;

    const std::string& ShortcutName() const { return m_shortcutName; }
    const std::string& URL() const { return m_url; }

protected:
    std::unique_ptr<TZemFileInfo> NewInstance() const override {
        return std::make_unique<TZemFileInfoURL>();
    }

private:
    void LoadText(const std::string& text, bool desktopEntry);

    std::string m_shortcutName;
    std::string m_url;
};

// Registers the document and shortcut extractors in the process-wide repository.
void RegisterDocumentExtractors();
// The same into a given repository.
void RegisterDocumentExtractors(TZemFileInfoRepository& repository);

}  // namespace Readers
