// COM streams for the tests: an IStream over a byte string (reads, writes, seeks), which can
// be told to refuse writes, and an object that gives no IStream.
#pragma once

#include <atomic>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "VrelBase/BinaryStreamBuf.h"
#include "platform/Com.h"

namespace DudovOduvuzaruvNS::testing {

class MemoryStream : public platform::IStream {
public:
    explicit MemoryStream(std::string data = std::string()) : m_data(std::move(data)) {}
    virtual ~MemoryStream() = default;

    const std::string& Data() const { return m_data; }
    void RefuseWrites(bool refuse) { m_refuseWrites = refuse; }
    void AcceptShortWrites(bool shortWrites) { m_shortWrites = shortWrites; }
    int References() const { return m_refs.load(); }

    platform::HRESULT QueryInterface(const platform::IID& iid, void** object) override {
        if (iid == platform::IID_IStream || iid == platform::IID_IUnknown ||
            iid == platform::IID_ISequentialStream) {
            *object = static_cast<platform::IStream*>(this);
            AddRef();
            return platform::S_OK;
        }
        *object = nullptr;
        return platform::E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return static_cast<std::uint32_t>(++m_refs); }
    std::uint32_t Release() override { return static_cast<std::uint32_t>(--m_refs); }

    platform::HRESULT Read(void* data, std::uint32_t size, std::uint32_t* read) override {
        const std::size_t left = m_position < m_data.size() ? m_data.size() - m_position : 0;
        const std::size_t count = std::min<std::size_t>(size, left);
        std::memcpy(data, m_data.data() + m_position, count);
        m_position += count;
        if (read != nullptr) {
            *read = static_cast<std::uint32_t>(count);
        }
        return count == size ? platform::S_OK : platform::S_FALSE;
    }
    platform::HRESULT Write(const void* data, std::uint32_t size, std::uint32_t* written) override {
        if (m_refuseWrites) {
            if (written != nullptr) {
                *written = 0;
            }
            return platform::STG_E_CANTSAVE;
        }
        const std::uint32_t count = m_shortWrites && size > 1 ? size / 2 : size;
        if (m_position + count > m_data.size()) {
            m_data.resize(m_position + count);
        }
        std::memcpy(m_data.data() + m_position, data, count);
        m_position += count;
        if (written != nullptr) {
            *written = count;
        }
        return platform::S_OK;
    }
    platform::HRESULT Seek(std::int64_t move, std::uint32_t origin,
                           std::uint64_t* newPosition) override {
        std::int64_t base = origin == platform::STREAM_SEEK_SET ? 0
                            : origin == platform::STREAM_SEEK_CUR
                                ? static_cast<std::int64_t>(m_position)
                                : static_cast<std::int64_t>(m_data.size());
        if (base + move < 0) {
            return platform::STG_E_INVALIDFUNCTION;
        }
        m_position = static_cast<std::size_t>(base + move);
        if (newPosition != nullptr) {
            *newPosition = m_position;
        }
        return platform::S_OK;
    }
    platform::HRESULT SetSize(std::uint64_t size) override {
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
        std::memset(stat, 0, sizeof *stat);
        stat->cbSize = m_data.size();
        stat->type = platform::STGTY_STREAM;
        return platform::S_OK;
    }
    platform::HRESULT Clone(platform::IStream**) override { return platform::E_NOTIMPL; }

private:
    std::string m_data;
    std::size_t m_position = 0;
    bool m_refuseWrites = false;
    bool m_shortWrites = false;
    std::atomic<int> m_refs{1};
};

// An object that answers no interface but IUnknown.
class NotAStream : public platform::IUnknown {
public:
    platform::HRESULT QueryInterface(const platform::IID&, void** object) override {
        *object = nullptr;
        return platform::E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }
};

// Everything a byte buffer holds, read from its start.
inline std::string Contents(Vrel::BinaryStreamBuf& buffer) {
    std::string text(buffer.Size(), '\0');
    buffer.SeekG(0, Vrel::BinaryStreamBuf::Begin, Vrel::BinaryStreamBuf::Forward);
    if (!text.empty()) {
        buffer.Get(text.data(), static_cast<unsigned>(text.size()));
    }
    return text;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The UTF-16LE bytes of a text output as a narrow string of its ASCII units (others as '?').
inline std::u16string Utf16Le(const std::string& bytes) {
    std::u16string text(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                        (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    }
    return text;
}

// UTF-8 of text whose characters are all in the Basic Multilingual Plane.
inline std::string Utf8(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

inline std::string Ascii(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {
        out += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return out;
}

}  // namespace DudovOduvuzaruvNS::testing
