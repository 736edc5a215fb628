// Small operations on IStream interfaces for the conversion binding and the extractors: rewind,
// size, whole copies, and an IStream over one of our streams held for a scope.
// One thread at a time per stream, as the streams themselves.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Com.h"
#include "vcl/Stream.h"
#include "vcl/StreamAdapter.h"

namespace Readers {

void Rewind(platform::IStream* stream);
// The size from the stream's status; false when the status call fails.
bool StreamSize(platform::IStream* stream, std::uint64_t& size);
// Copies from the source's position to its end; the counts of bytes read and written. False
// when a read or a write failed or wrote less than it was given.
bool CopyWhole(platform::IStream* source, platform::IStream* target, std::uint64_t* read = nullptr,
               std::uint64_t* written = nullptr);
bool WriteAll(platform::IStream* target, const void* data, std::uint64_t size);
// The stream from its start; false when a read failed or it is larger than 256 MiB.
bool ReadWhole(platform::IStream* source, std::string& bytes);

// An IStream over a stream of ours (not owned), released at the end of the scope.
class TStreamInterface {
public:
    explicit TStreamInterface(vcl::TStream& stream);
    ~TStreamInterface();
    TStreamInterface(const TStreamInterface&) = delete;
    TStreamInterface& operator=(const TStreamInterface&) = delete;
    platform::IStream* Get() const { return m_adapter; }

private:
    vcl::TStreamAdapter* m_adapter;
};

}  // namespace Readers
