#include "search/categories/email/EmailContentExtractor.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>

#include "Zem/FileHelpers.h"
#include "Zem/HtmlEscapes.h"
#include "Zem/TempFilesClerk.h"
#include "Zem/ZlibStream.h"
#include "index/DesktopIndex.h"
#include "index/FieldSchema.h"
#include "platform/Locale.h"
#include "platform/ShellIcons.h"
#include "platform/Utf16.h"
#include "readers/extractors/ConversionTools.h"
#include "readers/extractors/ConversionWatchdog.h"
#include "readers/extractors/DocumentFileInfo.h"
#include "readers/extractors/StreamHelpers.h"
#include "search/WebPageActions.h"
#include "search/categories/email/EmailSearchFrame.h"
#include "search/categories/email/InlineImages.h"
#include "search/categories/email/MboxEmailCommander.h"
#include "search/categories/email/OutlookExpressMessages.h"
#include "search/categories/email/OutlookMessages.h"
#include "search/categories/files/FilesSearchFrame.h"
#include "vcl/StringCompare.h"
#include "vcl/Strings.h"

namespace search::email {
namespace {

namespace Fields = IndexEngine::Fields;

const char kStatusTemplateStart[] =
    "<html><body bgcolor=#FFFFFF><font face=verdana size=-1 color=#999999>";
const char kStatusTemplateEnd[] = "</font></body></html>";

std::string StatusPage(const std::string& text) {
    return kStatusTemplateStart + text + kStatusTemplateEnd;
}

// A decimal number up to the next "|" at the position, which moves past the "|"; false when
// there is none or it is not a number.
bool ReadLength(const std::string& text, std::size_t& position, std::size_t& value) {
    const std::size_t bar = text.find('|', position);
    if (bar == std::string::npos || bar == position) {
        return false;
    }
    const auto [end, error] = std::from_chars(text.data() + position, text.data() + bar, value);
    if (error != std::errc() || end != text.data() + bar) {
        return false;
    }
    position = bar + 1;
    return true;
}

void WritePage(vcl::TStream& stream, const std::string& page) {
    stream.Write(page.data(), static_cast<std::int32_t>(page.size()));
}

void WriteFlag(vcl::TStream& stream, std::uint32_t flag) {
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(flag), static_cast<unsigned char>(flag >> 8),
        static_cast<unsigned char>(flag >> 16), static_cast<unsigned char>(flag >> 24)};
    stream.Write(bytes, 4);
}

// Appends the file; false when it cannot be read.
bool CopyFileToStream(const std::string& path, vcl::TStream& stream) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    char buffer[65536];
    bool ok = true;
    while (true) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
        if (got > 0) {
            stream.Write(buffer, static_cast<std::int32_t>(got));
        }
        if (got < sizeof buffer) {
            ok = std::ferror(file) == 0;
            break;
        }
    }
    std::fclose(file);
    return ok;
}

}  // namespace

std::string AttachmentPreviewType(const std::string& fileName, bool& isText) {
    struct TKind {
        const char* extension;
        const char* mimeType;
        bool text;
    };
    // Shown as they are; text files as text. Documents go through the conversion library
    // (AppendOtherAttachment); anything else (programs, archives) has no quick preview.
    static const TKind kinds[] = {
        {".htm", "text/html", false},   {".html", "text/html", false},
        {".gif", "image/gif", false},   {".jpg", "image/jpeg", false},
        {".jpeg", "image/jpeg", false}, {".png", "image/png", false},
        {".xml", "text/xml", false},    {".mht", "message/rfc822", false},
        {".txt", "text/plain", true},   {".text", "text/plain", true},
        {".log", "text/plain", true},   {".csv", "text/csv", true},
        {".ini", "text/plain", true},   {".md", "text/plain", true},
    };
    isText = false;
    const std::size_t slash = fileName.rfind('/');
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return std::string();
    }
    const std::string extension = vcl::AsciiLowerCase(fileName.substr(dot));
    for (const TKind& kind : kinds) {
        if (extension == kind.extension) {
            isText = kind.text;
            return kind.mimeType;
        }
    }
    return std::string();
}

std::string EscapePlainTextToHtml(const std::string& text) {
    return Zem::EscapeMarkup(text, Zem::kLineEndsAsBreaks);
}

