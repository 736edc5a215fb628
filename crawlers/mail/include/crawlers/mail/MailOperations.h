// The two bases of the mail operations: the crawls that walk a mail source and queue its
// indexing work (TMailCrawlingOperation), and the operations that index one message or
// attachment of a source (TMailIndexingOperation); with the dated-mail interface through which
// message operations of different sources run newest mail first.
//
// A crawl serves mail or, with the other crawling type, contacts. The crawling type is
// published with a setter (default octMails, so a mail crawl's queue entry holds no extra
// property), and the crawl's topic follows from it whenever it is set: a contacts crawl read
// back from the queue file is a contacts crawl again, with the contacts topic.
// Threading: as TIndexingOperation (the queue thread; Cancel from any thread).
#pragma once

#include <cstdint>
#include <string>

#include "index/IndexingOperation.h"

namespace Crawlers {

enum TOutlookCrawlingType : std::uint8_t { octMails = 0, octContacts = 1 };

const vcl::TEnumInfo& OutlookCrawlingTypeInfo();

// otEMails for octMails, otContacts for octContacts; otEMails for a value out of range.
IndexEngine::TOperationTopic CrawlingTypeTopic(TOutlookCrawlingType type);

class TMailCrawlingOperation : public IndexEngine::TIndexingOperation {
public:
    // A mail crawl: Topics [otEMails], priority normal.
    TMailCrawlingOperation();
    TMailCrawlingOperation(TOutlookCrawlingType type,
                           IndexEngine::TIndexingOperationPriority priority);
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    void Assign(vcl::TPersistent* source) override;
    std::string GetStatusText() override;
    std::string GetDoneText() override;

    // Published property; setting it sets Topics to the type's topic as well. A value out of
    // range (a damaged queue file) is taken as octMails.
    TOutlookCrawlingType GetCrawlingType() const { return m_crawlingType; }
    void SetCrawlingType(TOutlookCrawlingType type);
    // The topic given to the clean-up operations that the crawl queues.
    IndexEngine::TOperationTopic GetOperationTopic() const {
        return CrawlingTypeTopic(m_crawlingType);
    }

private:
    TOutlookCrawlingType m_crawlingType = octMails;
};

class TMailIndexingOperation : public IndexEngine::TIndexingOperation {
public:
    // Topics [otEMails], priority normal.
    TMailIndexingOperation();
    explicit TMailIndexingOperation(IndexEngine::TIndexingOperationPriority priority);
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::string GetStatusText() override;
    std::string GetDoneText() override;
};

// A message operation that knows its mail's date (MailAge: the message's time, UTC, as a
// date-time). Operations of different sources compare through it.
class IDatedMailOperation {
public:
    virtual double GetMailAge() const = 0;

protected:
    ~IDatedMailOperation() = default;
};

// A dated mail operation that keeps its mail's age as a value of its own, published as MailAge
// (MailAgeProperty).
class TPublishedMailAge : public IDatedMailOperation {
public:
    double GetMailAge() const override { return m_mailAge; }
    void SetMailAge(double age) { m_mailAge = age; }

protected:
    explicit TPublishedMailAge(double age = 0) : m_mailAge(age) {}
    ~TPublishedMailAge() = default;

private:
    double m_mailAge;
};

// The MailAge row of C (a TPublishedMailAge).
template <typename C>
vcl::TPropInfo MailAgeProperty() {
    return vcl::FloatProperty<C>("MailAge", &C::GetMailAge, &C::SetMailAge);
}

// The comparison of a dated mail operation with another operation: when the other is dated
// too, -1 when the other's mail is older, 0 when equal, 1 when newer, so that the more recent
// mail runs first; 0 (no order) when the other is not dated.
std::int32_t CompareMailAge(const IDatedMailOperation& self,
                            IndexEngine::TIndexingOperation& other);

}  // namespace Crawlers
