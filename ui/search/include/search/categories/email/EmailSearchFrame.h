// The e-mail category: the tab that searches the indexed messages and attachments (topic 6) by
// sender, recipients, subject, importance, date received and whether attachments count, its
// result items with the message's headers, group and sort keys for the e-mail orders, and the
// details of a message. UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "search/ItemTableBuilder.h"
#include "search/OptionsLink.h"
#include "search/PanelDetailsFrame.h"
#include "search/PreviewFrame.h"
#include "search/ResultSearchFrame.h"
#include "search/SearchControls.h"
#include "search/categories/email/OutlookFoldersComboBox.h"

namespace search::email {

inline constexpr std::int32_t kEmailsTopic = 6;
inline constexpr std::int32_t kEmailsOptionsPage = 2;
// Arrange-by codes of the tab.
enum : std::int32_t {
    kArrangeByFolder = 0,
    kArrangeByDate = 2,
    kArrangeByFrom = 3,
    kArrangeByTo = 4,
    kArrangeBySubject = 5,
    kArrangeByType = 6,
    kArrangeByImportance = 8
};
// Values of the index field EmailType.
enum : std::int32_t {
    kOutlookMail = 0,
    kOutlookExpressMail = 1,
    kThunderbirdMail = 3,
    kEudoraMail = 4
};

// The subject without its leading "RE:" and "FW:" (exact case), trimmed.
std::string CleanSubject(std::string subject);
// "Low", "Normal", "High" for 0, 1, 2; empty for another value.
std::string ImportanceName(std::int32_t importance);
// The mail client that holds a result, from the start of its location; -1 for none.
std::int32_t MailClientOfLocation(const std::string& location);

class TEmailViewItem : public TViewItem {
public:
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::unique_ptr<TViewItemCommander> CreateCommander() override;
    void GetTitle(std::string& text) override { text = Subject(); }
    void GetDetails1(std::string& text) override { text = Folder(); }
    void GetDetails2(std::string& text) override;
    void LoadFields() override;
    void GetProperties(TItemPropertyList& list) override;
    bool GetIcon(gui::TIcon& icon, std::int32_t width, std::int32_t height) override;
    const TDetailsFrameClass* GetDetailsFrameClass() override;
    const TPreviewFrameClass* GetPreviewFrameClass() override;
    // The extractor of the result's mail client; none for an unknown client.
    std::unique_ptr<TViewItemContentExtractor> CreateContentExtractor() override;
    void GetTableDefinition(std::string& text) override;
    void GetActions(TContextualCommanderOperationList& list) override;
    // Open, reply, forward, print and delete; what the commander cannot do is shown disabled.
    void ShowPopupMenu(gui::TPoint screenPoint) override;
    // Ctrl+F forwards and Ctrl+R replies, when the commander can.
    void HandleKeyDown(TKeyMessage& msg, bool& handled) override;
    // The result saved to a temporary file (action 1007) and dragged as that file.
    bool StartDrag() override;
    void Refresh() override;

    std::string Subject() const;
    // "From: <sender>", or "To: <recipients>" for a message the user sent.
    std::string EmailProfile() const;
    std::string EmailFrom() const;
    std::string EmailTo() const;
    // The date received (else sent) in local time; empty when unknown.
    std::string DateReceived() const;
    std::string Folder() const;
    bool IsAttachment() const;
    std::string Importance() const;
    bool IsImportanceLowHigh() const;
    bool IsMessage() const;
    // Empty for a message; the attachment's extension, ".msg" for an attached message, else
    // "unknownattachmentextension".
    std::string AttachmentExtension() const;
    bool MailIsOffline() const;
    void SetMailIsOffline(bool offline) { m_offline = offline; }
    bool HasAttachments() const;
    bool Flag() const;
    std::int32_t ImportanceValue() const;
    // The names of a Thunderbird or Eudora message's attachments, as the crawler stored them
    // with the message; none for another client or an attachment that is not a message.
    std::vector<std::string> AttachmentNames();
    // UTC; 0 when unknown.
    double Date() const;

private:
    std::string m_subject;
    std::string m_from;
    std::string m_to;
    std::string m_folder;
    std::string m_attachExt;
    std::string m_identity;
    double m_date = 0;
    std::int32_t m_importance = 1;
    std::int32_t m_type = -1;
    bool m_sentFromProfile = false;
    bool m_isAttachment = false;
    bool m_isMessage = false;
    bool m_offline = false;
    bool m_hasAttachments = false;
    bool m_flag = false;
};

// The commander of a result whose mail client the program does not handle: it offers nothing.
// The commanders of the clients answer the inner "open" (1) that actions 1008 and 1009 use.
class TEmailViewItemCommander : public TViewItemCommander {
public:
    explicit TEmailViewItemCommander(TViewItem& item) : TViewItemCommander(item) {}
    bool CanExecute(std::int32_t actionId, const TActionArgs& args) override;
    void Execute(std::int32_t actionId, TActionResult& result, const TActionArgs& args) override;
    TEmailViewItem& EmailItem() { return static_cast<TEmailViewItem&>(Item()); }
};

// The message's page in the embedded browser, made by the item's content extractor on the
// preview thread.
class TEmailPreviewFrm : public TPreviewBrowserFrm {
public:
    using TPreviewBrowserFrm::TPreviewBrowserFrm;
    // An attachment's content block opens with its flag, whatever the client: skipped here.
    void PreviewReady(vcl::TStream& stream, TPreviewStatus status,
                      const std::string& mimeType) override;
};

// Moves the stream past an attachment content block's flag when one is there (its four bytes
// are 1 or 0, which no page begins with); true when it did.
bool SkipAttachmentFlag(vcl::TStream& stream);

// The rows' importance icon (low or high only) and attachment icon (a message with
// attachments); the flag cell stays empty.
class TEmailsTableBuilder : public TItemTableBuilder<TEmailViewItem> {
public:
    using TItemTableBuilder<TEmailViewItem>::TItemTableBuilder;
    void SetupContentObject(toolkit::TBuilderCallbackObject& callback) override;
};

class TEmailSearchFrm : public TBaseResultSearchFrm {
public:
    TEmailSearchFrm(vcl::TObject* owner, TSearchEnvironment& environment);

