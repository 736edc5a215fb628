// An IStream over bytes in memory for the tests, the fuzz targets and the benchmarks: reads,
// writes at the position (growing the bytes), seeks and a size. It can be told to refuse its
// interface, its size or writes (all of them, or past a number of bytes), to take half of
// each write, to deliver less than asked per read (as a pipe does), to count what is written
// without keeping it, or to read bytes that it does not own (a large input, not copied).
// Not thread-safe apart from its reference count; it is never deleted by a Release.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/Com.h"

namespace vreltest {

class MemoryStream : public platform::IStream {
public:
    explicit MemoryStream(std::string bytes = std::string()) : m_data(std::move(bytes)) {}
    // Reads `bytes` in place; they must outlive the stream. A write first copies them.
    struct Borrow {};
    MemoryStream(std::string_view bytes, Borrow) : m_borrowed(bytes), m_isBorrowed(true) {}
    virtual ~MemoryStream() = default;

    // The bytes of a stream that owns them (what was written, over what it was made with).
    const std::string& Data() const { return m_data; }
    std::uint64_t Position() const { return m_position; }
    void SetPosition(std::uint64_t position) { m_position = position; }
    int References() const { return m_refs.load(); }
    // Bytes written in all, kept or not.
    std::uint64_t Written() const { return m_written; }

    // False: QueryInterface gives no interface at all.
    void OfferInterface(bool offer) { m_offersInterface = offer; }
    void FailStat(bool fail) { m_statFails = fail; }
    // Writes up to this offset in all are taken; beyond it they are short, then refused.
    void LimitWrites(std::uint64_t limit) { m_writeLimit = limit; }
    void RefuseWrites(bool refuse) { m_writeLimit = refuse ? 0 : kUnlimited; }
    // Each write of more than one byte takes half of them.
    void AcceptShortWrites(bool shortWrites) { m_shortWrites = shortWrites; }
    // Writes are counted (Written) and not kept.
    void DiscardWrites(bool discard) { m_discardWrites = discard; }
    // The most one read delivers.
    void LimitReads(std::uint32_t piece) { m_readPiece = piece; }

    platform::HRESULT QueryInterface(const platform::IID& iid, void** object) override {
        if (m_offersInterface && (iid == platform::IID_IStream || iid == platform::IID_IUnknown ||
                                  iid == platform::IID_ISequentialStream)) {
            *object = static_cast<platform::IStream*>(this);
            AddRef();
            return platform::S_OK;
        }
        *object = nullptr;
        return platform::E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return static_cast<std::uint32_t>(++m_refs); }
    std::uint32_t Release() override { return static_cast<std::uint32_t>(--m_refs); }

    // S_FALSE when the end of the bytes cut the read short.
    platform::HRESULT Read(void* out, std::uint32_t size, std::uint32_t* read) override {
        const std::string_view bytes = Bytes();
        const std::uint64_t left = m_position < bytes.size() ? bytes.size() - m_position : 0;
        const auto count =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(std::min(size, m_readPiece), left));
        if (count != 0) {
            std::memcpy(out, bytes.data() + m_position, count);
        }
        m_position += count;
        if (read != nullptr) {
            *read = count;
        }
        return count < size && count == left ? platform::S_FALSE : platform::S_OK;
    }
    platform::HRESULT Write(const void* in, std::uint32_t size, std::uint32_t* written) override {
        const std::uint64_t room = m_writeLimit > m_position ? m_writeLimit - m_position : 0;
        std::uint32_t count = m_shortWrites && size > 1 ? size / 2 : size;
        count = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, room));
        if (!m_discardWrites && count != 0) {
            Own();
            if (m_position + count > m_data.size()) {
                m_data.resize(m_position + count);
            }
            std::memcpy(m_data.data() + m_position, in, count);
        }
        m_position += count;
        m_written += count;
        if (written != nullptr) {
            *written = count;
        }
        return count == 0 && size != 0 ? platform::STG_E_CANTSAVE : platform::S_OK;
    }
    platform::HRESULT Seek(std::int64_t move, std::uint32_t origin,
                           std::uint64_t* newPosition) override {
        const std::int64_t base = origin == platform::STREAM_SEEK_SET ? 0
                                  : origin == platform::STREAM_SEEK_CUR
                                      ? static_cast<std::int64_t>(m_position)
                                      : static_cast<std::int64_t>(Bytes().size());
        if (base + move < 0) {
            return platform::STG_E_INVALIDFUNCTION;
        }
        m_position = static_cast<std::uint64_t>(base + move);
        if (newPosition != nullptr) {
            *newPosition = m_position;
        }
        return platform::S_OK;
    }
    platform::HRESULT SetSize(std::uint64_t size) override {
        Own();
        m_data.resize(size);
        return platform::S_OK;
    }
    platform::HRESULT CopyTo(platform::IStream*, std::uint64_t, std::uint64_t*,
                             std::uint64_t*) override {
        return platform::E_NOTIMPL;
    }
    platform::HRESULT Commit(std::uint32_t) override { return platform::S_OK; }
    platform::HRESULT Revert() override { return platform::E_NOTIMPL; }
    platform::HRESULT LockRegion(std::uint64_t, std::uint64_t, std::uint32_t) override {
        return platform::E_NOTIMPL;
    }
    platform::HRESULT UnlockRegion(std::uint64_t, std::uint64_t, std::uint32_t) override {
        return platform::E_NOTIMPL;
    }
    platform::HRESULT Stat(platform::STATSTG* stat, std::uint32_t) override {
        if (m_statFails) {
            return platform::E_FAIL;
        }
        std::memset(stat, 0, sizeof *stat);
        stat->cbSize = Bytes().size();
        stat->type = platform::STGTY_STREAM;
        return platform::S_OK;
    }
    platform::HRESULT Clone(platform::IStream**) override { return platform::E_NOTIMPL; }

private:
    static constexpr std::uint64_t kUnlimited = ~std::uint64_t{0};

    std::string_view Bytes() const { return m_isBorrowed ? m_borrowed : std::string_view(m_data); }
    void Own() {
        if (m_isBorrowed) {
            m_data.assign(m_borrowed);
            m_isBorrowed = false;
        }
    }

    std::string m_data;
    std::string_view m_borrowed;
    bool m_isBorrowed = false;
    std::uint64_t m_position = 0;
    std::uint64_t m_written = 0;
    bool m_offersInterface = true;
    bool m_statFails = false;
    std::uint64_t m_writeLimit = kUnlimited;
    bool m_shortWrites = false;
    bool m_discardWrites = false;
    std::uint32_t m_readPiece = ~std::uint32_t{0};
    std::atomic<int> m_refs{1};
};

}  // namespace vreltest
