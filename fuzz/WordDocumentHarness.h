// One fuzz input through the conversion library's flat entry point as a Word document, to text
// and XHTML with the field array; shared by the libFuzzer target and the test that replays its
// committed inputs. Any result code is fine; a crash, a hang or a leak is not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "converters/DocFilters.h"

namespace fuzzharness {

class FuzzStream : public platform::IStream {
public:
    FuzzStream(const std::uint8_t* data, std::size_t size) : m_input(data), m_size(size) {}
    virtual ~FuzzStream() = default;

    platform::HRESULT QueryInterface(const platform::IID& iid, void** object) override {
        *object = iid == platform::IID_IStream ? static_cast<platform::IStream*>(this) : nullptr;
        return *object != nullptr ? platform::S_OK : platform::E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return 2; }
    std::uint32_t Release() override { return 1; }
    platform::HRESULT Read(void* data, std::uint32_t size, std::uint32_t* read) override {
        const std::size_t count = std::min<std::size_t>(size, m_size - m_position);
        if (count != 0) {
            std::memcpy(data, m_input + m_position, count);
        }
        m_position += count;
        *read = static_cast<std::uint32_t>(count);
        return count == size ? platform::S_OK : platform::S_FALSE;
    }
    platform::HRESULT Write(const void*, std::uint32_t size, std::uint32_t* written) override {
        m_written += size;
        if (written != nullptr) {
            *written = size;
        }
        return platform::S_OK;
    }
    platform::HRESULT Seek(std::int64_t, std::uint32_t, std::uint64_t*) override {
        return platform::E_NOTIMPL;
    }
    platform::HRESULT SetSize(std::uint64_t) override { return platform::E_NOTIMPL; }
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
    platform::HRESULT Stat(platform::STATSTG*, std::uint32_t) override {
        return platform::E_NOTIMPL;
    }
    platform::HRESULT Clone(platform::IStream**) override { return platform::E_NOTIMPL; }

    std::size_t Written() const { return m_written; }

private:
    const std::uint8_t* m_input;
    std::size_t m_size;
    std::size_t m_position = 0;
    std::size_t m_written = 0;
};

// Returns the result code of the conversion of the input as the given MIME type.
inline platform::HRESULT ConvertFuzzDocument(const char16_t* mimeType, const std::uint8_t* data,
                                             std::size_t size) {
    FuzzStream input(data, size);
    FuzzStream text(nullptr, 0);
    FuzzStream html(nullptr, 0);
    std::uint32_t textPage = 0;
    std::uint32_t htmlPage = 0;
    platform::SAFEARRAY* fields = nullptr;
    const platform::HRESULT result =
        ConvertDocument(mimeType, &input, nullptr, &text, &textPage, &html, &htmlPage, &fields);
    platform::SafeArrayDestroy(fields);
    return result;
}

inline platform::HRESULT ConvertWordDocument(const std::uint8_t* data, std::size_t size) {
    return ConvertFuzzDocument(u"application/msword", data, size);
}

}  // namespace fuzzharness
