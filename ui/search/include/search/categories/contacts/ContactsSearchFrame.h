// The contacts category: the tab that searches the indexed contacts (topic 7) by name and
// company, its result items with the contact's addresses and phones, the orders by name and
// address, the action that finds the e-mails received from a contact, and its details.
// UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "search/CategoryViewItem.h"
#include "search/ItemTableBuilder.h"
#include "search/OptionsLink.h"
#include "search/PanelDetailsFrame.h"
#include "search/PreviewFrame.h"
#include "search/ResultSearchFrame.h"
#include "search/SearchControls.h"

namespace search::contacts {

inline constexpr std::int32_t kContactsTopic = 7;
// The application icon of the category and its items.
inline constexpr std::int32_t kContactsIcon = 7;
inline constexpr std::int32_t kContactsOptionsPage = 2;
enum : std::int32_t { kArrangeByName = 15, kArrangeByEmail = 16 };
// Values of the index field ContactType.
enum TContactType : std::int32_t { ctMsn = 0, ctWab = 1, ctOutlook = 2, ctThunderbird = 3 };
// Actions of a contact besides open (1) and copy (3).
enum : std::int32_t { kActionNewMessage = 2001, kActionFindReceivedEmails = 2002 };

// An address from its parts: the street, "city, state   postal code", the country, each on a
// line of its own (CR LF), empty lines left out.
std::string FormatAddress(const std::string& street, const std::string& city,
                          const std::string& state, const std::string& postalCode,
                          const std::string& country);
// The label of where a contact comes from: empty for the messenger.
std::string ContactSourceLabel(std::int32_t type);

class TContactPreviewFrm;
class TContactDetailsFrm;

class TContactsViewItem
    : public TCategoryViewItem<TContactPreviewFrm, TContactDetailsFrm, kContactsIcon> {
public:
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::unique_ptr<TViewItemCommander> CreateCommander() override;
    void GetTitle(std::string& text) override { text = Contact(); }
    void GetDetails1(std::string& text) override { text = Email(); }
    void GetDetails2(std::string& text) override { text = Folder(); }
    void LoadFields() override;
    void GetProperties(TItemPropertyList& list) override;
    void GetTableDefinition(std::string& text) override;
    void GetActions(TContextualCommanderOperationList& list) override;
    // Open, new message, find the e-mails received from the contact, copy the address.
    void ShowPopupMenu(gui::TPoint screenPoint) override;

    std::string Contact() const;
    std::string CompanyName() const;
    std::string JobTitle() const;
    std::string Email() const;
    std::string BusinessPhone() const;
    std::string HomePhone() const;
    std::string MobilePhone() const;
    std::string BusinessFax() const;
    std::string SigninName() const;
    std::string Folder() const;
    std::int32_t ContactType() const;
    std::string StoreID() const;
    // The location without the type's prefix ("msn", "wab", "outlookcontact"; none for
    // Thunderbird).
    std::string UniqueID() const;
    // The display form, else the address made of its parts.
    std::string HomeAddress() const;
    std::string BusinessAddress() const;

private:
    // Field id -> its text, for the text fields read.
    std::string Text(std::int32_t fieldID) const;
    std::vector<std::pair<std::int32_t, std::string>> m_texts;
    std::int32_t m_type = -1;
};

// Open only for the address-book and Outlook contacts (neither is reachable here, so the open
// action is never offered); new message, find received e-mails and copy need an address.
class TContactViewItemCommander : public TViewItemCommander {
public:
    explicit TContactViewItemCommander(TViewItem& item) : TViewItemCommander(item) {}
    bool CanExecute(std::int32_t actionId, const TActionArgs& args) override;
    void Execute(std::int32_t actionId, TActionResult& result, const TActionArgs& args) override;
    TContactsViewItem& ContactItem() { return static_cast<TContactsViewItem&>(Item()); }
    // The e-mails tab searched for the messages whose sender is the contact's address.
    void FindReceivedEmails();
};

// The contact's page: name, company, title and address on the left, home or business address
// (home first when there is one), phones and fax on the right. Shown at once, without the
// preview thread.
std::string ContactPreviewPage(const TContactsViewItem& contact);

class TContactPreviewFrm : public TPreviewBrowserFrm {
public:
    using TPreviewBrowserFrm::TPreviewBrowserFrm;
    TPreviewStatus StartPreview(const std::shared_ptr<TViewItem>& item) override;
    bool ShowsKeywordToolbar() override { return false; }
};

// The address (else the name) on the left; the folder on the right.
class TContactDetailsFrm : public TPanelDetailsFrm {
public:
    TContactDetailsFrm();
    void ShowItem(TViewItem& item) override;
    TDetailEdit& EmailEdt() { return Left(0).edit; }
    TDetailEdit& FolderEdt() { return Right(0).edit; }
};

using TContactsTableBuilder = TItemTableBuilder<TContactsViewItem>;

class TContactsSearchFrm : public TBaseResultSearchFrm {
public:
    TContactsSearchFrm(vcl::TObject* owner, TSearchEnvironment& environment);

    const TSearchFrameClass& FrameClass() const override;
    void InitializeFrame() override;
    void Activate(TSearchFrm* previousFrame) override;
    bool RefreshResults() override;
    void BuildIndexQuery(std::string& query) override;
    void GetLayoutTableDefinition(std::string& text) override;
    toolkit::TZemCustomViewTableBuilderClass GetTableBuilderClass() override;
    const void* GetTableBuilderIdentity() const override;
    bool GetDefaultGrouped() override { return false; }
    std::int32_t SetArrangeBy(std::int32_t code) override;
    void LoadItemFields(TViewItem& item) override;
    void GetDefaultSortField(std::string& name) override { name = "Contact"; }
    void GetMatchCountFormat(std::string& format) override { format = "%.0n matching contact"; }
    void GetMatchCountFormat2(std::string& format) override { format = "%.0n matching contacts"; }
    void GetAllItemsCaption(std::string& text) override { text = "All contacts"; }
    void GetItemsCaption(std::string& text) override { text = "Contacts"; }
    void GetIndexingDisabledText(std::string& text) override {
        text = "Contacts indexing is switched off.";
    }
    void GetChangeSettingsText(std::string& text) override {
        text = "Click here to change the contacts indexing settings.";
    }
    void AddArrangeByItems() override;
    std::string ArrangeByWord(std::int32_t code) override;
    bool IsIndexingDisabled() override;
    void ShowCategoryOptions() override { ShowOptionsPage(kContactsOptionsPage); }
    void GetSelectionStatusText(std::string& text) override;
    void ArrangeGroupBoxes() override;
    void LoadSearchButton() override;
    void OptionsLinkClick() { m_optionsLink.Click(); }

    TSearchListFrm& ContactNameSearchListFrm() { return m_contactNameSearchListFrm; }
    TSearchListFrm& CompanySearchListFrm() { return m_companySearchListFrm; }

private:
    TSearchListFrm m_contactNameSearchListFrm{"ContactNameSearchListFrm"};
    TSearchListFrm m_companySearchListFrm{"CompanySearchListFrm"};
    TCriteriaOptionsLink m_optionsLink{*this, App::UserKeys::ContactsMoreOptionsAvailable};
};

const TCategoryFrameClass& ContactsSearchFrameClass();

// Registers the contact result item for topic 7 (once, at start-up).
void RegisterContactsViewItem();

}  // namespace search::contacts
