// The run-time library's quicksorts: over indexes, with a pivot index that follows its item
// through the swaps, and over an array, with the pivot taken by value.
// Thread-safe: works on what its callbacks reach.
#pragma once

#include <cstdint>

namespace vcl {

// Sorts left ... right; compare(i, j) compares the items at two indexes, swap(i, j) swaps them.
template <typename Compare, typename Swap>
void IndexQuickSort(std::int32_t left, std::int32_t right, Compare& compare, Swap& swap) {
    std::int32_t i;
    do {
        i = left;
        std::int32_t j = right;
        std::int32_t p = (left + right) >> 1;
        do {
            while (compare(i, p) < 0) {
                ++i;
            }
            while (compare(j, p) > 0) {
                --j;
            }
            if (i <= j) {
                swap(i, j);
                if (p == i) {
                    p = j;
                } else if (p == j) {
                    p = i;
                }
                ++i;
                --j;
            }
        } while (i <= j);
        if (left < j) {
            IndexQuickSort(left, j, compare, swap);
        }
        left = i;
    } while (i < right);
}

// Sorts items[left ... right] with the pivot taken by value; compare(a, b) compares two items.
template <typename T, typename Compare>
void ValueQuickSort(T* items, std::int32_t left, std::int32_t right, Compare& compare) {
    std::int32_t i;
    do {
        i = left;
        std::int32_t j = right;
        T pivot = items[(left + right) >> 1];
        do {
            while (compare(items[i], pivot) < 0) {
                ++i;
            }
            while (compare(items[j], pivot) > 0) {
                --j;
            }
            if (i <= j) {
                T swapped = items[i];
                items[i] = items[j];
                items[j] = swapped;
                ++i;
                --j;
            }
        } while (i <= j);
        if (left < j) {
            ValueQuickSort(items, left, j, compare);
        }
        left = i;
    } while (i < right);
}

}  // namespace vcl
