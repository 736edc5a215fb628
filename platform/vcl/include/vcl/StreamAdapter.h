// An IStream over a stream of ours, for code that hands streams to COM-style interfaces.
// The adapter holds the stream by reference or owns it; one thread at a time.
#pragma once

#include <atomic>

#include "platform/Com.h"
#include "vcl/Stream.h"

namespace vcl {

enum class TStreamOwnership { soReference, soOwned };

class TStreamAdapter : public platform::IStream {
public:
    TStreamAdapter(TStream* stream, TStreamOwnership ownership = TStreamOwnership::soReference);
    virtual ~TStreamAdapter();
    TStreamAdapter(const TStreamAdapter&) = delete;
    TStreamAdapter& operator=(const TStreamAdapter&) = delete;

    platform::HRESULT QueryInterface(const platform::IID& iid, void** object) override;
    std::uint32_t AddRef() override;
    // The last release deletes the adapter (and an owned stream).
    std::uint32_t Release() override;

    // S_OK with the count moved; S_FALSE (read) or STG_E_CANTSAVE (write) when the stream
    // raised; STG_E_INVALIDPOINTER for a null buffer.
    platform::HRESULT Read(void* data, std::uint32_t size, std::uint32_t* read) override;
    platform::HRESULT Write(const void* data, std::uint32_t size, std::uint32_t* written) override;
    platform::HRESULT Seek(std::int64_t move, std::uint32_t origin,
                           std::uint64_t* newPosition) override;
    // E_FAIL when the stream did not take the size.
    platform::HRESULT SetSize(std::uint64_t newSize) override;
    platform::HRESULT CopyTo(platform::IStream* target, std::uint64_t size, std::uint64_t* read,
                             std::uint64_t* written) override;
    platform::HRESULT Commit(std::uint32_t flags) override;
    platform::HRESULT Revert() override;
    platform::HRESULT LockRegion(std::uint64_t offset, std::uint64_t size,
                                 std::uint32_t type) override;
    platform::HRESULT UnlockRegion(std::uint64_t offset, std::uint64_t size,
                                   std::uint32_t type) override;
    platform::HRESULT Stat(platform::STATSTG* stat, std::uint32_t flags) override;
    platform::HRESULT Clone(platform::IStream** clone) override;

    TStream* Stream() const { return m_stream; }

private:
    TStream* m_stream;
    TStreamOwnership m_ownership;
    std::atomic<std::uint32_t> m_refCount{0};
};

}  // namespace vcl