std::string PlainTextPage(const std::string& text) {
    return "<HTML><BODY><font face=\"Courier New\" size=\"2\">" + EscapePlainTextToHtml(text) +
           "</font></BODY></FONT>";
}

std::string EmailNotFoundPage() {
    return "<html><head><style>body { font-family: verdana, arial; font-size: 9pt; margin: 15px; "
           "color: black; "
           "background: white; } .subtitle { color: #600000; font-size: 15pt; font-weight: bold; "
           "}</style></head>"
           "<body><div class=subtitle>E-mail not available</div><p>The selected e-mail cannot be "
           "found.</p>"
           "</body></html>";
}

std::string NoQuickPreviewPage() {
    return StatusPage("A quick preview of the selected file is not available.");
}

bool ParseStoredText(const std::string& stored, char& kind, std::vector<std::string>& names,
                     std::string& body) {
    names.clear();
    if (stored.empty() || (stored[0] != 'H' && stored[0] != 'T')) {
        return false;
    }
    kind = stored[0];
    std::size_t position = 1;
    std::size_t count = 0;
    if (!ReadLength(stored, position, count)) {
        return false;
    }
    // Each name takes at least two characters ("0|"): a count past that cannot be right.
    if (count > (stored.size() - position) / 2) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t length = 0;
        if (!ReadLength(stored, position, length) || length > stored.size() - position) {
            return false;
        }
        names.push_back(stored.substr(position, length));
        position += length;
    }
    std::size_t bodyLength = 0;
    if (!ReadLength(stored, position, bodyLength)) {
        return false;
    }
    // A body cut short by the store is taken as far as it goes.
    body = stored.substr(position, bodyLength);
    return true;
}

bool StoredTextPage(const std::string& stored, std::string& page) {
    char kind = 0;
    std::vector<std::string> names;
    std::string body;
    if (!ParseStoredText(stored, kind, names, body)) {
        return false;
    }
    page = kind == 'H' ? body : PlainTextPage(body);
    return true;
}

std::string DecompressStoredText(const std::string& data) {
    std::string stored;
    if (data.empty()) {
        return stored;
    }
    vcl::TMemoryStream source;
    source.Write(data.data(), static_cast<std::int32_t>(data.size()));
    source.SetPosition(0);
    vcl::TMemoryStream target;
    try {
        if (Zem::ZlibDecompressStream(source, target)) {
            stored.resize(static_cast<std::size_t>(target.GetSize()));
            target.SetPosition(0);
            target.Read(stored.data(), static_cast<std::int32_t>(stored.size()));
        }
    } catch (const std::exception&) {
        stored.clear();
    }
    return stored;
}

namespace {

struct TPreviewFields {
    bool offline = false;
    std::int32_t indexedContent = -1;
    std::string storeID;
    std::string data;
};

// The fields of a result's document the previews read, and its data; false when the index or
// the document is gone.
bool ReadPreviewFields(TEmailViewItem& item, TPreviewFields& fields) {
    IndexEngine::TDesktopIndex* index = files::IndexOfItem(item);
    if (index == nullptr) {
        return false;
    }
    const std::u16string uri = platform::Utf8ToUtf16(item.URL());
    const std::int32_t id = index->FindDocument(uri);
    if (id < 0) {
        return false;
    }
    IndexEngine::TDesktopIndexCustomFieldInfoDynArray values;
    double date = 0;
    std::u16string location;
    if (!index->GetDocumentFields(id, false, values,
                                  {IndexEngine::Fields::kFileIndexedContent,
                                   IndexEngine::Fields::kEmailStoreID, Fields::kEmailOffline},
                                  fields.data, true, date, location)) {
        return false;
    }
    for (const IndexEngine::TDesktopIndexCustomFieldInfo& info : values) {
        std::u16string text;
        if (info.fieldID == Fields::kEmailOffline &&
            std::holds_alternative<std::int32_t>(info.value)) {
            fields.offline = std::get<std::int32_t>(info.value) == 1;
        } else if (info.fieldID == IndexEngine::Fields::kFileIndexedContent &&
                   std::holds_alternative<std::int32_t>(info.value)) {
            fields.indexedContent = std::get<std::int32_t>(info.value);
        } else if (info.fieldID == IndexEngine::Fields::kEmailStoreID &&
                   IndexEngine::GetStoredText(info.value, text)) {
            fields.storeID = platform::Utf16ToUtf8(text);
        }
    }
    return true;
}

// A fresh temporary folder for an attachment's file; empty when none could be made.
std::string AttachmentFolder() {
    try {
        return Zem::GetTempFilesClerk().CreateTempFolder("AttachmentsTemp");
    } catch (const std::exception&) {
        return std::string();
    }
}

std::string LowerExtension(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return std::string();
    }
    return vcl::AsciiLowerCase(path.substr(dot));
}

