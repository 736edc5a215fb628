// The free space of a file: free blocks (offset, length) with best-fit allocation, merging of
// neighbours and removal of a given range. Kept in memory only; its owner rebuilds it on open.
// Not synchronised: a list belongs to one thread at a time.
#pragma once

#include <iterator>
#include <set>
#include <utility>

#include "VrelFile/FileException.h"

namespace VrelFile {

// A range that is not wholly inside one free block: structures that claim space twice, or space
// that is not free.
class EmptyListInvalidBlock : public Vrel::ExceptionPattern<EmptyListInvalidBlock, FileException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

template <class T>
class EmptyListT {
public:
    EmptyListT(T maxLength, T initialLength)
        : m_maxLength(maxLength), m_initialLength(initialLength) {
        if (m_initialLength != 0) {
            AddBlock(m_initialLength, 0);
        }
    }
    virtual ~EmptyListT() = default;

    // Takes a free block of at least `length` bytes, the shortest that is long enough (the
    // lowest among equals). A block longer than `splitAbove` gives its first `length` bytes;
    // another is taken whole and `length` becomes its length.
    virtual bool GetBlock(T& length, T& offset, T splitAbove) {
        auto it = m_byLength.lower_bound(std::make_pair(length, T(0)));
        if (it == m_byLength.end()) {
            return false;
        }
        const T blockLength = it->first;
        const T blockOffset = it->second;
        Erase(blockOffset, blockLength);
        offset = blockOffset;
        if (blockLength > splitAbove) {
            AddBlock(blockLength - length, blockOffset + length);
        } else {
            length = blockLength;
        }
        return true;
    }

    // Inserts the block as it is, without merging.
    virtual void InsertBlock(const T& length, const T& offset) {
        m_byLength.insert(std::make_pair(length, offset));
        m_byOffset.insert(std::make_pair(offset, length));
    }

    // Marks [offset, offset + length) as used; the range must lie inside one free block.
    virtual void RemoveBlock(T length, T offset) {
        auto it = m_byOffset.lower_bound(std::make_pair(offset, T(0)));
        if (it == m_byOffset.end() || it->first != offset) {
            if (it == m_byOffset.begin()) {
                throw EmptyListInvalidBlock();
            }
            --it;
        }
        const T blockOffset = it->first;
        const T blockLength = it->second;
        if (blockOffset > offset || length > blockLength ||
            offset - blockOffset > blockLength - length) {
            throw EmptyListInvalidBlock();
        }
        Erase(blockOffset, blockLength);
        if (offset > blockOffset) {
            AddBlock(offset - blockOffset, blockOffset);
        }
        const T after = blockLength - length - (offset - blockOffset);
        if (after != 0) {
            AddBlock(after, offset + length);
        }
    }

    virtual void Reset() {
        m_byLength.clear();
        m_byOffset.clear();
        if (m_initialLength != 0) {
            AddBlock(m_initialLength, 0);
        }
    }

    // Frees [offset, offset + length), merged with the free blocks next to it.
    void AddBlock(const T& length, const T& offset) {
        T mergedLength = length;
        T mergedOffset = offset;
        if (length > m_maxLength) {
            InsertBlock(length, offset);
            return;
        }
        auto next = m_byOffset.lower_bound(std::make_pair(offset, T(0)));
        if (next != m_byOffset.end() && next->first == offset + length &&
            next->second <= m_maxLength - mergedLength) {
            mergedLength += next->second;
            const auto nextBlock = *next;
            Erase(nextBlock.first, nextBlock.second);
            next = m_byOffset.lower_bound(std::make_pair(offset, T(0)));
        }
        if (!m_byOffset.empty() && next != m_byOffset.begin()) {
            const auto before = *std::prev(next);
            if (before.first + before.second == offset &&
                before.second <= m_maxLength - mergedLength) {
                Erase(before.first, before.second);
                mergedOffset = before.first;
                mergedLength += before.second;
            }
        }
        InsertBlock(mergedLength, mergedOffset);
    }

    // The free blocks by offset: (offset, length).
    const std::set<std::pair<T, T>>& BlocksByOffset() const { return m_byOffset; }

private:
    void Erase(T offset, T length) {
        m_byLength.erase(std::make_pair(length, offset));
        m_byOffset.erase(std::make_pair(offset, length));
    }

    T m_maxLength;
    T m_initialLength;
    std::set<std::pair<T, T>> m_byLength;  // (length, offset)
    std::set<std::pair<T, T>> m_byOffset;  // (offset, length)
};

}  // namespace VrelFile
