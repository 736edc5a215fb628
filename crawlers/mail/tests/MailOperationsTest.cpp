#include "crawlers/mail/MailOperations.h"

#include <gtest/gtest.h>

#include <string>

#include "Zem/ClassRepository.h"
#include "queue/ExecutionLists.h"
#include "queue/QueueFile.h"
#include "vcl/Stream.h"

namespace Crawlers {
namespace {

using IndexEngine::TActiveExecutionList;
using IndexEngine::TIndexingOperation;
using IndexEngine::TopicBit;
using IndexEngine::TPendingExecutionList;

// A crawl with a property of its own after the base's.
class TTestMailCrawl : public TMailCrawlingOperation {
public:
    TTestMailCrawl() = default;
    TTestMailCrawl(TOutlookCrawlingType type, const std::string& folder)
        : TMailCrawlingOperation(type, IndexEngine::iopBelowNormal), m_folder(folder) {}
    static vcl::TClass StaticClass() {
        static const vcl::TPropertyTable props{{
            vcl::StringProperty<TTestMailCrawl>("Folder", &TTestMailCrawl::GetFolder,
                                                &TTestMailCrawl::SetFolder),
        }};
        static const vcl::TClassInfo info{"TTestMailCrawl", TMailCrawlingOperation::StaticClass(),
                                          vcl::TConstructorKind::kVirtual,
                                          &vcl::ConstructVirtual<TTestMailCrawl>, &props};
        return &info;
    }
    vcl::TClass ClassType() const override { return StaticClass(); }
    bool Execute(std::uint32_t&) override { return true; }
    std::string GetFolder() const { return m_folder; }
    void SetFolder(const std::string& folder) { m_folder = folder; }

private:
    std::string m_folder;
};

// Message operations of two sources, and one that is not dated.
template <const char* Name>
class TTestDatedMail : public TMailIndexingOperation, public IDatedMailOperation {
public:
    TTestDatedMail() = default;
    explicit TTestDatedMail(double age) : m_age(age) {}
    static vcl::TClass StaticClass() {
        static const vcl::TPropertyTable props{{
            vcl::FloatProperty<TTestDatedMail>("MailAge", &TTestDatedMail::GetMailAge,
                                               &TTestDatedMail::SetMailAge),
        }};
        static const vcl::TClassInfo info{Name, TMailIndexingOperation::StaticClass(),
                                          vcl::TConstructorKind::kVirtual,
                                          &vcl::ConstructVirtual<TTestDatedMail>, &props};
        return &info;
    }
    vcl::TClass ClassType() const override { return StaticClass(); }
    bool Execute(std::uint32_t&) override { return true; }
    std::int32_t Compare(TIndexingOperation& other) override {
        return CompareMailAge(*this, other);
    }
    double GetMailAge() const override { return m_age; }
    void SetMailAge(double age) { m_age = age; }

private:
    double m_age = 0;
};

constexpr char kSourceA[] = "TTestDatedMailA";
constexpr char kSourceB[] = "TTestDatedMailB";
using TMailA = TTestDatedMail<kSourceA>;
using TMailB = TTestDatedMail<kSourceB>;

class TUndatedMail : public TMailIndexingOperation {
public:
    bool Execute(std::uint32_t&) override { return true; }
};

class MailOperationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Zem::RegisterRepositoryClasses(
            {TTestMailCrawl::StaticClass(), TMailA::StaticClass(), TMailB::StaticClass()});
    }
};

std::string Write(const TActiveExecutionList& active, const TPendingExecutionList& pending) {
    vcl::TMemoryStream stream;
    IndexEngine::WriteQueueStream(stream, active, pending);
    std::string bytes(static_cast<std::size_t>(stream.GetSize()), '\0');
    stream.SetPosition(0);
    stream.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    return bytes;
}

void Read(const std::string& bytes, TActiveExecutionList& active, TPendingExecutionList& pending) {
    vcl::TMemoryStream stream;
    stream.Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    stream.SetPosition(0);
    std::string error;
    std::int32_t skipped = 0;
    ASSERT_TRUE(IndexEngine::ReadQueueStream(stream, active, pending, error, skipped)) << error;
    EXPECT_EQ(skipped, 0);
}

TEST_F(MailOperationsTest, BasesCarryTheMailTopic) {
    TTestMailCrawl crawl;
    EXPECT_EQ(crawl.GetTopics(), TopicBit(IndexEngine::otEMails));
    EXPECT_EQ(crawl.GetCrawlingType(), octMails);
    EXPECT_EQ(crawl.GetOperationTopic(), IndexEngine::otEMails);
    EXPECT_FALSE(crawl.GetStatusText().empty());
    EXPECT_FALSE(crawl.GetDoneText().empty());
    TMailA mail;
    EXPECT_EQ(mail.GetTopics(), TopicBit(IndexEngine::otEMails));
    EXPECT_FALSE(mail.GetStatusText().empty());
    EXPECT_FALSE(mail.GetDoneText().empty());
    TTestMailCrawl contacts(octContacts, "x");
    EXPECT_EQ(contacts.GetTopics(), TopicBit(IndexEngine::otContacts));
    EXPECT_EQ(contacts.GetOperationTopic(), IndexEngine::otContacts);
    EXPECT_EQ(contacts.GetPriority(), IndexEngine::iopBelowNormal);
}

