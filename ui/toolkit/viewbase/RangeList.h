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
    TRangeObject(std::int32_t start, std::int32_t length) : start_(start), length_(length) {}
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
        start_ = source.start_;
        length_ = source.length_;
    }
    virtual void Extend(std::int32_t before, std::int32_t after) {
        start_ -= before;
        length_ += before + after;
    }
    virtual void Offset(std::int32_t delta) { start_ += delta; }
    virtual void SetRange(std::int32_t start, std::int32_t length) {
        start_ = start;
        length_ = length;
    }
    virtual void SetLength(std::int32_t length) { length_ = length; }

    std::int32_t Start() const { return start_; }
    std::int32_t Length() const { return length_; }
    std::int32_t GetLast() const { return start_ + length_ - 1; }

private:
    std::int32_t start_ = 0;
    std::int32_t length_ = 0;
};

class TRangeList {
public:
    TRangeList() = default;
    TRangeList(const TRangeList&) = delete;
    TRangeList& operator=(const TRangeList&) = delete;
    virtual ~TRangeList() = default;

    std::int32_t Add(std::unique_ptr<TRangeObject> object);
    void Delete(std::int32_t index);
    void Clear() { items_.clear(); }
    std::int32_t GetCount() const { return static_cast<std::int32_t>(items_.size()); }
    TRangeObject* GetItem(std::int32_t index) const {
        return items_[static_cast<std::size_t>(index)].get();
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
    std::vector<std::unique_ptr<TRangeObject>> items_;
};

}  // namespace toolkit
