// zlib and raw deflate codecs over the system's zlib: each step hands the blocks to deflate or
// inflate with a sync flush, so every drained call ends on a byte boundary.
// Truncated data ends normally: when the input runs out before zlib's end of stream, decoding
// stops with what was decoded and no error, so a caller that needs the data whole must check
// the decoded length (or its own checksum) itself.
// Not synchronised: a codec belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <memory>

#include "VrelCompression/BaseCompression.h"

struct z_stream_s;

namespace VrelCompression {

class ZLib : public BaseCompression {
public:
    // The level is not checked here: zlib refuses a bad one at the first compression step.
    explicit ZLib(int level = 1, int memLevel = 8, int windowBits = 15);
    // Stream forms: 65,536-byte blocks; a level outside 1..9 is refused at once.
    ZLib(std::istream& in, std::ostream& out, int level, int memLevel, int windowBits);
    ZLib(Vrel::BinaryStreamBufT<unsigned>& in, Vrel::BinaryStreamBufT<unsigned>& out, int level,
         int memLevel, int windowBits);
    ~ZLib() override;

protected:
    void vCompressInit(BuffersInfo& buffers) override;
    void vCompress(BuffersInfo& buffers) override;
    bool vCompressEnd(BuffersInfo& buffers) override;
    void vResetCompress(BuffersInfo& buffers) override;
    void vDecompressInit(BuffersInfo& buffers) override;
    bool vDecompress(BuffersInfo& buffers) override;
    bool vDecompressEnd(BuffersInfo& buffers) override;
    void vResetDecompress(BuffersInfo& buffers) override;

    // Starts (or restarts) a stream with the given window bits; negative means raw deflate.
    void CompressInitWith(BuffersInfo& buffers, int windowBits);
    void DecompressInitWith(BuffersInfo& buffers, int windowBits);

    // Passes Z_OK and Z_STREAM_END; any other result raises the library's zlib error.
    int Call(int result, const char* file, int line) const;
    void Copy(z_stream_s* stream, const BuffersInfo& buffers) const;
    void Copy(BuffersInfo& buffers, const z_stream_s* stream) const;

private:
    struct DeflateEnd {
        void operator()(z_stream_s* stream) const;
    };
    struct InflateEnd {
        void operator()(z_stream_s* stream) const;
    };

    std::int32_t m_level;
    std::int32_t m_memLevel;
    std::int32_t m_windowBits;
    bool m_inflateFinished = false;
    int m_lastDeflateResult = 0;  // Z_OK
    std::unique_ptr<z_stream_s, DeflateEnd> m_deflate;
    std::unique_ptr<z_stream_s, InflateEnd> m_inflate;
};

// Raw deflate, as inside ZIP archives: no zlib header and no checksum.
class ZIPZLib : public ZLib {
public:
    explicit ZIPZLib(int level = 1);
    ZIPZLib(std::istream& in, std::ostream& out, int level);
    ZIPZLib(Vrel::BinaryStreamBufT<unsigned>& in, Vrel::BinaryStreamBufT<unsigned>& out, int level);

protected:
    void vCompressInit(BuffersInfo& buffers) override;
    void vDecompressInit(BuffersInfo& buffers) override;
};

}  // namespace VrelCompression