// A stream that takes what is written and keeps nothing.
class TDiscardStream : public vcl::TStream {
public:
    std::int32_t Read(void*, std::int32_t) override { return 0; }
    std::int32_t Write(const void*, std::int32_t count) override {
        m_position += count;
        m_size = std::max(m_size, m_position);
        return count;
    }
    std::int64_t Seek(std::int64_t offset, vcl::TSeekOrigin origin) override {
        const std::int64_t base = origin == vcl::TSeekOrigin::soBeginning ? 0
                                  : origin == vcl::TSeekOrigin::soCurrent ? m_position
                                                                          : m_size;
        m_position = std::max<std::int64_t>(0, base + offset);
        return m_position;
    }

private:
    std::int64_t m_position = 0;
    std::int64_t m_size = 0;
};

enum class TConversion { Done, Failed, Protected };

// One conversion of the document on the conversion binding, within the configured time; the
// HTML form into htmlFile (none: the text form alone, thrown away).
TConversion ConvertDocument(const std::string& path, const std::string& contentType,
                            const std::string& htmlFile, const IPreviewCancelCheck& cancel,
                            bool& timedOut) {
    Zem::TZemStringValueMap properties(false);
    vcl::TFileStream source(path, vcl::fmOpenRead);
    Readers::TStreamInterface sourceStream(source);
    std::unique_ptr<vcl::TStream> output;
    if (htmlFile.empty()) {
        output = std::make_unique<TDiscardStream>();
    } else {
        output = std::make_unique<vcl::TFileStream>(htmlFile, vcl::fmOpenReadWrite);
    }
    Readers::TStreamInterface outputStream(*output);
    bool stop = cancel.IsCancelled();
    Readers::TConversionBudget budget(&stop, Readers::ConfiguredConversionTimeout());
    const platform::HRESULT result = Readers::GetConversionTools().Convert(
        platform::Utf8ToUtf16(contentType), sourceStream.Get(),
        htmlFile.empty() ? outputStream.Get() : nullptr,
        htmlFile.empty() ? nullptr : outputStream.Get(), &properties, &stop);
    timedOut = budget.End();
    if (timedOut || (result != platform::S_OK && result != platform::S_FALSE)) {
        return TConversion::Failed;
    }
    std::string value;
    return properties.TryGetValue("IsCopyProtected", value) && value == "True"
               ? TConversion::Protected
               : TConversion::Done;
}

// A document the conversion library reads, converted to HTML in a temporary file and appended;
// the copy-protected page for a document that forbids copying, the error page when the
// conversion fails. The temporary file is deleted in every case.
void AppendConvertedDocument(vcl::TStream& stream, const std::string& path,
                             const std::string& contentType, const IPreviewCancelCheck& cancel,
                             std::string& mimeType) {
    std::string htmlFile;
    TConversion outcome = TConversion::Failed;
    try {
        htmlFile = Zem::CreateUniqueTempFile("", ".htm");
        bool timedOut = false;
        outcome = ConvertDocument(path, contentType, htmlFile, cancel, timedOut);
        // The converters refuse the HTML form alone of a document that forbids copying: its
        // text form (not kept) tells whether that was why.
        if (outcome == TConversion::Failed && !timedOut && !cancel.IsCancelled() &&
            ConvertDocument(path, contentType, std::string(), cancel, timedOut) ==
                TConversion::Protected) {
            outcome = TConversion::Protected;
        }
    } catch (const std::exception&) {
        outcome = TConversion::Failed;
    }
    if (outcome == TConversion::Protected) {
        WritePage(stream, StatusPage("A quick preview is not available because the selected "
                                     "file is protected against copying."));
    } else if (outcome == TConversion::Done && CopyFileToStream(htmlFile, stream)) {
        mimeType = "text/html";
    } else {
        WritePage(stream, StatusPage("An error occurred while previewing the selected file."));
    }
    if (!htmlFile.empty()) {
        std::remove(htmlFile.c_str());
    }
}

