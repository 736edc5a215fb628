// Contacts through the messaging interface: the session's address book with its global address
// list (the Exchange container whose container id is 0), the entries of a container, an entry
// as a contact (also the session's identity), and the contact items of a contacts folder with
// their named properties (looked up, never created).
// Threading: the thread of the session.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "mapi/MapiMessage.h"

namespace MailReaders {

constexpr std::uint32_t PR_EMAIL_ADDRESS = 0x3003001E;
constexpr std::uint32_t PR_ADDRTYPE = 0x3002001E;
constexpr std::uint32_t PR_BUSINESS_TELEPHONE_NUMBER = 0x3A08001E;
constexpr std::uint32_t PR_MOBILE_TELEPHONE_NUMBER = 0x3A1C001E;
constexpr std::uint32_t PR_HOME_TELEPHONE_NUMBER = 0x3A09001E;
constexpr std::uint32_t PR_BUSINESS_FAX_NUMBER = 0x3A24001E;
constexpr std::uint32_t PR_BUSINESS_HOME_PAGE = 0x3A51001E;
constexpr std::uint32_t PR_COMPANY_NAME = 0x3A16001E;
constexpr std::uint32_t PR_COUNTRY = 0x3A26001E;
constexpr std::uint32_t PR_LOCALITY = 0x3A27001E;
constexpr std::uint32_t PR_OFFICE_LOCATION = 0x3A19001E;
constexpr std::uint32_t PR_POSTAL_CODE = 0x3A2A001E;
constexpr std::uint32_t PR_STATE_OR_PROVINCE = 0x3A28001E;
constexpr std::uint32_t PR_STREET_ADDRESS = 0x3A29001E;
constexpr std::uint32_t PR_TITLE = 0x3A17001E;
constexpr std::uint32_t PR_HOME_FAX_NUMBER = 0x3A25001E;
constexpr std::uint32_t PR_HOME_ADDRESS_COUNTRY = 0x3A5A001E;
constexpr std::uint32_t PR_HOME_ADDRESS_STATE_OR_PROVINCE = 0x3A5C001E;
constexpr std::uint32_t PR_HOME_ADDRESS_POSTAL_CODE = 0x3A5B001E;
constexpr std::uint32_t PR_HOME_ADDRESS_CITY = 0x3A59001E;
constexpr std::uint32_t PR_HOME_ADDRESS_STREET = 0x3A5D001E;
constexpr std::uint32_t PR_AB_PROVIDER_ID = 0x36150102;
constexpr std::uint32_t PR_EMS_AB_CONTAINERID = 0xFFFD0003;
// Display addresses of a contact item, asked for by these fixed tags.
constexpr std::uint32_t kContactHomeDisplayAddressTag = 0x8095001E;
constexpr std::uint32_t kContactWorkDisplayAddressTag = 0x80A7001E;
constexpr std::uint32_t CONVENIENT_DEPTH = 0x1;
constexpr std::uint32_t MAPI_DEFERRED_ERRORS = 0x8;
constexpr std::uint32_t DIALOG_MODAL = 0x1;
// The property set of a contact item's e-mail and web-page names.
constexpr platform::GUID PSETID_Address = {
    0x00062004, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

class TZemMapiSession;
class TZemMapiContainer;
class TZemMapiContact;

// The one container of the Exchange address book whose container id is 0: S_OK with its
// entry id, S_FALSE when there is not exactly one, or the failure.
HRESULT FindGlobalAddressList(IMapiAddrBook* addrBook, TEntryIdBytes& id);

class TZemAddrBook : public TZemExtendedMapiBase {
public:
    explicit TZemAddrBook(TZemMapiSession& session) : m_session(&session) {}
    explicit TZemAddrBook(std::shared_ptr<IMapiAddrBook> addrBook)
        : m_addrBook(std::move(addrBook)) {}
    ~TZemAddrBook() override;
    IMapiAddrBook& GetInterface();
    TZemMapiContainer* GetGlobalAddressList();
    bool HasGlobalAddressList() { return GetGlobalAddressList() != nullptr; }
    // S_FALSE for an empty text, else the details dialog's result.
    HRESULT ShowDetails(std::uintptr_t window, const std::string& hexEntryID);

private:
    TZemMapiSession* m_session = nullptr;
    std::shared_ptr<IMapiAddrBook> m_addrBook;
    std::unique_ptr<TZemMapiContainer> m_globalAddressList;
};

class TZemMapiContainerContacts : public TZemExtendedMapiBase,
                                  private TZemLoadedList<TZemMapiContact> {
public:
    explicit TZemMapiContainerContacts(TZemMapiContainer& container) : m_container(container) {}
    ~TZemMapiContainerContacts() override;
    std::int32_t GetCount() { return Count(); }
    TZemMapiContact* GetContact(std::int32_t index) { return At(index); }

private:
    // Empty when the contents table cannot be read.
    std::vector<std::unique_ptr<TZemMapiContact>> ReadItems() override;
    TZemMapiContainer& m_container;
};

class TZemMapiContainer : public TZemExtendedMapiBase {
public:
    // An open container: PR_ENTRYID and PR_DISPLAY_NAME read with one GetProps.
    explicit TZemMapiContainer(std::shared_ptr<IMapiContainer> container);
    ~TZemMapiContainer() override;
    IMapiContainer& GetInterface();
    const TZemEntryID& GetEntryID() const { return m_entryID; }
    const std::string& GetDisplayName() const { return m_displayName; }
    TZemMapiContainerContacts& GetContacts() { return *m_contacts; }

private:
    std::shared_ptr<IMapiContainer> m_container;
    TZemEntryID m_entryID;
    std::unique_ptr<TZemMapiContainerContacts> m_contacts;
    std::string m_displayName;
};

class TZemMapiContact : public TZemExtendedMapiBase {
public:
    // The entry of a container row, opened through the container; the row's values are the
    // fall-back for the SMTP address and the display name.
    static std::unique_ptr<TZemMapiContact> CreateFromRow(TZemMapiContainer& container,
                                                          const TZemPropValues& row,
                                                          const TZemEntryID& id);
    // A mail user or distribution list already open.
    static std::unique_ptr<TZemMapiContact> CreateFromInterface(std::shared_ptr<IMapiProp> object);

    TZemMapiContainer* Container = nullptr;
    std::string DisplayName;
    std::string NormalizedSubject;
    std::string EmailAddress;
    std::string AddressType;
    std::string BusinessPhone;
    std::string MobilePhone;
    std::string HomePhone;
    std::string SMTPAddress;
    TZemEntryID EntryID;
    std::string Notes;
    std::string BusinessFax;
    std::string BusinessHomePage;
    std::string Company;
    std::string Country;
    std::string City;
    std::string OfficeLocation;
    std::string PostalCode;
    std::string StateOrProvince;
    std::string StreetAddress;
    std::string JobTitle;
    IMapiProp* Object() const { return m_object.get(); }

private:
    void ReadProperties(const TZemPropValues* fallback);
    std::shared_ptr<IMapiProp> m_object;
};

class TZemMapiMessageContact : public TZemMapiMessage {
public:
    static const TZemMapiMessageClass& Class();
    void CreateFromProps(const TZemPropValues& values) override;
    // E-mail 1 to 3 and the web page, by their names; left empty when they cannot be read.
    void ReadNamedProperties();

    std::string HomePhone;
    std::string MobilePhone;
    std::string WorkDisplayAddress;
    std::string BusinessPhone;
    std::string BusinessFax;
    std::string BusinessHomePage;
    std::string Company;
    std::string BusinessCountry;
    std::string BusinessCity;
    std::string OfficeLocation;
    std::string BusinessPostalCode;
    std::string BusinessState;
    std::string BusinessStreet;
    std::string JobTitle;
    std::string HomeDisplayAddress;
    std::string HomeFax;
    std::string HomeCountry;
    std::string HomeState;
    std::string HomePostalCode;
    std::string HomeCity;
    std::string HomeStreet;
    std::string WebPage;
    std::string Email1;
    std::string Email2;
    std::string Email3;
};

}  // namespace MailReaders
