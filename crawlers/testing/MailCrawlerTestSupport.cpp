/*
 * Puts a mail index and a private HOME on top of the base crawler fixture, so that code looking
 * for mail profiles under HOME finds the scratch folder. SetUp runs the base set-up first because
 * it needs m_root, and TearDown restores HOME before the base cleans up. The helpers then write a
 * profile below that HOME or add mail documents straight to m_index.
 */
#include "crawlerstest/MailCrawlerTestSupport.h"

#include <stdlib.h>

#include <filesystem>

#include "crawlers/CustomFieldsListWrapper.h"
#include "crawlers/KeywordExtractors.h"
#include "crawlers/mail/CleanupOperations.h"
#include "crawlers/mail/MailFields.h"
#include "index/FieldSchema.h"
#include "platform/Utf16.h"

namespace Crawlers::testing {

using namespace IndexEngine;

void MailCrawlerTest::SetUp() {
    CrawlerTest::SetUp();
    RegisterCleanupOperations();
    // Any index already held is destroyed first. With the assignment alone, the new index would be
    // constructed while the old one was still alive.
    m_index.reset();
    m_index = std::make_unique<TDesktopIndex>(m_root + "mailindex/", CreateFieldSchema(), 0);
    TDesktopIndex* index = m_index.get();
    // The lambda holds a bare pointer, so it must be set again whenever m_index is replaced.
    SetCrawlerIndex([index]() -> TDesktopIndex& { return *index; });
    const char* home = std::getenv("HOME");
    // An unset HOME is told apart from an empty one, so that TearDown can unset it again. The
    // value is copied because setenv may invalidate the pointer from getenv.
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
    // With IsRelative=1 the Path is taken from the folder of profiles.ini, which is why the
    // profile folder is made at .thunderbird/test.default/.
    WriteFile(m_home + ".thunderbird/profiles.ini",
              "[General]\nStartWithLastProfile=1\n\n[Profile0]\nName=default\nIsRelative=1\n"
              "Path=test.default\nDefault=1\n");
    const std::string profile = m_home + ".thunderbird/test.default/";
    std::filesystem::create_directories(profile);
    return profile;
}

std::int32_t MailCrawlerTest::AddMail(const std::string& uri, const std::string& location,
                                      std::int32_t emailType, const std::string& identity,
                                      double emailDate, const std::string& words) {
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
    // Zero means no date field at all. The 45000 passed to the index below stays the same whatever
    // emailDate is.
    if (emailDate != 0) {
        fields.AddField(MailFields::kEmailDate, TDateValue{emailDate});
    }
    if (!words.empty()) {
        return m_index->AddDocumentFromStrings(
            platform::Utf8ToUtf16(uri), nullptr, 45000, 0, &fields,
            ExtractKeywords(words, kMiniKeywordExtractor, nullptr), nullptr);
    }
    return m_index->AddDocument(platform::Utf8ToUtf16(uri), nullptr, 45000, 0, &fields, nullptr,
                                nullptr);
}

bool MailCrawlerTest::Exists(std::int32_t id) {
    std::u16string uri;
    std::string data;
    double date = 0;
    // Only the return value matters; the output arguments are required by the call and dropped.
    return m_index->GetDocument(id, true, nullptr, data, false, date, uri);
}

}  // namespace Crawlers::testing
