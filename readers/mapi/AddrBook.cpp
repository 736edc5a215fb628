#include "mapi/AddrBook.h"

#include "mapi/MapiSession.h"
#include "vcl/StringCompare.h"

namespace MailReaders {
namespace {

// The address-book provider id of the Exchange directory.
const TEntryIdBytes kExchangeAddressBookProvider = {0xDC, 0xA7, 0x40, 0xC8, 0xC0, 0x42, 0x10, 0x1A,
                                                    0xB4, 0xB9, 0x08, 0x00, 0x2B, 0x2F, 0xE1, 0x82};

const std::vector<std::uint32_t> kContactProperties = {PR_ENTRYID,
                                                       PR_DISPLAY_NAME,
                                                       PR_EMAIL_ADDRESS,
                                                       PR_BUSINESS_TELEPHONE_NUMBER,
                                                       PR_MOBILE_TELEPHONE_NUMBER,
                                                       PR_HOME_TELEPHONE_NUMBER,
                                                       PR_EMS_AB_PROXY_ADDRESSES,
                                                       PR_NORMALIZED_SUBJECT,
                                                       PR_BODY,
                                                       PR_BUSINESS_FAX_NUMBER,
                                                       PR_BUSINESS_HOME_PAGE,
                                                       PR_COMPANY_NAME,
                                                       PR_COUNTRY,
                                                       PR_LOCALITY,
                                                       PR_OFFICE_LOCATION,
                                                       PR_POSTAL_CODE,
                                                       PR_STATE_OR_PROVINCE,
                                                       PR_STREET_ADDRESS,
                                                       PR_TITLE,
                                                       PR_ADDRTYPE};

// Names of a contact item's e-mail 1 to 3 and web page, in that order.
constexpr std::uint32_t kContactNamedIds[4] = {0x8084, 0x8094, 0x80A4, 0x802B};

class TContactClass : public TZemMapiMessageClass {
public:
    std::vector<std::uint32_t> GetRequiredProperties() const override {
        std::vector<std::uint32_t> tags = TZemMapiMessage::Class().GetRequiredProperties();
        tags.insert(tags.end(), {PR_HOME_TELEPHONE_NUMBER,
                                 PR_MOBILE_TELEPHONE_NUMBER,
                                 PR_BUSINESS_TELEPHONE_NUMBER,
                                 PR_BUSINESS_FAX_NUMBER,
                                 PR_BUSINESS_HOME_PAGE,
                                 PR_COMPANY_NAME,
                                 PR_COUNTRY,
                                 PR_LOCALITY,
                                 PR_POSTAL_CODE,
                                 PR_STATE_OR_PROVINCE,
                                 PR_STREET_ADDRESS,
                                 PR_TITLE,
                                 PR_HOME_FAX_NUMBER,
                                 PR_HOME_ADDRESS_COUNTRY,
                                 PR_HOME_ADDRESS_STATE_OR_PROVINCE,
                                 PR_HOME_ADDRESS_POSTAL_CODE,
                                 PR_HOME_ADDRESS_CITY,
                                 PR_HOME_ADDRESS_STREET,
                                 kContactHomeDisplayAddressTag,
                                 kContactWorkDisplayAddressTag,
                                 PR_OFFICE_LOCATION});
        return tags;
    }
    bool AcceptsMessage(const std::string& messageClass) const override {
        constexpr std::string_view kPrefix = "IPM.Contact";
        return messageClass.size() >= kPrefix.size() &&
               vcl::SameText(std::string_view(messageClass).substr(0, kPrefix.size()), kPrefix);
    }
    std::unique_ptr<TZemMapiMessage> NewInstance() const override {
        return std::make_unique<TZemMapiMessageContact>();
    }
};

}  // namespace

HRESULT FindGlobalAddressList(IMapiAddrBook* addrBook, TEntryIdBytes& id) {
    id.clear();
    if (addrBook == nullptr) {
        return E_FAIL;
    }
    std::uint32_t objectType = 0;
    std::shared_ptr<IMapiObject> object;
    HRESULT result =
        addrBook->OpenEntry({}, TMapiInterface::Any, MAPI_DEFERRED_ERRORS, objectType, object);
    if (result < 0) {
        return result;
    }
    auto root = std::dynamic_pointer_cast<IMapiContainer>(object);
    if (objectType != MAPI_ABCONT || !root) {
        return S_OK;  // a root of another kind: no id
    }
    std::shared_ptr<IMapiTable> hierarchy;
    result = root->GetHierarchyTable(CONVENIENT_DEPTH | MAPI_DEFERRED_ERRORS, hierarchy);
    if (result < 0 || !hierarchy) {
        std::string error;
        std::string component;
        std::uint32_t lowLevel = 0;
        std::uint32_t context = 0;
        root->GetLastError(result, error, component, lowLevel, context);
        return result < 0 ? result : E_FAIL;
    }
    TMapiRestriction restriction;
    restriction.kind = TMapiRestriction::TKind::And;
    TMapiRestriction provider;
    provider.value = {PR_AB_PROVIDER_ID, kExchangeAddressBookProvider};
    TMapiRestriction containerId;
    containerId.value = {PR_EMS_AB_CONTAINERID, std::int32_t(0)};
    restriction.children = {provider, containerId};
    std::vector<TMapiRow> rows;
    result = HrQueryAllRows(hierarchy.get(), {PR_ENTRYID}, &restriction, nullptr, 0, rows);
    if (result < 0) {
        FreeProws(rows);
        return result;
    }
    if (rows.size() != 1) {
        FreeProws(rows);
        return S_FALSE;
    }
    if (!rows[0].empty() && rows[0][0].tag == PR_ENTRYID) {
        if (const auto* bytes = std::get_if<TEntryIdBytes>(&rows[0][0].value)) {
            id = *bytes;
        }
    }
    FreeProws(rows);
    return S_OK;
}

TZemAddrBook::~TZemAddrBook() = default;

IMapiAddrBook& TZemAddrBook::GetInterface() {
    if (!m_addrBook) {
        IMapiSessionObject* session = m_session != nullptr ? m_session->Object() : nullptr;
        if (session == nullptr) {
            throw EZemMapiErrorWithCode(MAPI_E_NOT_FOUND, nullptr);
        }
        std::shared_ptr<IMapiAddrBook> addrBook;
        CheckMapiResult(
            session->OpenAddressBook(m_session->UIParam, m_session->AllowLogonUI ? 0 : AB_NO_DIALOG,
                                     addrBook),
            session);
        if (!addrBook) {
            throw EZemMapiErrorWithCode(E_FAIL, session);
        }
        m_addrBook = std::move(addrBook);
    }
    return *m_addrBook;
}

TZemMapiContainer* TZemAddrBook::GetGlobalAddressList() {
    if (!m_globalAddressList) {
        try {
            IMapiAddrBook& addrBook = GetInterface();
            TEntryIdBytes id;
            if (FindGlobalAddressList(&addrBook, id) != S_OK || id.empty()) {
                return nullptr;
            }
            std::unique_ptr<TZemExtendedMapiBase> entry;
            if (m_session != nullptr) {
                entry = m_session->OpenEntry(TZemEntryID::CreateFromBinary(id), motABContainer);
            } else {
                std::uint32_t objectType = 0;
                std::shared_ptr<IMapiObject> object;
                if (addrBook.OpenEntry(id, TMapiInterface::ABContainer, MAPI_BEST_ACCESS,
                                       objectType, object) >= 0) {
                    if (auto container = std::dynamic_pointer_cast<IMapiContainer>(object)) {
                        entry = std::make_unique<TZemMapiContainer>(std::move(container));
                    }
                }
            }
            if (auto* container = dynamic_cast<TZemMapiContainer*>(entry.get())) {
                entry.release();
                m_globalAddressList.reset(container);
            }
        } catch (const EZemMapiError&) {
            return nullptr;
        }
    }
    return m_globalAddressList.get();
}

HRESULT TZemAddrBook::ShowDetails(std::uintptr_t window, const std::string& hexEntryID) {
    if (hexEntryID.empty()) {
        return S_FALSE;
    }
    std::uintptr_t handle = window;
    return GetInterface().Details(&handle, TZemEntryID::CreateFromHex(hexEntryID).Bytes(),
                                  DIALOG_MODAL);
}

TZemMapiContainer::TZemMapiContainer(std::shared_ptr<IMapiContainer> container)
    : m_container(std::move(container)),
      m_contacts(std::make_unique<TZemMapiContainerContacts>(*this)) {
    TMapiRow values;
    if (m_container->GetProps({PR_ENTRYID, PR_DISPLAY_NAME}, 0, values) >= 0) {
        const TZemPropValues props(std::move(values));
        if (const TEntryIdBytes* id = props.GetBinary(PR_ENTRYID)) {
            m_entryID.SetData(*id);
        }
        m_displayName = props.GetString(PR_DISPLAY_NAME);
    }
}

TZemMapiContainer::~TZemMapiContainer() = default;

IMapiContainer& TZemMapiContainer::GetInterface() {
    return *m_container;
}

TZemMapiContainerContacts::~TZemMapiContainerContacts() = default;

std::vector<std::unique_ptr<TZemMapiContact>> TZemMapiContainerContacts::ReadItems() {
    std::vector<std::unique_ptr<TZemMapiContact>> contacts;
    std::shared_ptr<IMapiTable> table;
    IMapiTable* contents = nullptr;
    try {
        IMapiContainer& container = m_container.GetInterface();
        const HRESULT result = container.GetContentsTable(0, table);
        contents = &CheckedTable(result, table, &container);
    } catch (const EZemMapiError&) {
        return contacts;
    }
    TZemRows rows(*contents, {PR_ENTRYID, PR_DISPLAY_NAME, PR_EMS_AB_PROXY_ADDRESSES});
    for (; !rows.Eof(); rows.Next()) {
        const TZemPropValues& row = rows.GetRow();
        // An entry that cannot be opened is left out; the others are still listed.
        try {
            contacts.push_back(
                TZemMapiContact::CreateFromRow(m_container, row, row.GetEntryID(PR_ENTRYID)));
        } catch (const EZemMapiError&) {
        }
    }
    return contacts;
}

std::unique_ptr<TZemMapiContact> TZemMapiContact::CreateFromRow(TZemMapiContainer& container,
                                                                const TZemPropValues& row,
                                                                const TZemEntryID& id) {
    IMapiContainer& open = container.GetInterface();
    std::uint32_t objectType = 0;
    std::shared_ptr<IMapiObject> object;
    CheckMapiResult(
        open.OpenEntry(id.Bytes(), TMapiInterface::Prop, MAPI_BEST_ACCESS, objectType, object),
        &open);
    auto prop = std::dynamic_pointer_cast<IMapiProp>(object);
    if (!prop) {
        throw EZemMapiErrorWithCode(platform::E_NOINTERFACE, &open);
    }
    std::unique_ptr<TZemMapiContact> contact(new TZemMapiContact());
    contact->Container = &container;
    contact->m_object = std::move(prop);
    contact->ReadProperties(&row);
    return contact;
}

std::unique_ptr<TZemMapiContact> TZemMapiContact::CreateFromInterface(
    std::shared_ptr<IMapiProp> object) {
    std::unique_ptr<TZemMapiContact> contact(new TZemMapiContact());
    contact->m_object = std::move(object);
    contact->ReadProperties(nullptr);
    return contact;
}

void TZemMapiContact::ReadProperties(const TZemPropValues* fallback) {
    const TZemPropValues values = TZemPropValues::Create(*m_object, kContactProperties);
    if (const TEntryIdBytes* id = values.GetBinary(PR_ENTRYID)) {
        EntryID.SetData(*id);
    }
    DisplayName = values.GetString(PR_DISPLAY_NAME);
    EmailAddress = values.GetString(PR_EMAIL_ADDRESS);
    BusinessPhone = values.GetString(PR_BUSINESS_TELEPHONE_NUMBER);
    MobilePhone = values.GetString(PR_MOBILE_TELEPHONE_NUMBER);
    HomePhone = values.GetString(PR_HOME_TELEPHONE_NUMBER);
    NormalizedSubject = values.GetString(PR_NORMALIZED_SUBJECT);
    Notes = values.GetString(PR_BODY);
    BusinessFax = values.GetString(PR_BUSINESS_FAX_NUMBER);
    BusinessHomePage = values.GetString(PR_BUSINESS_HOME_PAGE);
    Company = values.GetString(PR_COMPANY_NAME);
    Country = values.GetString(PR_COUNTRY);
    City = values.GetString(PR_LOCALITY);
    OfficeLocation = values.GetString(PR_OFFICE_LOCATION);
    PostalCode = values.GetString(PR_POSTAL_CODE);
    StateOrProvince = values.GetString(PR_STATE_OR_PROVINCE);
    StreetAddress = values.GetString(PR_STREET_ADDRESS);
    JobTitle = values.GetString(PR_TITLE);
    AddressType = values.GetString(PR_ADDRTYPE);
    if (AddressType == "SMTP") {
        SMTPAddress = EmailAddress;
    } else if (values.HasValue(PR_EMS_AB_PROXY_ADDRESSES)) {
        SMTPAddress = GetPrimarySMTPAddress(
            {PR_EMS_AB_PROXY_ADDRESSES, values.GetValue(PR_EMS_AB_PROXY_ADDRESSES)});
    }
    if (SMTPAddress.empty() && fallback != nullptr &&
        fallback->HasValue(PR_EMS_AB_PROXY_ADDRESSES)) {
        SMTPAddress = GetPrimarySMTPAddress(
            {PR_EMS_AB_PROXY_ADDRESSES, fallback->GetValue(PR_EMS_AB_PROXY_ADDRESSES)});
        if (fallback->HasValue(PR_DISPLAY_NAME)) {
            DisplayName = fallback->GetString(PR_DISPLAY_NAME);
        }
    }
}

const TZemMapiMessageClass& TZemMapiMessageContact::Class() {
    static const TContactClass kClass;
    return kClass;
}

void TZemMapiMessageContact::CreateFromProps(const TZemPropValues& values) {
    TZemMapiMessage::CreateFromProps(values);
    HomePhone = values.GetString(PR_HOME_TELEPHONE_NUMBER);
    MobilePhone = values.GetString(PR_MOBILE_TELEPHONE_NUMBER);
    WorkDisplayAddress = values.GetString(kContactWorkDisplayAddressTag);
    BusinessPhone = values.GetString(PR_BUSINESS_TELEPHONE_NUMBER);
    BusinessFax = values.GetString(PR_BUSINESS_FAX_NUMBER);
    BusinessHomePage = values.GetString(PR_BUSINESS_HOME_PAGE);
    Company = values.GetString(PR_COMPANY_NAME);
    BusinessCountry = values.GetString(PR_COUNTRY);
    BusinessCity = values.GetString(PR_LOCALITY);
    OfficeLocation = values.GetString(PR_OFFICE_LOCATION);
    BusinessPostalCode = values.GetString(PR_POSTAL_CODE);
    BusinessState = values.GetString(PR_STATE_OR_PROVINCE);
    BusinessStreet = values.GetString(PR_STREET_ADDRESS);
    JobTitle = values.GetString(PR_TITLE);
    HomeDisplayAddress = values.GetString(kContactHomeDisplayAddressTag);
    HomeFax = values.GetString(PR_HOME_FAX_NUMBER);
    HomeCountry = values.GetString(PR_HOME_ADDRESS_COUNTRY);
    HomeState = values.GetString(PR_HOME_ADDRESS_STATE_OR_PROVINCE);
    HomePostalCode = values.GetString(PR_HOME_ADDRESS_POSTAL_CODE);
    HomeCity = values.GetString(PR_HOME_ADDRESS_CITY);
    HomeStreet = values.GetString(PR_HOME_ADDRESS_STREET);
    ReadNamedProperties();
}

void TZemMapiMessageContact::ReadNamedProperties() {
    try {
        std::vector<TMapiPropName> names;
        for (std::uint32_t id : kContactNamedIds) {
            TMapiPropName name;
            name.set = PSETID_Address;
            name.isId = true;
            name.id = id;
            names.push_back(name);
        }
        std::shared_ptr<IMapiMessage> message = GetInterface();
        std::vector<std::uint32_t> tags;
        // Looked up only: a name without a mapping is not created in the user's store.
        if (message->GetIDsFromNames(names, 0, tags) < 0 || tags.size() != names.size()) {
            return;
        }
        for (auto& tag : tags) {
            tag = (tag & 0xFFFF0000u) | PT_STRING8;
        }
        TMapiRow values;
        if (message->GetProps(tags, 0, values) < 0) {
            return;
        }
        std::string* fields[4] = {&Email1, &Email2, &Email3, &WebPage};
        for (std::size_t i = 0; i < values.size() && i < 4; ++i) {
            const auto* text = std::get_if<std::string>(&values[i].value);
            if (PROP_TYPE(values[i].tag) != PT_ERROR && PROP_ID(values[i].tag) != 0 &&
                text != nullptr) {
                *fields[i] = *text;
            }
        }
    } catch (const EZemMapiError&) {
    }
}

}  // namespace MailReaders