// The content of an attachment's file that the table of shown types does not name: a file of
// an extension indexed as text, unless the system takes it for an "application/" type; a
// document through the conversion library. False when there is nothing to show.
bool AppendOtherAttachment(vcl::TStream& stream, const std::string& path,
                           std::int32_t indexedContent, std::int32_t extensionMode,
                           const IPreviewCancelCheck& cancel, std::string& mimeType,
                           std::uint32_t& flag) {
    if (extensionMode == 1) {
        if (indexedContent != 3) {
            flag = 0;
        }
        const std::string type = platform::GetFileMimeType(path, false);
        if (vcl::AsciiLowerCase(type).rfind("application/", 0) == 0) {
            return false;
        }
        if (CopyFileToStream(path, stream)) {
            mimeType = type.empty() ? "text/plain" : type;
        } else {
            WritePage(stream, StatusPage("An error occurred while previewing the selected file."));
        }
        return true;
    }
    const std::unique_ptr<Readers::TZemFileInfo> info =
        Readers::CreateFileInfo(LowerExtension(path));
    const auto* document = dynamic_cast<const Readers::TZemFileInfoDocument*>(info.get());
    if (document == nullptr || document->GetMimeType().empty()) {
        return false;
    }
    AppendConvertedDocument(stream, path, document->GetMimeType(), cancel, mimeType);
    return true;
}

// The attachment content block of a file written out (none for an empty path): the flag, the
// content when it has a quick preview, and the no-quick-preview page when nothing else was
// written.
TPreviewStatus AppendAttachmentBlock(vcl::TStream& stream, const std::string& path,
                                     std::int32_t indexedContent, std::int32_t extensionMode,
                                     const IPreviewCancelCheck& cancel, std::string& mimeType) {
    TPreviewStatus status = kPreviewFailed;
    const std::int64_t flagAt = stream.GetPosition();
    std::uint32_t flag = kAttachmentBlockFlag;
    WriteFlag(stream, flag);
    bool written = false;
    if (cancel.IsCancelled()) {
        return status;
    }
    if (!path.empty()) {
        bool text = false;
        const std::string type = AttachmentPreviewType(path, text);
        if (!type.empty()) {
            if (text && indexedContent != 3) {
                flag = 0;
            }
            if (CopyFileToStream(path, stream)) {
                mimeType = type;
            } else {
                WritePage(stream,
                          StatusPage("An error occurred while previewing the selected file."));
            }
            written = true;
        } else {
            written = AppendOtherAttachment(stream, path, indexedContent, extensionMode, cancel,
                                            mimeType, flag);
        }
        if (cancel.IsCancelled()) {
            return status;
        }
        if (written) {
            status = kPreviewShown;
        }
    }
    const std::int64_t end = stream.GetPosition();
    stream.SetPosition(flagAt);
    WriteFlag(stream, flag);
    stream.SetPosition(end);
    if (!written) {
        mimeType = "text/html";
        WritePage(stream, NoQuickPreviewPage());
        status = kPreviewShown;
    }
    return status;
}

// The indexing mode of the attachment's extension, read on the UI thread.
std::int32_t AttachmentExtensionMode(TEmailViewItem& item) {
    const std::string extension = vcl::AsciiLowerCase(item.AttachmentExtension());
    if (extension.size() < 2 || extension[0] != '.') {
        return 0;
    }
    TSearchEnvironment* environment = EnvironmentOfItem(item);
    return environment != nullptr ? environment->ExtensionIndexingMode(extension) : 0;
}

}  // namespace

TMBOXEmailViewItemContentExtractor::TMBOXEmailViewItemContentExtractor(TEmailViewItem& item)
    : TViewItemContentExtractor(item) {
    m_attachment = item.IsAttachment() && !item.IsMessage();
    TPreviewFields fields;
    if (!ReadPreviewFields(item, fields)) {
        return;
    }
    m_found = true;
    m_offline = fields.offline;
    m_indexedContent = fields.indexedContent;
    m_storeID = std::move(fields.storeID);
    m_data = std::move(fields.data);
    const bool eudora = MailClientOfLocation(item.URL()) == kEudoraMail;
    m_separator = eudora ? kEudoraSeparator : kThunderbirdSeparator;
    if (eudora) {
        m_eudoraAttachments = EudoraAttachmentFolder();
    }
    if (m_attachment) {
        m_folder = AttachmentFolder();
        m_extensionMode = AttachmentExtensionMode(item);
    }
}

