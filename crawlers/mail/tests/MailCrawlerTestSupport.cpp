#include "MailCrawlerTestSupport.h"

#include <stdlib.h>

#include <filesystem>

#include "crawlers/CustomFieldsListWrapper.h"
#include "crawlers/KeywordExtractors.h"
#include "crawlers/mail/CleanupOperations.h"
#include "crawlers/mail/MailFields.h"
#include "platform/Utf16.h"

namespace Crawlers::testing {

using namespace IndexEngine;

namespace {

constexpr std::uint32_t kWords = 0xC0001;

// The file fields with the mail and contact fields after them (kinds and flags as the
// program's schema has them).
std::unique_ptr<TDesktopIndexCustomFieldsDefinitionsList> MailFieldsSchema() {
    struct MailRow {
        std::int32_t id;
        const char* name;
        std::uint8_t kind;
        std::uint32_t flags;
        bool fast;
    };
    static const MailRow mailRows[] = {
        {6000, "EmailType", kIntegerKind, 0x1, false},
        {6001, "EmailFrom", kTextKind, kWords, true},
        {6002, "EmailTo", kTextKind, kWords, true},
        {6003, "EmailSubject", kTextKind, kWords, true},
        {6004, "EmailDateSent", kDateKind, 0x1, false},
        {6005, "EmailImportance", kIntegerKind, 0x1, true},
        {6007, "EmailIsAttachment", kIntegerKind, 0x1, false},
        {6008, "EmailAttachExt", kTextKind, 0x1, false},
        {6009, "EmailIsMessage", kIntegerKind, 0x1, true},
        {6010, "EmailDateReceived", kDateKind, 0x1, true},
        {6011, "EmailStoreID", kTextKind, 0x1, false},
        {6012, "EmailOffline", kIntegerKind, 0x1, false},
        {6013, "EmailHasAttachments", kIntegerKind, 0x1, false},
        {6014, "EmailFlag", kIntegerKind, 0x1, false},
        {6015, "EmailDate", kDateKind, 0x1, false},
        {6016, "EmailOEIdentity", kTextKind, 0x20001, false},
        {7000, "ContactType", kIntegerKind, 0x1, false},
        {7001, "ContactName", kTextKind, kWords, true},
        {7002, "ContactFullName", kTextKind, kWords, false},
        {7003, "ContactEmail", kTextKind, kWords, true},
        {7004, "ContactHomePhone", kTextKind, kWords, false},
        {7005, "ContactWorkPhone", kTextKind, kWords, false},
        {7006, "ContactCellPhone", kTextKind, kWords, false},
        {7007, "ContactSigninName", kTextKind, kWords, false},
        {7008, "ContactWorkFax", kTextKind, kWords, false},
        {7009, "ContactWorkWebPage", kTextKind, kWords, false},
        {7010, "ContactCompanyName", kTextKind, kWords, false},
        {7011, "ContactWorkCountry", kTextKind, kWords, false},
        {7012, "ContactWorkCity", kTextKind, kWords, false},
        {7013, "ContactOfficeLocation", kTextKind, kWords, false},
        {7014, "ContactWorkPostalCode", kTextKind, kWords, false},
        {7015, "ContactWorkState", kTextKind, kWords, false},
        {7016, "ContactWorkStreetAddress", kTextKind, kWords, false},
        {7017, "ContactJobTitle", kTextKind, kWords, false},
        {7018, "ContactHomeFax", kTextKind, kWords, false},
        {7019, "ContactHomeWebPage", kTextKind, kWords, false},
        {7020, "ContactHomeCountry", kTextKind, kWords, false},
        {7021, "ContactHomeState", kTextKind, kWords, false},
        {7022, "ContactHomePostalCode", kTextKind, kWords, false},
        {7023, "ContactHomeCity", kTextKind, kWords, false},
        {7024, "ContactHomeStreetAddress", kTextKind, kWords, false},
        {7025, "ContactEmail2", kTextKind, kWords, false},
        {7026, "ContactEmail3", kTextKind, kWords, false},
        {7027, "ContactStoreID", kTextKind, 0x1, false},
        {7028, "ContactWorkDisplayAddress", kTextKind, 0x1, false},
        {7029, "ContactHomeDisplayAddress", kTextKind, 0x1, false},
    };
    std::unique_ptr<TDesktopIndexCustomFieldsDefinitionsList> defs = FileFieldsSchema();
    for (const MailRow& row : mailRows) {
        defs->AddDefinition(row.id, row.name, row.kind, row.flags, true, true, row.fast);
    }
    return defs;
}

}  // namespace

void MailCrawlerTest::SetUp() {
    CrawlerTest::SetUp();
    RegisterCleanupOperations();
    m_index.reset();
    m_index = std::make_unique<TDesktopIndex>(m_root + "mailindex/", MailFieldsSchema(), 0);
    TDesktopIndex* index = m_index.get();
    SetCrawlerIndex([index]() -> TDesktopIndex& { return *index; });
    const char* home = std::getenv("HOME");
    m_hadHome = home != nullptr;
    m_oldHome = home != nullptr ? home : "";
    m_home = m_root + "home/";
    std::filesystem::create_directories(m_home);
    ::setenv("HOME", m_home.c_str(), 1);
}

void MailCrawlerTest::TearDown() {
    if (m_hadHome) {
        ::setenv("HOME", m_oldHome.c_str(), 1);
    } else {
        ::unsetenv("HOME");
    }
    CrawlerTest::TearDown();
}

std::string MailCrawlerTest::MakeThunderbirdProfile() {
    WriteFile(m_home + ".thunderbird/profiles.ini",
              "[General]\nStartWithLastProfile=1\n\n[Profile0]\nName=default\nIsRelative=1\n"
              "Path=test.default\nDefault=1\n");
    const std::string profile = m_home + ".thunderbird/test.default/";
    std::filesystem::create_directories(profile);
    return profile;
}

std::int32_t MailCrawlerTest::AddMail(const std::string& uri, const std::string& location,
                                      std::int32_t emailType, const std::string& identity,
                                      double emailDate) {
    TDesktopIndexCustomFieldsListWrapper fields(m_index->Definitions(), {Fields::kDisplayFolder});
    fields.AddField(Fields::kTopic, std::int64_t{6});
    fields.AddField(MailFields::kEmailType, std::int64_t{emailType});
    fields.AddField(Fields::kDocLocation, platform::Utf8ToUtf16(location),
                    kMailDocLocationKeywordExtractor);
    fields.AddField(MailFields::kEmailIsAttachment,
                    std::int64_t{uri.find('|') != std::string::npos ? 1 : 0});
    if (!identity.empty()) {
        fields.AddField(MailFields::kEmailOEIdentity, platform::Utf8ToUtf16(identity),
                        kOEIdentityKeywordExtractor);
    }
    if (emailDate != 0) {
        fields.AddField(MailFields::kEmailDate, TDateValue{emailDate});
    }
    return m_index->AddDocument(platform::Utf8ToUtf16(uri), nullptr, 45000, 0, &fields, nullptr,
                                nullptr);
}

bool MailCrawlerTest::Exists(std::int32_t id) {
    std::u16string uri;
    std::string data;
    double date = 0;
    return m_index->GetDocument(id, true, nullptr, data, false, date, uri);
}

}  // namespace Crawlers::testing
