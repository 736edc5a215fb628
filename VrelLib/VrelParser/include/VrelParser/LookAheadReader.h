// The reader through which the HTML tokenizer sees its input: a window over a stream buffer
// with look-ahead and jumps back, consuming from the buffer only what has been used (the
// buffer's get position stands at the window's start). One reader serves one thread.
#pragma once

#include <cstdint>
#include <cstring>

#include "VrelBase/BinaryStreamBuf.h"

namespace VrelParser {

template <class CharT>
class LookAheadReaderT {
public:
    static constexpr unsigned kWindowUnits = 4096;
    static constexpr unsigned kUnitSize = sizeof(CharT);

    LookAheadReaderT() = default;
    LookAheadReaderT(const LookAheadReaderT&) = delete;
    LookAheadReaderT& operator=(const LookAheadReaderT&) = delete;

    // When set, every NUL unit is read as a space.
    void SetNulFlag(bool on) { m_nulToSpace = on; }

    // Commits the buffer attached so far and starts reading `buffer` at its get position.
    void Attach(Vrel::BinaryStreamBuf& buffer) {
        Commit();
        Reset();
        m_buffer = &buffer;
        Fill();
    }

    // Commits and detaches: the buffer's get position then stands at the current unit.
    void Release() {
        Commit();
        Reset();
        m_buffer = nullptr;
    }

    bool AtEnd() const { return m_index == m_count; }
    CharT CurrentUnit() const { return m_window[m_index]; }
    // Units consumed since the buffer was attached.
    unsigned Position() const { return m_position; }

    CharT Next() {
        const CharT unit = m_window[m_index];
        ++m_position;
        ++m_index;
        if (m_index == m_count) {
            Fill();
        }
        return unit;
    }

    // Copies up to n following units without consuming them; returns the count.
    unsigned Peek(CharT* destination, unsigned n) {
        if (m_index + n > m_count && m_index != 0) {
            Fill();
        }
        if (m_index + n > m_count) {
            if (m_buffer == nullptr) {
                return 0;
            }
            const unsigned got = m_buffer->Peek(destination, n * kUnitSize) / kUnitSize;
            ReplaceNuls(destination, got);
            return got;
        }
        std::memcpy(destination, m_window + m_index, n * kUnitSize);
        return n;
    }

    void Skip(unsigned n) {
        m_position += n;
        if (m_index + n > m_count) {
            Discard(static_cast<std::uint64_t>(m_index + n) * kUnitSize);
            m_index = 0;
            m_count = 0;
            m_oddByte = false;
            Fill();
            return;
        }
        m_index += n;
        if (m_index == m_count) {
            Fill();
        }
    }

    // Moves to an earlier or later position; inside the window no byte of the buffer moves.
    void Seek(unsigned position) {
        const std::int64_t target = static_cast<std::int64_t>(m_index) - m_position + position;
        if (target >= 0 && target < static_cast<std::int64_t>(m_count)) {
            m_index = static_cast<unsigned>(target);
            m_position = position;
            return;
        }
        if (m_buffer == nullptr) {
            return;
        }
        const std::int64_t offset = static_cast<std::int64_t>(m_buffer->TellG()) +
                                    target * static_cast<std::int64_t>(kUnitSize);
        m_buffer->SeekG(static_cast<unsigned>(offset < 0 ? 0 : offset),
                        Vrel::BinaryStreamBuf::Begin, Vrel::BinaryStreamBuf::Forward);
        m_index = 0;
        m_count = 0;
        m_oddByte = false;
        m_position = position;
        Fill();
    }

private:
    void Reset() {
        m_index = 0;
        m_count = 0;
        m_oddByte = false;
        m_position = 0;
    }

    // Consumes from the buffer the bytes of the units used.
    void Commit() {
        if (m_buffer == nullptr) {
            return;
        }
        std::uint64_t bytes = static_cast<std::uint64_t>(m_index) * kUnitSize;
        if (m_index == m_count && m_oddByte) {
            ++bytes;
            m_oddByte = false;
        }
        Discard(bytes);
    }

    void Discard(std::uint64_t bytes) {
        unsigned char scratch[kWindowUnits * kUnitSize];
        while (bytes > 0) {
            const unsigned part =
                static_cast<unsigned>(bytes < sizeof scratch ? bytes : sizeof scratch);
            const unsigned got = m_buffer->Get(scratch, part);
            if (got == 0) {
                return;
            }
            bytes -= got;
        }
    }

    void Fill() {
        Commit();
        m_index = 0;
        m_count = 0;
        if (m_buffer == nullptr) {
            return;
        }
        const unsigned got = m_buffer->Peek(m_window, sizeof m_window);
        m_count = got / kUnitSize;
        m_oddByte = got % kUnitSize != 0;
        ReplaceNuls(m_window, m_count);
    }

    void ReplaceNuls(CharT* units, unsigned n) const {
        if (!m_nulToSpace) {
            return;
        }
        for (unsigned i = 0; i < n; ++i) {
            if (units[i] == 0) {
                units[i] = 0x20;
            }
        }
    }

    Vrel::BinaryStreamBuf* m_buffer = nullptr;
    CharT m_window[kWindowUnits] = {};
    unsigned m_index = 0;
    unsigned m_count = 0;
    bool m_oddByte = false;
    unsigned m_position = 0;
    bool m_nulToSpace = false;
};

}  // namespace VrelParser
