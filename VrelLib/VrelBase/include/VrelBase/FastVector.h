// A growable array of plain values that are moved and copied as raw bytes, never constructed or
// destroyed one by one; PointerVector holds pointers and never deletes what they point to.
// Storage comes from the global allocator of the library that compiles the vector in.
// Not synchronised.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

namespace Vrel {

template <class T>
class FastVector {
    static_assert(std::is_trivially_copyable_v<T>, "FastVector holds values copied as bytes");

public:
    using iterator = T*;
    using const_iterator = const T*;

    FastVector() : m_first(nullptr), m_last(nullptr), m_end(nullptr) {}
    FastVector(const FastVector& other) : FastVector() { *this = other; }
    virtual ~FastVector() { Free(); }

    FastVector& operator=(const FastVector& other) {
        if (&other == this) {
            return *this;
        }
        const std::size_t count = other.Size();
        if (count > Capacity()) {
            Free();
            Allocate(count);
        }
        m_last = CopyElements(m_first, other.m_first, count);
        return *this;
    }

    std::size_t Size() const { return static_cast<std::size_t>(m_last - m_first); }
    std::size_t Capacity() const { return static_cast<std::size_t>(m_end - m_first); }
    bool Empty() const { return m_first == m_last; }

    T& operator[](std::size_t index) { return m_first[index]; }
    const T& operator[](std::size_t index) const { return m_first[index]; }
    T& Front() { return *m_first; }
    T& Back() { return m_last[-1]; }
    const T& Back() const { return m_last[-1]; }
    T* Data() { return m_first; }
    const T* Data() const { return m_first; }

    iterator Begin() { return m_first; }
    iterator End() { return m_last; }
    const_iterator Begin() const { return m_first; }
    const_iterator End() const { return m_last; }
    iterator begin() { return m_first; }
    iterator end() { return m_last; }
    const_iterator begin() const { return m_first; }
    const_iterator end() const { return m_last; }

    void PushBack(const T& value) {
        if (m_last == m_end) {
            const T copy = value;  // the value may live in this vector's storage
            Grow();
            *m_last++ = copy;
            return;
        }
        *m_last++ = value;
    }

    void PopBack() {
        if (m_last != m_first) {
            --m_last;
        }
    }

    // Inserts before `position` and returns the position of the new element.
    iterator Insert(iterator position, const T& value) {
        const std::size_t index = static_cast<std::size_t>(position - m_first);
        const T copy = value;
        if (m_last == m_end) {
            Grow();
        }
        position = m_first + index;
        std::memmove(static_cast<void*>(position + 1), position,
                     static_cast<std::size_t>(m_last - position) * sizeof(T));
        *position = copy;
        ++m_last;
        return position;
    }

    void Reserve(std::size_t count) {
        if (count <= Capacity()) {
            return;
        }
        const std::size_t size = Size();
        T* storage = static_cast<T*>(::operator new(count * sizeof(T)));
        if (size != 0) {
            std::memcpy(static_cast<void*>(storage), m_first, size * sizeof(T));
        }
        ::operator delete(m_first);
        m_first = storage;
        m_last = storage + size;
        m_end = storage + count;
    }

    // Grows or shrinks the element count; new elements are zero bytes.
    void Resize(std::size_t count) {
        Reserve(count);
        if (count > Size()) {
            std::memset(static_cast<void*>(m_last), 0, (count - Size()) * sizeof(T));
        }
        m_last = m_first + count;
    }

    iterator Erase(iterator position) {
        if (position == m_last) {
            return position;
        }
        std::memmove(static_cast<void*>(position), position + 1,
                     static_cast<std::size_t>(m_last - position - 1) * sizeof(T));
        --m_last;
        return position;
    }

    iterator Erase(iterator first, iterator last) {
        if (first == last) {
            return first;
        }
        std::memmove(static_cast<void*>(first), last,
                     static_cast<std::size_t>(m_last - last) * sizeof(T));
        m_last -= (last - first);
        return first;
    }

    // The first position holding `value`, or End.
    iterator Find(const T& value) {
        for (T* it = m_first; it != m_last; ++it) {
            if (*it == value) {
                return it;
            }
        }
        return m_last;
    }

    void Clear() { m_last = m_first; }

    void Free() {
        ::operator delete(m_first);
        m_first = m_last = m_end = nullptr;
    }

private:
    // Twice the count below 257 elements, a quarter more above, and at least 16.
    void Grow() {
        const std::size_t count = Size();
        const double factor = count < 257 ? 2.0 : 1.25;
        std::size_t capacity = static_cast<std::size_t>(static_cast<double>(count) * factor);
        if (capacity < 16) {
            capacity = 16;
        }
        Reserve(capacity);
    }

    // Out of line: the compiler cannot see here that the target has room for the count.
    [[gnu::noinline]] static T* CopyElements(T* target, const T* source, std::size_t count) {
        if (count != 0) {
            std::memcpy(static_cast<void*>(target), source, count * sizeof(T));
        }
        return target + count;
    }

    void Allocate(std::size_t count) {
        m_first = static_cast<T*>(::operator new(count * sizeof(T)));
        m_last = m_first;
        m_end = m_first + count;
    }

    T* m_first;
    T* m_last;
    T* m_end;
};

// A vector of pointers; the objects belong to the holder, which deletes them itself.
template <class T>
class PointerVector : public FastVector<T*> {};

}  // namespace Vrel
