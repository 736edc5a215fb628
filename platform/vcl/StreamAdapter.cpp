// The IStream adapter over a stream.
#include "vcl/StreamAdapter.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vcl {
namespace {

// Caps both the CopyTo buffer and a single transfer at 1,048,576 bytes, which also keeps the step
// well inside the signed 32-bit count that the stream takes.
constexpr std::uint32_t kCopyStep = 1024 * 1024;

}  // namespace

// The stream must not be null, since the methods below use it directly. With an ownership other
// than soOwned it must also outlive the adapter.
TStreamAdapter::TStreamAdapter(TStream* stream, TStreamOwnership ownership)
    : m_stream(stream), m_ownership(ownership) {}

TStreamAdapter::~TStreamAdapter() {
    if (m_ownership == TStreamOwnership::soOwned) {
        delete m_stream;
    }
}

platform::HRESULT TStreamAdapter::QueryInterface(const platform::IID& iid, void** object) {
    if (object == nullptr) {
        return platform::E_POINTER;
    }
    // One pointer serves these three ids, because the adapter answers as IUnknown and
    // ISequentialStream through its IStream base.
    if (iid == platform::IID_IUnknown || iid == platform::IID_ISequentialStream ||
        iid == platform::IID_IStream) {
        *object = static_cast<platform::IStream*>(this);
        // The returned pointer carries its own reference, which the caller gives back through
        // Release.
        AddRef();
        return platform::S_OK;
    }
    *object = nullptr;
    return platform::E_NOINTERFACE;
}

std::uint32_t TStreamAdapter::AddRef() {
    return ++m_refCount;
}

std::uint32_t TStreamAdapter::Release() {
    // The count is kept in a local because the member no longer exists after delete this.
    const std::uint32_t count = --m_refCount;
    if (count == 0) {
        delete this;
    }
    return count;
}

platform::HRESULT TStreamAdapter::Read(void* data, std::uint32_t size, std::uint32_t* read) {
    if (data == nullptr) {
        return platform::STG_E_INVALIDPOINTER;
    }
    // Exceptions must not cross the COM boundary, so failures of the stream are turned into result
    // codes here and in the methods below.
    try {
        // The stream takes a signed count. Without the clamp a size of 0x80000000 would arrive as
        // a negative number; with it the request becomes 2,147,483,647 bytes. A short count still
        // returns S_OK, so the caller has to look at the count in read.
        const std::int32_t count = m_stream->Read(
            data, static_cast<std::int32_t>(std::min<std::uint32_t>(size, 0x7FFFFFFF)));
        if (read != nullptr) {
            *read = static_cast<std::uint32_t>(count);
        }
        return platform::S_OK;
    } catch (const std::exception&) {
        return platform::S_FALSE;
    }
}

platform::HRESULT TStreamAdapter::Write(const void* data, std::uint32_t size,
                                        std::uint32_t* written) {
    if (data == nullptr) {
        return platform::STG_E_INVALIDPOINTER;
    }
    try {
        // Clamped as in Read, so one call passes on at most 2,147,483,647 bytes and written tells
        // how many the stream took.
        const std::int32_t count = m_stream->Write(
            data, static_cast<std::int32_t>(std::min<std::uint32_t>(size, 0x7FFFFFFF)));
        if (written != nullptr) {
            *written = static_cast<std::uint32_t>(count);
        }
        return platform::S_OK;
    } catch (const std::exception&) {
        return platform::STG_E_CANTSAVE;
    }
}

platform::HRESULT TStreamAdapter::Seek(std::int64_t move, std::uint32_t origin,
                                       std::uint64_t* newPosition) {
    // The origin is cast to TSeekOrigin unchanged, so that enum has to number its origins as the
    // STREAM_SEEK constants do. Larger values are refused before the cast.
    if (origin > platform::STREAM_SEEK_END) {
        return platform::STG_E_INVALIDFUNCTION;
    }
    try {
        const std::int64_t position = m_stream->Seek(move, static_cast<TSeekOrigin>(origin));
        if (newPosition != nullptr) {
            *newPosition = static_cast<std::uint64_t>(position);
        }
        return platform::S_OK;
    } catch (const std::exception&) {
        return platform::STG_E_INVALIDPOINTER;
    }
}

