// Reference-counted string handles for items of the fixed-size lists: one pointer each, so
// that an item can be moved as raw bytes; the lists copy, clear and release them explicitly.
// Thread-safe: the counts are atomic; the text of a handle never changes once made.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace Zem {

template <typename Text>
struct TZemStringHandle {
    struct Rep {
        std::atomic<std::int32_t> refs;
        Text text;
    };
    Rep* rep;  // null is the empty string

    static TZemStringHandle Make(const Text& text) {
        if (text.empty()) {
            return {nullptr};
        }
        return {new Rep{{1}, text}};
    }
    // The text; empty for a null handle.
    const Text& Str() const {
        static const Text empty;
        return rep == nullptr ? empty : rep->text;
    }
    // Counted assignment: the source gains a reference, the old target loses one.
    static void Assign(TZemStringHandle& target, const TZemStringHandle& source) {
        if (source.rep != nullptr) {
            source.rep->refs.fetch_add(1, std::memory_order_relaxed);
        }
        Release(target);
        target.rep = source.rep;
    }
    static void Release(TZemStringHandle& handle) {
        if (handle.rep != nullptr &&
            handle.rep->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete handle.rep;
        }
        handle.rep = nullptr;
    }
    // Replaces the text (the old text loses a reference).
    static void Set(TZemStringHandle& handle, const Text& text) {
        TZemStringHandle made = Make(text);
        Release(handle);
        handle = made;
    }
};

using TZemString = TZemStringHandle<std::string>;
using TZemWideString = TZemStringHandle<std::u16string>;

}  // namespace Zem