std::unique_ptr<Readers::TMBOXMessage> TMBOXEmailViewItemContentExtractor::LoadMessage(
    TMboxStoreID& id) const {
    if (!ParseStoreID(m_storeID, id)) {
        return nullptr;
    }
    return LoadStoredMessage(id, m_separator, m_eudoraAttachments);
}

TPreviewStatus TMBOXEmailViewItemContentExtractor::ExtractAttachmentContent(
    vcl::TStream& stream, const IPreviewCancelCheck& cancel, std::string& mimeType) {
    std::string path;
    TMboxStoreID id;
    if (!m_folder.empty()) {
        if (std::unique_ptr<Readers::TMBOXMessage> message = LoadMessage(id)) {
            if (Readers::TMBOXMessageBodyPart* part = PartAtPath(*message, id.partPath)) {
                path = WritePartFile(*part, m_folder);
            }
        }
    }
    return AppendAttachmentBlock(stream, path, m_indexedContent, m_extensionMode, cancel, mimeType);
}

TPreviewStatus TMBOXEmailViewItemContentExtractor::ExtractContent(vcl::TStream& stream,
                                                                  const IPreviewCancelCheck& cancel,
                                                                  std::string& mimeType) {
    mimeType = "text/html";
    if (!m_found) {
        WritePage(stream, EmailNotFoundPage());
        return kPreviewShown;
    }
    if (m_offline) {
        WritePage(stream,
                  StatusPage("The selected message is on an IMAP server that needs a login."));
        return kPreviewShown;
    }
    if (m_attachment) {
        return ExtractAttachmentContent(stream, cancel, mimeType);
    }
    // The pictures the body names by content ID, from the message's own parts.
    TInlineImages images;
    TMboxStoreID id;
    if (std::unique_ptr<Readers::TMBOXMessage> message = LoadMessage(id)) {
        if (id.partPath.empty()) {
            images = InlineImagesOf(message->RawText);
        } else if (auto* embedded = dynamic_cast<Readers::TMBOXMessageMessageBodyPart*>(
                       PartAtPath(*message, id.partPath))) {
            images = InlineImagesOf(embedded->RawContent);
        }
    }
    SetInlineImages(std::move(images));
    // Data without the compression header, or damaged, counts as none.
    const std::string stored = DecompressStoredText(m_data);
    if (cancel.IsCancelled()) {
        return kPreviewFailed;
    }
    if (stored.empty()) {
        WritePage(stream, NoQuickPreviewPage());
        return kPreviewShown;
    }
    std::string page;
    if (!StoredTextPage(stored, page)) {
        WritePage(stream, EmailNotFoundPage());
        return kPreviewShown;
    }
    WritePage(stream, page);
    return kPreviewShown;
}

// ---- TOutlookExpressEmailViewItemContentExtractor ----

TOutlookExpressEmailViewItemContentExtractor::TOutlookExpressEmailViewItemContentExtractor(
    TEmailViewItem& item)
    : TViewItemContentExtractor(item) {
    m_offline = item.MailIsOffline();
    m_attachment = item.IsAttachment() && !item.IsMessage();
    m_found = ReadResultData(item, m_data);
}

TPreviewStatus TOutlookExpressEmailViewItemContentExtractor::ExtractContent(
    vcl::TStream& stream, const IPreviewCancelCheck& cancel, std::string& mimeType) {
    mimeType = "text/html";
    if (m_offline) {
        WritePage(stream, StatusPage("The selected mail is offline and cannot be previewed."));
        return kPreviewShown;
    }
    // A location the index no longer holds, or a message gone from its folder file.
    const bool present = m_found && FindOutlookExpressMessage(m_data) != nullptr;
    if (cancel.IsCancelled()) {
        return kPreviewFailed;
    }
    if (!present) {
        WritePage(stream, EmailNotFoundPage());
        return kPreviewShown;
    }
    if (m_attachment) {
        WritePage(stream, NoQuickPreviewPage());
        return kPreviewShown;
    }
    if (!WriteOutlookExpressBody(m_data, stream, mimeType)) {
        mimeType = "text/html";
        WritePage(stream, EmailNotFoundPage());
    }
    return kPreviewShown;
}