    const TSearchFrameClass& FrameClass() const override;
    void InitializeFrame() override;
    void Activate(TSearchFrm* previousFrame) override;
    // Stores the size of the folder picker's tree.
    void Deactivate() override;
    bool RefreshResults() override;
    void SetQueryText(const std::string& text) override;
    void BuildIndexQuery(std::string& query) override;
    void GetLayoutTableDefinition(std::string& text) override;
    toolkit::TZemCustomViewTableBuilderClass GetTableBuilderClass() override;
    const void* GetTableBuilderIdentity() const override;
    void ResetSearchControls() override;
    bool SearchControlsAreEmpty() override;
    std::int32_t SetArrangeBy(std::int32_t code) override;
    void LoadItemFields(TViewItem& item) override;
    void GetDefaultSortField(std::string& name) override { name = "Subject"; }
    void GetMatchCountFormat(std::string& format) override { format = "%.0n matching e-mail"; }
    void GetMatchCountFormat2(std::string& format) override { format = "%.0n matching e-mails"; }
    void GetAllItemsCaption(std::string& text) override { text = "All e-mails"; }
    void GetItemsCaption(std::string& text) override { text = "E-mails"; }
    void GetIndexingDisabledText(std::string& text) override {
        text = "E-mail indexing is switched off.";
    }
    void GetChangeSettingsText(std::string& text) override {
        text = "Click here to change the e-mail indexing settings.";
    }
    void AddArrangeByItems() override;
    std::string ArrangeByWord(std::int32_t code) override;
    // Disabled unless some mail client is both available and enabled for indexing.
    bool IsIndexingDisabled() override;
    void ShowCategoryOptions() override { ShowOptionsPage(kEmailsOptionsPage); }
    void LoadSearchHistory() override;
    void GetSelectionStatusText(std::string& text) override;
    void ArrangeGroupBoxes() override;
    void LoadSearchButton() override;
    void OptionsLinkClick() { m_optionsLink.Click(); }
    const std::string& OptionsLinkCaption() const { return m_optionsLink.Caption(); }

    TSearchListFrm& SubjectSearchListFrm() { return m_subjectSearchListFrm; }
    TSearchListFrm& FromSearchListFrm() { return m_fromSearchListFrm; }
    TSearchListFrm& ToSearchListFrm() { return m_toSearchListFrm; }
    TDateSearchFrm& DateSearchFrm() { return m_dateSearchFrm; }
    // 0 any, 1 low, 2 normal, 3 high.
    std::int32_t ImportanceIndex() const { return m_importanceIndex; }
    // The folder criterion: any folder, a mail client's root, or one of its folders.
    TZemOutlookFoldersComboBox& FolderPicker() { return *m_folderPicker; }
    void SetImportanceIndex(std::int32_t index);
    bool SearchInAttachments() const { return m_searchInAttachments; }
    // The attachment check box clicked: searched again and the choice stored.
    void SetSearchInAttachments(bool search);

private:
    // The criteria values of the folder picker's choice: the location its messages lie under,
    // the mail client of a client's root, and the identity of a folder of the 5.x client.
    std::string FolderCriterion();
    std::string MailClientCriterion();

    std::unique_ptr<TZemOutlookFoldersComboBox> m_folderPicker;
    TSearchListFrm m_subjectSearchListFrm{"SubjectSearchListFrm"};
    TSearchListFrm m_fromSearchListFrm{"FromSearchListFrm"};
    TSearchListFrm m_toSearchListFrm{"ToSearchListFrm"};
    TDateSearchFrm m_dateSearchFrm{"DateSearchFrm"};
    TCriteriaOptionsLink m_optionsLink{*this, App::UserKeys::EmailsMoreOptionsAvailable};
    std::int32_t m_importanceIndex = 0;
    bool m_searchInAttachments = true;
    bool m_initialized = false;
    std::int32_t m_dateTop = 184;
    std::int32_t m_dateHeight = 66;
};

class TEmailSearchFrameClass : public TCategoryFrameClass {
public:
    TEmailSearchFrameClass();
    // The topic, and only messages when the user searches no attachments.
    bool GetTopicClause(std::string& clause) const override;
};
const TEmailSearchFrameClass& EmailSearchFrameClass();

// Registers the e-mail result item for topic 6 (once, at start-up).
void RegisterEmailViewItem();

}  // namespace search::email
