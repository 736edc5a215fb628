// A doubly linked list of small nodes that keeps removed nodes on a free list for reuse, and
// the pointer and object stacks built on it (pushing and popping in a loop allocates nothing
// after warm-up).
// Not thread-safe: belongs to one thread at a time.
#pragma once

#include <cstdint>

#include "vcl/Object.h"

namespace Zem {

struct TLinkedListNode {
    TLinkedListNode* towardBottom;  // older node
    TLinkedListNode* towardTop;     // newer node; links the free list
    void* data;
};

class TLinkedList : public vcl::TObject {
public:
    TLinkedList() = default;
    ~TLinkedList() override;

    std::int32_t Count() const { return m_count; }
    TLinkedListNode* Top() const { return m_top; }
    TLinkedListNode* Bottom() const { return m_bottom; }
    std::int32_t FreeCount() const { return m_freeCount; }
    // -1: unlimited.
    void SetFreeListLimit(std::int32_t limit) { m_freeLimit = limit; }

    TLinkedListNode* AddTop();
    void RemoveTop();
    void RemoveBottom();
    TLinkedListNode* Push(void* data);
    // The caller tests Count first.
    void* Pop();
    void* Peek() const { return m_top->data; }

protected:
    virtual TLinkedListNode* NewNode();
    virtual void DisposeNode(TLinkedListNode* node);
    virtual void ClearNode(TLinkedListNode* node) { node->data = nullptr; }

private:
    void Recycle(TLinkedListNode* node);

    TLinkedListNode* m_bottom = nullptr;
    TLinkedListNode* m_top = nullptr;
    std::int32_t m_count = 0;
    TLinkedListNode* m_free = nullptr;
    std::int32_t m_freeCount = 0;
    std::int32_t m_freeLimit = -1;
};

class TZemStack : public vcl::TObject {
public:
    std::int32_t Count() const { return m_list.Count(); }
    void Push(void* data) { m_list.Push(data); }
    void* Pop() { return m_list.Pop(); }
    void* Peek() const { return m_list.Peek(); }
    const TLinkedList& List() const { return m_list; }

private:
    TLinkedList m_list;
};

class TZemObjectStack : public TZemStack {
public:
    void Push(vcl::TObject* object) { TZemStack::Push(object); }
    vcl::TObject* Pop() { return static_cast<vcl::TObject*>(TZemStack::Pop()); }
    vcl::TObject* Peek() const { return static_cast<vcl::TObject*>(TZemStack::Peek()); }
};

}  // namespace Zem