// ---- TOutlookEmailViewItemContentExtractor ----

namespace {

std::string JoinedLines(const vcl::TStrings& lines) {
    std::string text;
    for (std::int32_t i = 0; i < lines.GetCount(); ++i) {
        if (i > 0) {
            text += "\r\n";
        }
        text += lines.Get(i);
    }
    return text;
}

std::string MapiTextToUtf8(const std::string& text) {
    return platform::Utf16ToUtf8(platform::AnsiToWide(text));
}

// The message's file attachments of an "image/" type, by content ID.
TInlineImages OutlookInlineImages(MailReaders::TZemMapiMessageMail& message) {
    TInlineImages images;
    MailReaders::TZemAttachments& attachments = message.GetAttachments();
    for (std::int32_t i = 0; i < attachments.GetCount(); ++i) {
        MailReaders::TZemAttachment* attachment = attachments.GetAttachment(i);
        if (attachment == nullptr || attachment->ContentID.empty() ||
            vcl::AsciiLowerCase(attachment->MimeTag).rfind("image/", 0) != 0 ||
            attachment->GetKind() != 1) {
            continue;
        }
        std::shared_ptr<MailReaders::IMapiStream> content = attachment->OpenStream();
        if (content == nullptr) {
            continue;
        }
        TInlineImage image;
        image.mimeType = attachment->MimeTag;
        if (ReadMapiStream(*content, kInlinePictureLimit, image.data)) {
            images[platform::Utf16ToUtf8(attachment->ContentID)] = std::move(image);
        }
    }
    return images;
}

// The body as the preview shows it: an HTML body as it is, else the plain text in the
// fixed-width page; a plain-text or RTF message always as plain text.
std::string OutlookBodyPage(MailReaders::TZemMapiMessageMail& message) {
    if (message.EditorFormat != 1 && message.EditorFormat != 3) {
        vcl::TStringList html;
        if (message.GetBodyHTML(html)) {
            return MapiTextToUtf8(JoinedLines(html));
        }
    }
    vcl::TStringList lines;
    message.GetBodyText(lines);
    return PlainTextPage(MapiTextToUtf8(JoinedLines(lines)));
}

}  // namespace

TOutlookEmailViewItemContentExtractor::TOutlookEmailViewItemContentExtractor(TEmailViewItem& item)
    : TViewItemContentExtractor(item) {
    m_attachment = item.IsAttachment() && !item.IsMessage();
    m_location = item.URL();
    TPreviewFields fields;
    if (ReadPreviewFields(item, fields)) {
        m_storeID = std::move(fields.storeID);
        m_indexedContent = fields.indexedContent;
    }
    if (m_attachment) {
        m_folder = AttachmentFolder();
        m_extensionMode = AttachmentExtensionMode(item);
    }
}

TPreviewStatus TOutlookEmailViewItemContentExtractor::ExtractContent(
    vcl::TStream& stream, const IPreviewCancelCheck& cancel, std::string& mimeType) {
    mimeType = "text/html";
    const TThreadMapiSessionUse use;
    TOutlookResult found;
    if (!OpenOutlookResult(m_location, m_storeID, m_attachment, found)) {
        SetInlineImages(TInlineImages());
        WritePage(stream, EmailNotFoundPage());
        return kPreviewShown;
    }
    if (cancel.IsCancelled()) {
        return kPreviewFailed;
    }
    if (m_attachment) {
        const std::string path = SaveOutlookAttachment(*found.attachment, *found.content, m_folder);
        return AppendAttachmentBlock(stream, path, m_indexedContent, m_extensionMode, cancel,
                                     mimeType);
    }
    std::string page;
    try {
        SetInlineImages(OutlookInlineImages(*found.message));
        if (cancel.IsCancelled()) {
            return kPreviewFailed;
        }
        page = OutlookBodyPage(*found.message);
    } catch (const std::exception&) {
        return kPreviewFailed;
    }
    if (cancel.IsCancelled()) {
        return kPreviewFailed;
    }
    WritePage(stream, page);
    return kPreviewShown;
}

}  // namespace search::email
