// Ranges of positions and the ordered lists of adjacent ranges that the renderer keeps its
// canvas states, graphical objects, lines and paragraphs in.
// Not thread-safe: the UI thread's.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace toolkit {

class TRangeObject {
public:
    TRangeObject() = default;
    TRangeObject(std::int32_t start, std::int32_t length) : m_start(start), m_length(length) {}
    TRangeObject(const TRangeObject&) = delete;
    TRangeObject& operator=(const TRangeObject&) = delete;
    virtual ~TRangeObject() = default;

    // A new object of the same class (the virtual constructor), then Assign.
    virtual std::unique_ptr<TRangeObject> NewInstance() const {
        return std::make_unique<TRangeObject>();
    }
    std::unique_ptr<TRangeObject> Clone() const {
        std::unique_ptr<TRangeObject> copy = NewInstance();
        copy->Assign(*this);
        return copy;
    }
    virtual void Assign(const TRangeObject& source) {
        m_start = source.m_start;
        m_length = source.m_length;
    }
    virtual void Extend(std::int32_t before, std::int32_t after) {
        m_start -= before;
        m_length += before + after;
    }
    virtual void Offset(std::int32_t delta) { m_start += delta; }
    virtual void SetRange(std::int32_t start, std::int32_t length) {
        m_start = start;
        m_length = length;
    }
    virtual void SetLength(std::int32_t length) { m_length = length; }

    std::int32_t Start() const { return m_start; }
    std::int32_t Length() const { return m_length; }
    std::int32_t GetLast() const { return m_start + m_length - 1; }

private:
    std::int32_t m_start = 0;
    std::int32_t m_length = 0;
};

class TRangeList {
public:
    TRangeList() = default;
    TRangeList(const TRangeList&) = delete;
    TRangeList& operator=(const TRangeList&) = delete;
    virtual ~TRangeList() = default;

    std::int32_t Add(std::unique_ptr<TRangeObject> object);
    void Delete(std::int32_t index);
    void Clear() { m_items.clear(); }
    std::int32_t GetCount() const { return static_cast<std::int32_t>(m_items.size()); }
    TRangeObject* GetItem(std::int32_t index) const {
        return m_items[static_cast<std::size_t>(index)].get();
    }
    template <typename T>
    T* As(std::int32_t index) const {
        return static_cast<T*>(GetItem(index));
    }

    // True when a range contains position or an empty range starts at it; index is that range,
    // else the place where such a range would go.
    bool Find(std::int32_t position, std::int32_t& index) const;
    TRangeObject* FindObject(std::int32_t position) const;
    void ExtendAt(std::int32_t index, std::int32_t delta);
    TRangeObject* Split(std::int32_t index, std::int32_t count);
    bool SplitAt(std::int32_t position, std::int32_t& index);
    std::int32_t Insert(std::unique_ptr<TRangeObject> object, bool& split);
    // Removes the range at index + 1 and widens the range at index over it.
    void MergeWithNext(std::int32_t index);

private:
    std::vector<std::unique_ptr<TRangeObject>> m_items;
};

}  // namespace toolkit
