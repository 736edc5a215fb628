// What the mail indexing operations of the local stores share: the user settings they read,
// a stop check over an operation, the keywords of a document's fields, and the extraction of
// an attachment's content into the document's keyword sources and fields.
// Threading: the queue thread (the settings are thread-safe).
#pragma once

#include <cstdint>
#include <string>

#include "crawlers/CustomFieldsListWrapper.h"
#include "crawlers/KeywordCollector.h"
#include "index/IndexingOperation.h"
#include "index/KeywordSources.h"
#include "readers/mail/MboxMessages.h"
#include "vcl/Stream.h"

namespace Crawlers {

bool IndexOutlookExpressMailsSetting();
bool DisableOEMailIndexingSetting();
std::string InitialDefaultIdentitySetting();
bool IndexEudoraMailsSetting();
// The Eudora mail folder the user chose (empty: the one Eudora's configuration names).
std::string EudoraProfileToIndexSetting();

class TMailOperationStopCheck : public IndexEngine::IStopCheck {
public:
    explicit TMailOperationStopCheck(const IndexEngine::TIndexingOperation& operation)
        : m_operation(operation) {}
    bool StopRequested() override { return m_operation.IsCancelled(); }

private:
    const IndexEngine::TIndexingOperation& m_operation;
};

// The keywords of every field value so far, in list order.
void AddFieldKeywords(IDesktopIndexKeywordCollector& keywords,
                      const TDesktopIndexCustomFieldsListWrapper& fields);

// A mail folder path ("\"-separated) as a location folder: its "\" become "/" and a "/"
// inside a name becomes "\", so that every folder is one location folder.
std::string MailLocationFolder(const std::string& folderPath);
// Blanks and control characters removed from both ends.
std::u16string TrimWideText(const std::u16string& text);

// The importance field of an "Importance" header: 2 high, 0 low, else 1 (without case, blanks
// around the word ignored).
std::int64_t MailImportance(const std::string& header);
// Binary parts and attached messages are attachments.
bool IsMailAttachmentPart(const Readers::TMBOXMessageBodyPart& part);
bool HasMailAttachmentParts(
    const std::vector<std::unique_ptr<Readers::TMBOXMessageBodyPart>>& parts);

// The extension of a file name with its dot ("" without one).
std::string NameExtension(const std::string& name);

// Hands an attachment's content to the attachment extractors: the content stream becomes a
// keyword source of the document, each property named like an index field sets that field and
// every other property value is added to the keywords. 0 when cancelled (nothing is to be
// added then), Readers::arRejected when a property filter refused the item (a short piece of
// music, a small picture: it is not indexed), else the extraction's result code
// (FileIndexedContent).
std::int32_t ExtractMailAttachment(vcl::TStream& content, const std::string& extension,
                                   const IndexEngine::TIndexingOperation& operation,
                                   IndexEngine::TDesktopIndexKeywordSources& sources,
                                   IDesktopIndexKeywordCollector& keywords,
                                   TDesktopIndexCustomFieldsListWrapper& fields,
                                   std::string& title);

}  // namespace Crawlers
