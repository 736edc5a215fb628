// The Thunderbird message and attachment operations: a message is read from its mbox file at
// the offset and size its folder's summary gives (or, when its content is not kept locally,
// indexed from the summary's values) and becomes one document with its text, headers and a
// compressed content blob; each attachment (a file, or an attached message at any depth)
// becomes a document of its own through an attachment operation.
//
// Locations (with folder the display path, "/" between its folders, and mbox the full path of
// the mbox file): message URI "thunderbird:/" mbox "/" RowID, DocLocation
// "thunderbird:" folder "/" RowID; an attachment's URI adds "/" and its name, its DocLocation
// "|" and its name ("|" and its part index for an attached message). A "/" inside an
// attachment's name becomes "_" in its location, so that the name adds no folder. Attachments
// inside attached messages keep the outer message's offset and RowID; the chain of enclosing
// part indexes (AttachmentPrefix, "2|" and so on) stands before the name in the URI and the
// location, so a message's documents all lie at its location followed by "|".
// The content blob ("ZS" header and zlib stream) holds UTF-8 text: kind letter ("H" or "T"),
// the attachment descriptor (count "|", then per attachment its name's length "|" name), the
// body's length in bytes, "|" and the body.
// A cancelled message or attachment operation is unfinished and runs again: nothing else would
// queue it once its message is indexed.
// Threading: the queue thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "crawlers/mail/MailMessageProperties.h"
#include "crawlers/mail/MailOperations.h"

namespace Readers {
class TMBOXMessage;
}

namespace Crawlers {

// What a message operation and its attachments' operations share: the mbox file, the message's
// place in it and its summary values, where setting the offset sets the RowID (its hexadecimal
// form) too.
class TThunderbirdMessageProperties : public TMailboxFileProperties,
                                      public TMailMessagePlaceProperties,
                                      public TMailSummaryProperties {
public:
    void SetMessageOffset(std::uint32_t value);

protected:
    ~TThunderbirdMessageProperties() = default;
};

class TThunderbirdMailIndexingOperation : public TMailIndexingOperation,
                                          public TThunderbirdMessageProperties,
                                          public TMailSubjectProperties,
                                          public IDatedMailOperation {
public:
    TThunderbirdMailIndexingOperation() = default;
    TThunderbirdMailIndexingOperation(std::uint32_t offset, bool contentAvailable,
                                      double summaryDate, const std::string& recipients,
                                      const std::string& sender, const std::string& subject,
                                      const std::string& folderPath, const std::string& mboxPath,
                                      std::uint32_t size, double fileTime);
    ~TThunderbirdMailIndexingOperation() override;
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::string GetKey() override;
    std::int32_t Compare(IndexEngine::TIndexingOperation& other) override {
        return CompareMailAge(*this, other);
    }
    double GetMailAge() const override { return m_docDate; }
    bool CanExecute(std::uint32_t& delayMs) override;
    bool Execute(std::uint32_t& delayMs) override;
    std::string GetStatusText() override;
    std::string GetDoneText() override;

    // Published after the shared properties.
    bool GetContentIsAvailable() const { return m_contentIsAvailable; }
    void SetContentIsAvailable(bool value) { m_contentIsAvailable = value; }

private:
    void ReadMessage();

    bool m_contentIsAvailable = false;
    std::unique_ptr<Readers::TMBOXMessage> m_message;
    bool m_messageRead = false;
};

class TThunderbirdMailAttachmentIndexingOperation : public TMailIndexingOperation,
                                                    public TThunderbirdMessageProperties,
                                                    public TMailAttachmentPlaceProperties {
public:
    TThunderbirdMailAttachmentIndexingOperation() = default;
    TThunderbirdMailAttachmentIndexingOperation(
        std::uint32_t offset, std::uint32_t size, const std::string& mboxPath,
        const std::string& attachmentName, const std::string& folder, double messageDate,
        std::int32_t attachmentIndex, const std::string& prefix, const std::string& sender,
        const std::string& recipients, double summaryDate, double fileTime);
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::string GetKey() override;
    bool CanExecute(std::uint32_t& delayMs) override;
    bool Execute(std::uint32_t& delayMs) override;
    void Cancel() override;
    std::string GetStatusText() override;
    std::string GetDoneText() override;

private:
    // Polled by the content readers; set by Cancel.
    std::int32_t m_cancelFlag = 0;
};

}  // namespace Crawlers
