#include "Zem/ObjectIterator.h"

#include "Zem/FilterItem.h"

namespace Zem {

TListIterator::TListIterator(vcl::TList* list, bool ownsList, std::int32_t startIndex)
    : TIndexedObjectIterator(startIndex), m_list(list), m_ownsList(ownsList) {}

TListIterator::~TListIterator() {
    if (m_ownsList) {
        delete m_list;
    }
}

template <typename StopTest, typename Step>
void TOneWayFilteredObjectIterator::SkipRejected(StopTest stopTest, Step step) {
    if (m_filter == nullptr) {
        return;
    }
    while (!m_filter->Accepts(static_cast<vcl::TObject*>(m_inner->Current()))) {
        step();
        if (stopTest()) {
            return;
        }
    }
}

TOneWayFilteredObjectIterator::TOneWayFilteredObjectIterator(vcl::IPtr<IOneWayObjectIterator> inner,
                                                             TFilterItem* filter)
    : m_inner(std::move(inner)), m_filter(filter) {
    if (!m_inner->IsAfterLast()) {
        SkipRejected([this] { return m_inner->IsAfterLast(); }, [this] { m_inner->Next(); });
    }
}

TOneWayFilteredObjectIterator::~TOneWayFilteredObjectIterator() {
    delete m_filter;
}

void TOneWayFilteredObjectIterator::SetFilter(TFilterItem* filter) {
    if (filter != m_filter) {
        delete m_filter;
        m_filter = filter;
    }
}

void TOneWayFilteredObjectIterator::First() {
    m_inner->First();
    if (!m_inner->IsAfterLast()) {
        SkipRejected([this] { return m_inner->IsAfterLast(); }, [this] { m_inner->Next(); });
    }
}

void TOneWayFilteredObjectIterator::Next() {
    m_inner->Next();
    if (!m_inner->IsAfterLast()) {
        SkipRejected([this] { return m_inner->IsAfterLast(); }, [this] { m_inner->Next(); });
    }
}

TFilteredObjectIterator::TFilteredObjectIterator(vcl::IPtr<ISequentialObjectIterator> inner,
                                                 TFilterItem* filter)
    : TOneWayFilteredObjectIterator(vcl::IPtr<IOneWayObjectIterator>(inner.Get()), filter),
      m_sequential(std::move(inner)) {}

void TFilteredObjectIterator::SkipBackward() {
    if (!m_sequential->IsBeforeFirst()) {
        SkipRejected([this] { return m_sequential->IsBeforeFirst(); },
                     [this] { m_sequential->Prior(); });
    }
}

void TFilteredObjectIterator::Last() {
    m_sequential->Last();
    SkipBackward();
}

void TFilteredObjectIterator::Prior() {
    m_sequential->Prior();
    SkipBackward();
}

std::int32_t CountIteratorItems(IOneWayObjectIterator& iterator) {
    std::int32_t count = 0;
    while (!iterator.IsAfterLast()) {
        iterator.Next();
        ++count;
    }
    return count;
}

}  // namespace Zem
