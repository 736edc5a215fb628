#include "index/IndexingOperation.h"

namespace IndexEngine {

const vcl::TEnumInfo& OperationTopicInfo() {
    static const vcl::TEnumInfo info{{"otMusic", "otPictures", "otVideos", "otFiles", "otFavorites",
                                      "otHistory", "otEMails", "otContacts", "otSpecial"}};
    return info;
}

const vcl::TEnumInfo& IndexingOperationPriorityInfo() {
    static const vcl::TEnumInfo info{
        {"iopLow", "iopBelowNormal", "iopNormal", "iopAboveNormal", "iopHigh"}};
    return info;
}

vcl::TClass TIndexingOperation::StaticClass() {
    static const vcl::TPropertyTable props{{
        vcl::SetProperty<TIndexingOperation>("Topics", OperationTopicInfo(),
                                             &TIndexingOperation::GetTopics,
                                             &TIndexingOperation::SetTopics),
        vcl::EnumProperty<TIndexingOperation, TIndexingOperationPriority>(
            "Priority", IndexingOperationPriorityInfo(), &TIndexingOperation::GetPriority,
            &TIndexingOperation::SetPriority, iopNormal),
    }};
    static const vcl::TClassInfo info{"TIndexingOperation", vcl::TPersistent::StaticClass(),
                                      vcl::TConstructorKind::kNone, nullptr, &props};
    return &info;
}

void TIndexingOperation::Assign(vcl::TPersistent* source) {
    if (auto* other = dynamic_cast<TIndexingOperation*>(source)) {
        m_topics = other->m_topics;
        m_priority = other->m_priority;
        return;
    }
    vcl::TPersistent::Assign(source);
}

std::int32_t TIndexingOperation::Compare(TIndexingOperation&) {
    return 0;
}

bool TIndexingOperation::CanExecute(std::uint32_t&) {
    return true;
}

void TIndexingOperation::AddUse() {
    if (m_useCount == 0) {
        AcquireResources();
    }
    ++m_useCount;
}

void TIndexingOperation::ReleaseUse() {
    --m_useCount;
    if (m_useCount == 0) {
        ReleaseResources();
    }
}

}  // namespace IndexEngine
