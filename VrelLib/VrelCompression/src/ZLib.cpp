/*
 * Wraps zlib's deflate and inflate as a block codec, with a variant for raw deflate data. An init
 * call creates the zlib stream on first use and resets it afterwards; the later steps load the
 * caller's buffer positions into the stream, run zlib and copy the new positions back. Return
 * codes go through one check that throws, except at the end of decompression, where an error
 * simply ends the data. Compression and decompression keep separate streams, so one object can
 * hold both.
 */
#include "VrelCompression/ZLib.h"

#include <zlib.h>

#include <cstring>
#include <limits>

#include "CompressionErrors.h"
#include "VrelBase/MessageInfo.h"
#include "VrelCompressionMsg.h"
#include "VrelMem/MemoryPool.h"

namespace VrelCompression {

namespace {

constexpr const char kSourceFile[] = "ZLib.cpp";
// A negative window size tells zlib to use raw deflate, without header or checksum; 15 stands for
// a 32 KB window.
constexpr int kRawWindowBits = -15;

// zlib's allocations go to the process pool, zero-filled.
voidpf PoolAlloc(voidpf, uInt items, uInt size) {
    // Matters where size_t has 32 bits: 65536 items of 65536 bytes would wrap to 0. zlib reports
    // the null result as a memory error.
    if (size != 0 && items > std::numeric_limits<std::size_t>::max() / size) {
        return Z_NULL;
    }
    const std::size_t bytes = static_cast<std::size_t>(items) * size;
    void* block = MemoryPool::New(bytes);
    if (block != nullptr) {
        std::memset(block, 0, bytes);
    }
    return block;
}

void PoolFree(voidpf, voidpf block) {
    MemoryPool::Delete(block);
}

// The allocators must be set before the init call, which already allocates through them. The
// z_stream itself comes from plain new, so it is released with delete and not through the pool.
z_stream* NewStream() {
    auto* stream = new z_stream;
    std::memset(stream, 0, sizeof *stream);
    stream->zalloc = PoolAlloc;
    stream->zfree = PoolFree;
    stream->opaque = Z_NULL;
    return stream;
}

// Narrower than zlib's own range, which also accepts 0 for no compression and -1 for the default
// level.
int CheckedLevel(int level) {
    if (level < 1 || level > 9) {
        throw CompressionInvalidCompressionLevelException();
    }
    return level;
}

}  // namespace

void ZLib::DeflateEnd::operator()(z_stream_s* stream) const {
    // zlib's inner state has to be freed first, while the structure pointing to it still exists.
    deflateEnd(stream);
    delete stream;
}

void ZLib::InflateEnd::operator()(z_stream_s* stream) const {
    inflateEnd(stream);
    delete stream;
}

// The level is not checked here; one that zlib refuses shows up as a CompressionException from the
// first compression init.
ZLib::ZLib(int level, int memLevel, int windowBits)
    : BaseCompression(kBufferSize16K),
      m_level(level),
      m_memLevel(memLevel),
      m_windowBits(windowBits) {}

ZLib::ZLib(std::istream& in, std::ostream& out, int level, int memLevel, int windowBits)
    : BaseCompression(in, out, kBufferSize64K),
      m_level(CheckedLevel(level)),
      m_memLevel(memLevel),
      m_windowBits(windowBits) {}

ZLib::ZLib(Vrel::BinaryStreamBufT<unsigned>& in, Vrel::BinaryStreamBufT<unsigned>& out, int level,
           int memLevel, int windowBits)
    : BaseCompression(in, out, kBufferSize64K),
      m_level(CheckedLevel(level)),
      m_memLevel(memLevel),
      m_windowBits(windowBits) {}

ZLib::~ZLib() = default;

// Lets success and end of stream through and throws for everything else. That includes
// Z_BUF_ERROR, which zlib returns when it can make no progress, so callers avoid calls without
// input or output room.
int ZLib::Call(int result, const char* file, int line) const {
    if (result == Z_OK || result == Z_STREAM_END) {
        return result;
    }
    Vrel::SmartPtr<Vrel::MessageInfo> info(new Vrel::MessageInfo(
        VrelCompressionMsg::kModule, VrelCompressionMsg::ZLIB_ERROR, file, line));
    info->AddParameter(std::string(file));
    info->AddParameter(line);
    info->AddParameter(result);
    throw CompressionException(info);
}

void ZLib::Copy(z_stream_s* stream, const BuffersInfo& buffers) const {
    stream->next_in = buffers.input + buffers.inputPosition;
    stream->avail_in = buffers.inputLength - buffers.inputPosition;
    stream->next_out = buffers.output + buffers.outputLength;
    stream->avail_out = buffers.outputSize - buffers.outputLength;
}

// Turns zlib's remaining counts back into positions: with 100 input bytes and 20 still available,
// the input position becomes 80.
void ZLib::Copy(BuffersInfo& buffers, const z_stream_s* stream) const {
    buffers.inputPosition = buffers.inputLength - stream->avail_in;
    buffers.outputLength = buffers.outputSize - stream->avail_out;
}

// ---- Compression ----

void ZLib::CompressInitWith(BuffersInfo& buffers, int windowBits) {
    buffers.outputLength = 0;
    buffers.inputPosition = 0;
    m_lastDeflateResult = Z_OK;
    if (!m_deflate) {
        // Held by a plain unique_ptr until the init succeeds. If Call throws, only the structure
        // is deleted, because deflateEnd belongs to an initialised stream.
        std::unique_ptr<z_stream> stream(NewStream());
        Call(deflateInit2(stream.get(), m_level, Z_DEFLATED, windowBits, m_memLevel,
                          Z_DEFAULT_STRATEGY),
             kSourceFile, __LINE__);
        m_deflate.reset(stream.release());
        return;
    }
    // Resetting keeps the allocated state along with its level and window size; windowBits counts
    // only when the stream is created.
    Call(deflateReset(m_deflate.get()), kSourceFile, __LINE__);
}

void ZLib::vCompressInit(BuffersInfo& buffers) {
    CompressInitWith(buffers, m_windowBits);
}

void ZLib::vCompress(BuffersInfo& buffers) {
    if (!m_deflate) {
        // Z_STREAM_ERROR makes Call throw, so the code below can rely on a stream.
        Call(Z_STREAM_ERROR, kSourceFile, __LINE__);
    }
    // Stops when either side runs out. All input may be taken while deflate still holds output
    // that did not fit; that comes out in a later call or in vCompressEnd.
    while (InputRemaining(buffers) != 0 && OutputRemaining(buffers) != 0 &&
           m_lastDeflateResult != Z_STREAM_END) {
        Copy(m_deflate.get(), buffers);
        const int result = deflate(m_deflate.get(), Z_SYNC_FLUSH);
        // Positions are copied back before the result is checked, so they are up to date even when
        // Call throws.
        Copy(buffers, m_deflate.get());
        m_lastDeflateResult = Call(result, kSourceFile, __LINE__);
    }
}

// Returns false while output is still pending; the caller empties the output buffer and calls
// again until it gets true. There must be output room on entry, since zlib answers a full buffer
// with Z_BUF_ERROR and Call throws.
bool ZLib::vCompressEnd(BuffersInfo& buffers) {
    if (!m_deflate) {
        Call(Z_STREAM_ERROR, kSourceFile, __LINE__);
    }
    Copy(m_deflate.get(), buffers);
    const int result = deflate(m_deflate.get(), Z_FINISH);
    Copy(buffers, m_deflate.get());
    m_lastDeflateResult = Call(result, kSourceFile, __LINE__);
    return m_lastDeflateResult == Z_STREAM_END;
}

// Unlike an init, this leaves the buffer positions alone and creates no stream.
void ZLib::vResetCompress(BuffersInfo&) {
    if (m_deflate) {
        Call(deflateReset(m_deflate.get()), kSourceFile, __LINE__);
        m_lastDeflateResult = Z_OK;
    }
}

// ---- Decompression ----

void ZLib::DecompressInitWith(BuffersInfo& buffers, int windowBits) {
    buffers.outputLength = 0;
    buffers.inputPosition = 0;
    if (!m_inflate) {
        std::unique_ptr<z_stream> stream(NewStream());
        Call(inflateInit2(stream.get(), windowBits), kSourceFile, __LINE__);
        m_inflate.reset(stream.release());
    } else {
        Call(inflateReset(m_inflate.get()), kSourceFile, __LINE__);
    }
    m_inflateFinished = false;
}

void ZLib::vDecompressInit(BuffersInfo& buffers) {
    DecompressInitWith(buffers, m_windowBits);
}

// Returns true once the compressed stream has ended, leaving input behind that end unread. Further
// calls return true without touching the buffers until an init or reset.
bool ZLib::vDecompress(BuffersInfo& buffers) {
    if (!m_inflate) {
        Call(Z_STREAM_ERROR, kSourceFile, __LINE__);
    }
    if (m_inflateFinished) {
        return true;
    }
    while (InputRemaining(buffers) != 0 && OutputRemaining(buffers) != 0) {
        Copy(m_inflate.get(), buffers);
        const int result = inflate(m_inflate.get(), Z_SYNC_FLUSH);
        Copy(buffers, m_inflate.get());
        if (Call(result, kSourceFile, __LINE__) == Z_STREAM_END) {
            m_inflateFinished = true;
            return true;
        }
    }
    return false;
}

// Fetches decoded bytes that inflate still holds after the input is used up. The output buffer
// needs free space, or the lack of progress is taken for the end.
bool ZLib::vDecompressEnd(BuffersInfo& buffers) {
    if (!m_inflateFinished && m_inflate) {
        // Unchecked: a clean end, no progress (truncated data) and an error alike end here.
        Copy(m_inflate.get(), buffers);
        const int result = inflate(m_inflate.get(), Z_SYNC_FLUSH);
        Copy(buffers, m_inflate.get());
        // Z_OK means inflate made progress and may have more, so the method returns false and
        // expects another call.
        if (result != Z_OK) {
            m_inflateFinished = true;
        }
    } else if (!m_inflate) {
        m_inflateFinished = true;
    }
    return m_inflateFinished;
}

void ZLib::vResetDecompress(BuffersInfo&) {
    if (m_inflate) {
        Call(inflateReset(m_inflate.get()), kSourceFile, __LINE__);
    }
    m_inflateFinished = false;
}

// ---- Raw deflate ----

ZIPZLib::ZIPZLib(int level) : ZLib(level, 8, 15) {}

// The 15 passed on here does not decide the format, because both init overrides below supply the
// raw window size instead.
ZIPZLib::ZIPZLib(std::istream& in, std::ostream& out, int level) : ZLib(in, out, level, 8, 15) {}

ZIPZLib::ZIPZLib(Vrel::BinaryStreamBufT<unsigned>& in, Vrel::BinaryStreamBufT<unsigned>& out,
                 int level)
    : ZLib(in, out, level, 8, 15) {}

void ZIPZLib::vCompressInit(BuffersInfo& buffers) {
    CompressInitWith(buffers, kRawWindowBits);
}

void ZIPZLib::vDecompressInit(BuffersInfo& buffers) {
    DecompressInitWith(buffers, kRawWindowBits);
}

}  // namespace VrelCompression
