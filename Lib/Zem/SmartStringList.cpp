#include "Zem/SmartStringList.h"

namespace Zem {

TSmartStringList::TSmartStringList(bool exactMatch, bool ownsObjects)
    : m_list(exactMatch), m_ownsObjects(ownsObjects) {}

TSmartStringList::~TSmartStringList() {
    Clear();
}

bool TSmartStringList::Equals(TSmartStringList& other) {
    if (GetCount() != other.GetCount()) {
        return false;
    }
    for (std::int32_t i = 0; i < GetCount(); ++i) {
        if (CompareStringsOrdinal(GetString(i), other.GetString(i)) != 0) {
            return false;
        }
    }
    return true;
}

void TSmartStringList::Clear() {
    if (m_ownsObjects) {
        for (std::int32_t i = 0; i < GetCount(); ++i) {
            delete m_list.GetObject(i);
        }
    }
    m_list.Clear();
}

void TSmartStringList::Delete(std::int32_t index) {
    if (m_ownsObjects) {
        delete m_list.GetObject(index);
    }
    m_list.Delete(index);
}

}  // namespace Zem
