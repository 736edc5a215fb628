/*
 * Helpers that copy, read and write COM-style streams in blocks of up to 64 KB, plus a wrapper
 * that presents a vcl stream through such an interface. Failures come back as false, and data
 * already moved by then is not undone.
 */
#include "readers/extractors/StreamHelpers.h"

#include <vector>

namespace Readers {

namespace {
constexpr std::uint32_t kCopyBlock = 65536;
constexpr std::uint64_t kMaxWholeRead = 256u << 20;
}  // namespace

void Rewind(platform::IStream* stream) {
    stream->Seek(0, platform::STREAM_SEEK_SET, nullptr);
}

// Leaves size untouched on failure. The no-name flag spares the caller a name string to free.
bool StreamSize(platform::IStream* stream, std::uint64_t& size) {
    platform::STATSTG stat{};
    if (!platform::Succeeded(stream->Stat(&stat, platform::STATFLAG_NONAME))) {
        return false;
    }
    size = stat.cbSize;
    return true;
}

// Copies from the source's current position, without rewinding. The optional counts are filled on
// failure too, so a caller can see how far the copy got.
bool CopyWhole(platform::IStream* source, platform::IStream* target, std::uint64_t* read,
               std::uint64_t* written) {
    std::vector<unsigned char> block(kCopyBlock);
    std::uint64_t totalRead = 0;
    std::uint64_t totalWritten = 0;
    bool ok = true;
    for (;;) {
        std::uint32_t got = 0;
        if (!platform::Succeeded(source->Read(block.data(), kCopyBlock, &got))) {
            ok = false;
            break;
        }
        if (got == 0) {
            break;
        }
        totalRead += got;
        std::uint32_t put = 0;
        const bool wrote = platform::Succeeded(target->Write(block.data(), got, &put));
        totalWritten += put;
        // A write may succeed yet take fewer bytes; that counts as failure.
        if (!wrote || put != got) {
            ok = false;
            break;
        }
    }
    if (read != nullptr) {
        *read = totalRead;
    }
    if (written != nullptr) {
        *written = totalWritten;
    }
    return ok;
}

// Splits the data because one Write takes a 32-bit count: 150000 bytes go out as 65536, 65536 and
// 18928. A size of 0 succeeds without writing.
bool WriteAll(platform::IStream* target, const void* data, std::uint64_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const std::uint32_t piece =
            size > kCopyBlock ? kCopyBlock : static_cast<std::uint32_t>(size);
        std::uint32_t put = 0;
        if (!platform::Succeeded(target->Write(bytes, piece, &put)) || put != piece) {
            return false;
        }
        bytes += piece;
        size -= piece;
    }
    return true;
}

// Unlike CopyWhole, starts at the beginning of the stream. On false, bytes may hold a partial
// content.
bool ReadWhole(platform::IStream* source, std::string& bytes) {
    bytes.clear();
    Rewind(source);
    std::vector<char> block(kCopyBlock);
    for (;;) {
        std::uint32_t got = 0;
        if (!platform::Succeeded(source->Read(block.data(), kCopyBlock, &got))) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        // Checked before appending, so exactly 256 MB is accepted and one byte more fails.
        if (bytes.size() + got > kMaxWholeRead) {
            return false;
        }
        bytes.append(block.data(), got);
    }
}

TStreamInterface::TStreamInterface(vcl::TStream& stream)
    : m_adapter(new vcl::TStreamAdapter(&stream)) {
    m_adapter->AddRef();
}

TStreamInterface::~TStreamInterface() {
    // Balances the constructor's AddRef; the adapter is reference-counted, so it is released, not
    // deleted.
    m_adapter->Release();
}

}  // namespace Readers
