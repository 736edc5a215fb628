// An IStream over bytes in memory for the tests of the flat exports: it can refuse its
// interface, its size, or writes (all of them, or past a number of bytes).
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/Com.h"

namespace detection_test {

class MemoryStream : public platform::IStream {
public:
    explicit MemoryStream(std::string bytes = std::string()) : data(std::move(bytes)) {}
    virtual ~MemoryStream() = default;

    std::string data;
    std::uint64_t position = 0;
    bool offersStream = true;
    bool statFails = false;
    // Writes beyond this many bytes in all are refused (short, then failing).
    std::uint64_t writeLimit = ~std::uint64_t{0};
    // The most one read delivers (a pipe or a slow device gives less than asked).
    std::uint32_t readPiece = ~std::uint32_t{0};
    int references = 1;

    platform::HRESULT QueryInterface(const platform::IID& iid, void** object) override {
        if (offersStream && (std::memcmp(&iid, &platform::IID_IStream, sizeof iid) == 0 ||
                             std::memcmp(&iid, &platform::IID_IUnknown, sizeof iid) == 0)) {
            ++references;
            *object = static_cast<platform::IStream*>(this);
            return platform::S_OK;
        }
        *object = nullptr;
        return platform::E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return static_cast<std::uint32_t>(++references); }
    std::uint32_t Release() override { return static_cast<std::uint32_t>(--references); }

    platform::HRESULT Read(void* out, std::uint32_t size, std::uint32_t* read) override {
        const std::uint64_t left = position < data.size() ? data.size() - position : 0;
        const auto count =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(std::min(size, readPiece), left));
        std::memcpy(out, data.data() + position, count);
        position += count;
        *read = count;
        return platform::S_OK;
    }
    platform::HRESULT Write(const void* in, std::uint32_t size, std::uint32_t* written) override {
        const std::uint64_t room = writeLimit > data.size() ? writeLimit - data.size() : 0;
        const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(size, room));
        data.append(static_cast<const char*>(in), count);
        position = data.size();
        if (written != nullptr) {
            *written = count;
        }
        return count == 0 && size != 0 ? platform::STG_E_CANTSAVE : platform::S_OK;
    }
    platform::HRESULT Seek(std::int64_t move, std::uint32_t origin,
                           std::uint64_t* newPosition) override {
        const std::int64_t base = origin == platform::STREAM_SEEK_SET ? 0
                                  : origin == platform::STREAM_SEEK_CUR
                                      ? static_cast<std::int64_t>(position)
                                      : static_cast<std::int64_t>(data.size());
        position = static_cast<std::uint64_t>(std::max<std::int64_t>(0, base + move));
        if (newPosition != nullptr) {
            *newPosition = position;
        }
        return platform::S_OK;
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
    platform::HRESULT Stat(platform::STATSTG* stat, std::uint32_t) override {
        if (statFails) {
            return platform::E_FAIL;
        }
        *stat = platform::STATSTG{};
        stat->cbSize = data.size();
        return platform::S_OK;
    }
    platform::HRESULT Clone(platform::IStream**) override { return platform::E_NOTIMPL; }
};

}  // namespace detection_test
