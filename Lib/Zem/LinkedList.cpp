#include "Zem/LinkedList.h"

namespace Zem {

TLinkedList::~TLinkedList() {
    while (m_count > 0) {
        RemoveBottom();
    }
    while (m_free != nullptr) {
        TLinkedListNode* next = m_free->towardTop;
        DisposeNode(m_free);
        m_free = next;
    }
}

TLinkedListNode* TLinkedList::NewNode() {
    return new TLinkedListNode{nullptr, nullptr, nullptr};
}

void TLinkedList::DisposeNode(TLinkedListNode* node) {
    delete node;
}

TLinkedListNode* TLinkedList::AddTop() {
    TLinkedListNode* node;
    if (m_free != nullptr) {
        node = m_free;
        m_free = node->towardTop;
        node->towardTop = nullptr;
        --m_freeCount;
    } else {
        node = NewNode();
    }
    node->towardBottom = m_top;
    if (m_top != nullptr) {
        m_top->towardTop = node;
    } else {
        m_bottom = node;
    }
    m_top = node;
    ++m_count;
    return node;
}

void TLinkedList::RemoveTop() {
    TLinkedListNode* node = m_top;
    m_top = node->towardBottom;
    if (m_top != nullptr) {
        m_top->towardTop = nullptr;
    } else {
        m_bottom = nullptr;
    }
    --m_count;
    Recycle(node);
}

void TLinkedList::RemoveBottom() {
    TLinkedListNode* node = m_bottom;
    m_bottom = node->towardTop;
    if (m_bottom != nullptr) {
        m_bottom->towardBottom = nullptr;
    } else {
        m_top = nullptr;
    }
    --m_count;
    Recycle(node);
}

void TLinkedList::Recycle(TLinkedListNode* node) {
    if (m_freeLimit == -1 || m_freeCount < m_freeLimit) {
        ClearNode(node);
        node->towardBottom = nullptr;
        node->towardTop = m_free;
        m_free = node;
        ++m_freeCount;
    } else {
        DisposeNode(node);
    }
}

TLinkedListNode* TLinkedList::Push(void* data) {
    TLinkedListNode* node = AddTop();
    node->data = data;
    return node;
}

void* TLinkedList::Pop() {
    void* data = m_top->data;
    RemoveTop();
    return data;
}

}  // namespace Zem
