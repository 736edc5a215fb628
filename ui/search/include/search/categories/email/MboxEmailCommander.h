// The commanders of Thunderbird and Eudora results: the message found again in its mbox file
// from the place the crawler stored, its parts written to fresh temporary folders and opened
// with the desktop's programs, reply and forward handed to the user's mail program; and the
// commanders of the clients this system cannot reach (Outlook, Outlook Express), which offer
// nothing. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "readers/oe/OutlookExpressStore.h"
#include "search/categories/email/EmailSearchFrame.h"
#include "search/categories/email/MboxMessageStore.h"

namespace search::email {

// Action ids of the e-mail results.
enum : std::int32_t {
    kActionOpenContainingMessage = 1002,
    kActionOpenOneAttachment = 1003,
    kActionForward = 1004,
    kActionReply = 1005,
    kActionSaveOneAttachment = 1006,
    kActionSaveToTemp = 1007,
    kActionPrint = 1010,
    kActionDelete = 1011,
};

// The EmailStoreID of a result's document, read from the index; false when the index or the
// document is gone.
bool ReadResultStoreID(TEmailViewItem& item, std::string& storeID);

// The folder Eudora keeps converted attachments in, empty without Eudora.
std::string EudoraAttachmentFolder();

class TMBOXEmailViewItemCommander : public TEmailViewItemCommander {
public:
    using TEmailViewItemCommander::TEmailViewItemCommander;
    bool CanExecute(std::int32_t actionId, const TActionArgs& args) override;
    void Execute(std::int32_t actionId, TActionResult& result, const TActionArgs& args) override;

    virtual std::string GetSeparator() const = 0;
    // The folder of converted attachments that loading turns into parts; empty for none.
    virtual std::string ConvertedAttachmentFolder() const { return std::string(); }

    // The result's message again, with its place; null when it cannot be found.
    std::unique_ptr<Readers::TMBOXMessage> FindMessageAgain(TMboxStoreID& id);
    // Writes a part into a fresh temporary folder: for an attachment result its own part (an
    // attached message searched for the name, depth first, when one is given); for a message
    // result the top-level part of that name. The path, empty when nothing was written.
    std::string SavePartToTemp(const std::string& name);
    // SavePartToTemp, then the file opened with the desktop's program.
    void OpenAttachment(const std::string& name);
    // The message (or the attached message of an attachment result) given to the mail
    // program: its own recipients, to the sender for a reply, to nobody for a forward.
    void ComposeWithMailClient(bool wholeMessage, bool reply, bool forward);

protected:
    // Whether the client's table offers the action (after the base's).
    virtual bool ClientOffers(std::int32_t actionId, const TActionArgs& args) = 0;
};

class TThunderbirdEmailViewItemCommander : public TMBOXEmailViewItemCommander {
public:
    using TMBOXEmailViewItemCommander::TMBOXEmailViewItemCommander;
    std::string GetSeparator() const override { return kThunderbirdSeparator; }

protected:
    bool ClientOffers(std::int32_t actionId, const TActionArgs& args) override;
};

class TEudoraEmailViewItemCommander : public TMBOXEmailViewItemCommander {
public:
    using TMBOXEmailViewItemCommander::TMBOXEmailViewItemCommander;
    std::string GetSeparator() const override { return kEudoraSeparator; }
    std::string ConvertedAttachmentFolder() const override { return EudoraAttachmentFolder(); }

protected:
    bool ClientOffers(std::int32_t actionId, const TActionArgs& args) override;
};

// Outlook results reached through the messaging layer (which answers "not installed" where no
// provider is present): attachments are written out to fresh temporary folders and opened with
// the desktop's programs, and a message (or an attached one) is written as a ".msg" file.
// Showing, replying to, forwarding, printing or deleting a message needs the mail program's own
// object model, which is not on this system, so those actions are not offered. Nothing is
// offered while Outlook is not set up.
class TOutlookEmailViewItemCommander : public TEmailViewItemCommander {
public:
    using TEmailViewItemCommander::TEmailViewItemCommander;
    bool CanExecute(std::int32_t actionId, const TActionArgs& args) override;
    void Execute(std::int32_t actionId, TActionResult& result, const TActionArgs& args) override;
    // The attachment result's content, or the message result as a message file named for its
    // subject, in a fresh temporary folder; empty when it cannot be found or written.
    std::string SaveItemToTemp();
    // The message's attachment of the record key in a fresh temporary folder; empty likewise.
    std::string SaveAttachmentToTemp(const std::string& key);
};

// Outlook Express messages are found again in their folder files from what the index keeps:
// a message (or the one holding an attachment) opens as an ".eml" file, an attachment result is
// saved for dragging and the preview. Saving or opening one attachment of a message by name is
// not offered.
class TOutlookExpressEmailViewItemCommander : public TEmailViewItemCommander {
public:
    using TEmailViewItemCommander::TEmailViewItemCommander;
    bool CanExecute(std::int32_t actionId, const TActionArgs& args) override;
    void Execute(std::int32_t actionId, TActionResult& result, const TActionArgs& args) override;
    // Opens the result (wholeMessage: the message that holds it) as a file; a result that
    // cannot be written out is marked offline.
    void OpenMessage(bool wholeMessage);
    // The attachment result's part in a fresh temporary folder; empty when it cannot be found.
    std::string SaveItemToTemp();

private:
    // The part of an attachment result (its message loaded), null when none.
    Readers::TOutlookExpressBodyPart* FindResultPart(
        std::unique_ptr<Readers::TOutlookExpressSMMessage>& message);
};

// The data the index keeps with a result's document; false when it is gone.
bool ReadResultData(TEmailViewItem& item, std::string& data);

// The commander for a result's location ("thunderbird:", "eudora:", "outlook:", the Outlook
// Express prefix); the plain one otherwise.
std::unique_ptr<TEmailViewItemCommander> CreateEmailCommander(TEmailViewItem& item);

}  // namespace search::email
