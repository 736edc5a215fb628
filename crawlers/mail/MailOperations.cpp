#include "crawlers/mail/MailOperations.h"

namespace Crawlers {

using IndexEngine::TIndexingOperation;
using IndexEngine::TopicBit;

const vcl::TEnumInfo& OutlookCrawlingTypeInfo() {
    static const vcl::TEnumInfo info{{"octMails", "octContacts"}};
    return info;
}

IndexEngine::TOperationTopic CrawlingTypeTopic(TOutlookCrawlingType type) {
    return type == octContacts ? IndexEngine::otContacts : IndexEngine::otEMails;
}

TMailCrawlingOperation::TMailCrawlingOperation()
    : TIndexingOperation(TopicBit(IndexEngine::otEMails), IndexEngine::iopNormal) {}

TMailCrawlingOperation::TMailCrawlingOperation(TOutlookCrawlingType type,
                                               IndexEngine::TIndexingOperationPriority priority)
    : TIndexingOperation(TopicBit(IndexEngine::otEMails), priority) {
    SetCrawlingType(type);
}

vcl::TClass TMailCrawlingOperation::StaticClass() {
    static const vcl::TPropertyTable props{{
        vcl::EnumProperty<TMailCrawlingOperation, TOutlookCrawlingType>(
            "CrawlingType", OutlookCrawlingTypeInfo(), &TMailCrawlingOperation::GetCrawlingType,
            &TMailCrawlingOperation::SetCrawlingType, octMails),
    }};
    static const vcl::TClassInfo info{"TMailCrawlingOperation", TIndexingOperation::StaticClass(),
                                      vcl::TConstructorKind::kNone, nullptr, &props};
    return &info;
}

void TMailCrawlingOperation::SetCrawlingType(TOutlookCrawlingType type) {
    m_crawlingType = type == octContacts ? octContacts : octMails;
    SetTopics(TopicBit(GetOperationTopic()));
}

void TMailCrawlingOperation::Assign(vcl::TPersistent* source) {
    TIndexingOperation::Assign(source);
    if (auto* other = dynamic_cast<TMailCrawlingOperation*>(source)) {
        m_crawlingType = other->m_crawlingType;
    }
}

std::string TMailCrawlingOperation::GetStatusText() {
    return "Scanning e-mail";
}

std::string TMailCrawlingOperation::GetDoneText() {
    return "E-mail scan finished";
}

TMailIndexingOperation::TMailIndexingOperation()
    : TIndexingOperation(TopicBit(IndexEngine::otEMails), IndexEngine::iopNormal) {}

TMailIndexingOperation::TMailIndexingOperation(IndexEngine::TIndexingOperationPriority priority)
    : TIndexingOperation(TopicBit(IndexEngine::otEMails), priority) {}

vcl::TClass TMailIndexingOperation::StaticClass() {
    static const vcl::TClassInfo info{"TMailIndexingOperation", TIndexingOperation::StaticClass(),
                                      vcl::TConstructorKind::kNone, nullptr, nullptr};
    return &info;
}

std::string TMailIndexingOperation::GetStatusText() {
    return "Indexing e-mail";
}

std::string TMailIndexingOperation::GetDoneText() {
    return "E-mail indexing finished";
}

std::int32_t CompareMailAge(const IDatedMailOperation& self, TIndexingOperation& other) {
    const auto* dated = dynamic_cast<const IDatedMailOperation*>(&other);
    if (dated == nullptr) {
        return 0;
    }
    const double mine = self.GetMailAge();
    const double theirs = dated->GetMailAge();
    if (theirs < mine) {
        return -1;
    }
    return theirs > mine ? 1 : 0;
}

}  // namespace Crawlers
