// The preview content of the mbox mail clients' results: the message text the crawler stored
// with the document (kind letter, attachment names, body) turned into the page the preview
// shows, and the page of a message that cannot be found. The extractor reads the stored text on
// the UI thread when it is made and builds the page on the preview thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "search/ViewItemContentExtractor.h"
#include "search/categories/email/MboxMessageStore.h"

namespace search::email {

// Plain text as HTML: a line feed is dropped, a carriage return becomes "<br>", and "&", "<",
// ">" and the double quote become their entities; other bytes (UTF-8 included) pass unchanged.
std::string EscapePlainTextToHtml(const std::string& text);
// The escaped text in the fixed-width page of a plain-text body.
std::string PlainTextPage(const std::string& text);
// The page of a message the index no longer knows, or whose stored text cannot be read.
std::string EmailNotFoundPage();
// The page of a result that has no quick preview.
std::string NoQuickPreviewPage();

// The page of a stored message text ("H" or "T", the attachment count, a "|", for each
// attachment its name's length, a "|" and the name, then the body's length, a "|" and the
// body); false for a text that does not follow that form (an unknown kind, lengths past its
// end), which is no page.
bool StoredTextPage(const std::string& stored, std::string& page);
// The parts of a stored message text: its kind letter, its attachments' names and its body;
// false for a text that does not follow the form.
bool ParseStoredText(const std::string& stored, char& kind, std::vector<std::string>& names,
                     std::string& body);
// The stored text of a compressed document blob; empty for a blob without the compression
// header or one that cannot be decompressed.
std::string DecompressStoredText(const std::string& data);

// The 32-bit flag that opens an attachment's content block (1, or 0 for a text file whose
// content was not indexed); the preview skips it before it shows the content.
inline constexpr std::uint32_t kAttachmentBlockFlag = 1;
inline constexpr std::int64_t kAttachmentFlagSize = 4;

// The MIME type an attachment is shown as it is, by its extension ("text/html" for ".htm"), and
// whether it is text; empty for any other file (a document the conversion library reads is
// shown converted to HTML; the rest has no quick preview).
std::string AttachmentPreviewType(const std::string& fileName, bool& isText);

class TEmailViewItem;

class TMBOXEmailViewItemContentExtractor : public TViewItemContentExtractor {
public:
    explicit TMBOXEmailViewItemContentExtractor(TEmailViewItem& item);
    TPreviewStatus ExtractContent(vcl::TStream& stream, const IPreviewCancelCheck& cancel,
                                  std::string& mimeType) override;

private:
    TPreviewStatus ExtractAttachmentContent(vcl::TStream& stream, const IPreviewCancelCheck& cancel,
                                            std::string& mimeType);
    // The message again from its mbox file; null when it cannot be found.
    std::unique_ptr<Readers::TMBOXMessage> LoadMessage(TMboxStoreID& id) const;

    bool m_found = false;
    bool m_offline = false;
    bool m_attachment = false;
    // The document's data as stored (compressed).
    std::string m_data;
    std::string m_storeID;
    std::string m_separator;
    std::string m_eudoraAttachments;
    std::int32_t m_indexedContent = -1;
    // The file-indexing mode of the attachment's extension (1: indexed as text).
    std::int32_t m_extensionMode = 0;
    // A fresh temporary folder for the attachment's file, made on the UI thread.
    std::string m_folder;
};

// The preview of an Outlook Express result: the body the index keeps once the message is found
// again in its folder file; the offline page, the not-found page, and no quick preview for an
// attachment.
class TOutlookExpressEmailViewItemContentExtractor : public TViewItemContentExtractor {
public:
    explicit TOutlookExpressEmailViewItemContentExtractor(TEmailViewItem& item);
    TPreviewStatus ExtractContent(vcl::TStream& stream, const IPreviewCancelCheck& cancel,
                                  std::string& mimeType) override;

private:
    bool m_found = false;
    bool m_offline = false;
    bool m_attachment = false;
    std::string m_data;
};

// The preview of an Outlook result, from the message found again in the user's store through
// the messaging layer: its HTML body (a plain-text or RTF one in the fixed-width page) with the
// pictures it attaches served by content ID, or an attachment's content block; the not-found
// page when the message cannot be opened (no store, no messaging provider).
class TOutlookEmailViewItemContentExtractor : public TViewItemContentExtractor {
public:
    explicit TOutlookEmailViewItemContentExtractor(TEmailViewItem& item);
    TPreviewStatus ExtractContent(vcl::TStream& stream, const IPreviewCancelCheck& cancel,
                                  std::string& mimeType) override;

private:
    bool m_attachment = false;
    std::string m_location;
    std::string m_storeID;
    std::int32_t m_indexedContent = -1;
    // The file-indexing mode of the attachment's extension (1: indexed as text).
    std::int32_t m_extensionMode = 0;
    // A fresh temporary folder for the attachment's file, made on the UI thread.
    std::string m_folder;
};

}  // namespace search::email