platform::HRESULT TStreamAdapter::SetSize(std::uint64_t newSize) {
    try {
        m_stream->SetSize(static_cast<std::int64_t>(newSize));
        // The size is read back because a stream might leave its size unchanged without throwing;
        // that case gives E_FAIL.
        return m_stream->GetSize() == static_cast<std::int64_t>(newSize) ? platform::S_OK
                                                                         : platform::E_FAIL;
    } catch (const std::exception&) {
        return platform::E_UNEXPECTED;
    }
}

// Copies from the current position of the stream in bounded steps. A size of 2,500,000 is moved as
// 1,048,576, 1,048,576 and 402,848 bytes; a size of 0 skips the loop and reports zero for both
// totals.
platform::HRESULT TStreamAdapter::CopyTo(platform::IStream* target, std::uint64_t size,
                                         std::uint64_t* read, std::uint64_t* written) {
    if (target == nullptr) {
        return platform::STG_E_INVALIDPOINTER;
    }
    std::uint64_t totalRead = 0;
    std::uint64_t totalWritten = 0;
    try {
        // Sized by the smaller of request and step, so a caller may pass a huge size to mean the
        // rest of the stream without a huge allocation.
        std::vector<unsigned char> buffer(
            static_cast<std::size_t>(std::min<std::uint64_t>(size, kCopyStep)));
        while (totalRead < size) {
            const auto step =
                static_cast<std::int32_t>(std::min<std::uint64_t>(size - totalRead, kCopyStep));
            const std::int32_t got = m_stream->Read(buffer.data(), step);
            // The end of the source before size bytes is no error: the copy stops and the totals
            // show how far it came.
            if (got <= 0) {
                break;
            }
            totalRead += static_cast<std::uint64_t>(got);
            std::uint32_t put = 0;
            const platform::HRESULT result =
                target->Write(buffer.data(), static_cast<std::uint32_t>(got), &put);
            totalWritten += put;
            if (!platform::Succeeded(result)) {
                return result;
            }
            // A short write ends the copy with S_OK. The source has then advanced further than the
            // target, which shows as a read total above the written one.
            if (put != static_cast<std::uint32_t>(got)) {
                break;
            }
        }
    } catch (const std::exception&) {
        return platform::E_UNEXPECTED;
    }
    if (read != nullptr) {
        *read = totalRead;
    }
    if (written != nullptr) {
        *written = totalWritten;
    }
    return platform::S_OK;
}

// Nothing is held back in the adapter, as Write hands its bytes straight to the stream, so there
// is nothing to commit.
platform::HRESULT TStreamAdapter::Commit(std::uint32_t) {
    return platform::S_OK;
}

platform::HRESULT TStreamAdapter::Revert() {
    return platform::STG_E_REVERTED;
}

platform::HRESULT TStreamAdapter::LockRegion(std::uint64_t, std::uint64_t, std::uint32_t) {
    return platform::STG_E_INVALIDFUNCTION;
}

platform::HRESULT TStreamAdapter::UnlockRegion(std::uint64_t, std::uint64_t, std::uint32_t) {
    return platform::STG_E_INVALIDFUNCTION;
}

platform::HRESULT TStreamAdapter::Stat(platform::STATSTG* stat, std::uint32_t) {
    if (stat == nullptr) {
        return platform::STG_E_INVALIDPOINTER;
    }
    try {
        // Clears the fields that are not set below, so the caller finds zeros and null pointers
        // there instead of stale memory.
        std::memset(static_cast<void*>(stat), 0, sizeof *stat);
        stat->type = platform::STGTY_STREAM;
        stat->cbSize = static_cast<std::uint64_t>(m_stream->GetSize());
        stat->grfLocksSupported = platform::LOCK_WRITE;
        return platform::S_OK;
    } catch (const std::exception&) {
        return platform::E_UNEXPECTED;
    }
}

// The result is nulled before the refusal, so a caller that ignores the code does not hold an
// uninitialized pointer.
platform::HRESULT TStreamAdapter::Clone(platform::IStream** clone) {
    if (clone != nullptr) {
        *clone = nullptr;
    }
    return platform::E_NOTIMPL;
}

}  // namespace vcl