// Every crawling type comes back from the queue file as it went in, in both lists, with the
// topic that follows from it; a mail crawl's entry holds no crawling type at all.
TEST_F(MailOperationsTest, CrawlingTypeSurvivesTheQueueFile) {
    struct Case {
        TOutlookCrawlingType type;
        IndexEngine::TOperationTopic topic;
        bool typeWritten;
    } cases[] = {
        {octMails, IndexEngine::otEMails, false},
        {octContacts, IndexEngine::otContacts, true},
    };
    for (const Case& c : cases) {
        TActiveExecutionList active;
        TPendingExecutionList pending;
        active.AddEntry({new TTestMailCrawl(c.type, "active"), 3});
        pending.AddEntry({new TTestMailCrawl(c.type, "pending"), 46000.25});
        const std::string bytes = Write(active, pending);
        EXPECT_EQ(bytes.find("CrawlingType") != std::string::npos, c.typeWritten) << c.type;

        TActiveExecutionList readActive;
        TPendingExecutionList readPending;
        Read(bytes, readActive, readPending);
        ASSERT_EQ(readActive.Count(), 1);
        ASSERT_EQ(readPending.Count(), 1);
        for (TIndexingOperation* op :
             {readActive.Entry(0).operation, readPending.Entry(0).operation}) {
            auto* crawl = dynamic_cast<TTestMailCrawl*>(op);
            ASSERT_NE(crawl, nullptr);
            EXPECT_EQ(crawl->GetCrawlingType(), c.type);
            EXPECT_EQ(crawl->GetOperationTopic(), c.topic);
            EXPECT_EQ(crawl->GetTopics(), TopicBit(c.topic));
            EXPECT_EQ(crawl->GetPriority(), IndexEngine::iopBelowNormal);
        }
        EXPECT_EQ(static_cast<TTestMailCrawl*>(readActive.Entry(0).operation)->GetFolder(),
                  "active");
        EXPECT_EQ(static_cast<TTestMailCrawl*>(readPending.Entry(0).operation)->GetFolder(),
                  "pending");
        EXPECT_EQ(readPending.Entry(0).time, 46000.25);
        // Written again, the restored crawl gives the same bytes.
        EXPECT_EQ(Write(readActive, readPending), bytes);
    }
}

TEST_F(MailOperationsTest, AssignCopiesTheCrawlingType) {
    TTestMailCrawl source(octContacts, "f");
    TTestMailCrawl target;
    target.Assign(&source);
    EXPECT_EQ(target.GetCrawlingType(), octContacts);
    EXPECT_EQ(target.GetTopics(), TopicBit(IndexEngine::otContacts));
}

TEST_F(MailOperationsTest, OutOfRangeCrawlingTypeIsMail) {
    TTestMailCrawl crawl(octContacts, "f");
    crawl.SetCrawlingType(static_cast<TOutlookCrawlingType>(9));
    EXPECT_EQ(crawl.GetCrawlingType(), octMails);
    EXPECT_EQ(crawl.GetTopics(), TopicBit(IndexEngine::otEMails));
}

// Newer mail first, across sources; an undated operation gives no order.
TEST_F(MailOperationsTest, DatedMailComparesOnMailAgeAcrossSources) {
    struct Case {
        double mine;
        double theirs;
        std::int32_t expected;
    } cases[] = {{10, 5, -1}, {5, 10, 1}, {7, 7, 0}, {0, 46000.5, 1}};
    for (const Case& c : cases) {
        TMailA mine(c.mine);
        TMailA sameSource(c.theirs);
        TMailB otherSource(c.theirs);
        EXPECT_EQ(mine.Compare(sameSource), c.expected) << c.mine << " " << c.theirs;
        EXPECT_EQ(mine.Compare(otherSource), c.expected) << c.mine << " " << c.theirs;
        EXPECT_EQ(otherSource.Compare(mine), -c.expected) << c.mine << " " << c.theirs;
    }
    TMailA mail(10);
    TUndatedMail undated;
    TTestMailCrawl crawl;
    EXPECT_EQ(mail.Compare(undated), 0);
    EXPECT_EQ(mail.Compare(crawl), 0);
}

// In the queue, the newer of two mails of different sources (same topic, same priority) runs
// first, whatever their order of arrival.
TEST_F(MailOperationsTest, QueueRunsNewerMailFirst) {
    TActiveExecutionList active;
    active.AddEntry({new TMailA(100), 1});
    active.AddEntry({new TMailB(300), 2});
    active.AddEntry({new TMailA(200), 3});
    ASSERT_EQ(active.Count(), 3);
    EXPECT_EQ(dynamic_cast<IDatedMailOperation*>(active.Entry(0).operation)->GetMailAge(), 300);
    EXPECT_EQ(dynamic_cast<IDatedMailOperation*>(active.Entry(1).operation)->GetMailAge(), 200);
    EXPECT_EQ(dynamic_cast<IDatedMailOperation*>(active.Entry(2).operation)->GetMailAge(), 100);
}

}  // namespace
}  // namespace Crawlers
