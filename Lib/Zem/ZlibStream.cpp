/*
 * Packs a stream into a four-byte header followed by zlib data, and unpacks it again, in steps of
 * 4096 bytes. Compression writes the header at the target's start and the data right after it;
 * decompression checks the header first and returns false if it differs. Failures inside zlib and
 * data that ends early raise exceptions, and by then part of the output may already be in the
 * target.
 */
#include "Zem/ZlibStream.h"

#include <zlib.h>

#include <cstring>

namespace Zem {

namespace {

// Writer and reader share these bytes; changing them makes data written earlier unreadable here.
constexpr std::uint8_t kHeader[4] = {'Z', 'S', 1, 0};
constexpr std::int32_t kStep = 4096;

}  // namespace

void WriteZlibStreamHeader(vcl::TStream& stream) {
    stream.SetPosition(0);
    stream.WriteBuffer(kHeader, 4);
}

bool ReadZlibStreamHeader(vcl::TStream& stream) {
    // On a match the stream is left at position 4, where the zlib data begins; otherwise it goes
    // back to where it was.
    const std::int64_t position = stream.GetPosition();
    stream.SetPosition(0);
    std::uint8_t bytes[4];
    if (stream.Read(bytes, 4) == 4 && std::memcmp(bytes, kHeader, 4) == 0) {
        return true;
    }
    stream.SetPosition(position);
    return false;
}

bool ZlibCompressStream(vcl::TStream& source, vcl::TStream& target) {
    WriteZlibStreamHeader(target);
    z_stream z{};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) {
        throw EZCompressionError(std::string("Compression error"));
    }
    // Frees zlib's state on each way out, including exceptions from the streams. It is declared
    // only after deflateInit has succeeded.
    struct End {
        z_stream& z;
        ~End() { deflateEnd(&z); }
    } end{z};
    std::uint8_t in[kStep];
    std::uint8_t out[kStep];
    int flush = Z_NO_FLUSH;
    do {
        const std::int32_t n = source.Read(in, kStep);
        // The end of the source shows only as an empty read, so a last pass without input finishes
        // the data. With full reads, 5000 bytes arrive as 4096, 904 and 0; an empty source still
        // gives valid zlib data.
        flush = n <= 0 ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = in;
        z.avail_in = n > 0 ? static_cast<uInt>(n) : 0;
        // A full output buffer may mean more is waiting; space left over means the input is used
        // up and can be replaced.
        do {
            z.next_out = out;
            z.avail_out = kStep;
            const int rc = deflate(&z, flush);
            // Z_BUF_ERROR is let through: it only says that nothing was left to do after a buffer
            // that was filled exactly.
            if (rc == Z_STREAM_ERROR) {
                throw EZCompressionError(std::string("Compression error"));
            }
            target.WriteBuffer(out, kStep - static_cast<std::int32_t>(z.avail_out));
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
    return true;
}

bool ZlibCompressFile(const std::string& fileName, vcl::TStream& target) {
    vcl::TFileStream source(fileName, vcl::fmOpenRead);
    return ZlibCompressStream(source, target);
}

bool ZlibDecompressStream(vcl::TStream& source, vcl::TStream& target) {
    if (!ReadZlibStreamHeader(source)) {
        return false;
    }
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        throw EZDecompressionError(std::string("Decompression error"));
    }
    struct End {
        z_stream& z;
        ~End() { inflateEnd(&z); }
    } end{z};
    std::uint8_t in[kStep];
    std::uint8_t out[kStep];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        // Input is refilled only once used up, since one block can expand into many output
        // buffers.
        if (z.avail_in == 0) {
            const std::int32_t n = source.Read(in, kStep);
            if (n <= 0) {
                throw EZDecompressionError(std::string("Decompression error: data ends early"));
            }
            z.next_in = in;
            z.avail_in = static_cast<uInt>(n);
        }
        z.next_out = out;
        z.avail_out = kStep;
        rc = inflate(&z, Z_NO_FLUSH);
        // Besides damaged data, this also refuses data that needs a preset dictionary.
        if (rc != Z_OK && rc != Z_STREAM_END) {
            throw EZDecompressionError(std::string("Decompression error: damaged data"));
        }
        target.WriteBuffer(out, kStep - static_cast<std::int32_t>(z.avail_out));
    }
    return true;
}

bool ZlibDecompressToFile(vcl::TStream& source, const std::string& fileName) {
    vcl::TFileStream target(fileName, vcl::fmCreate);
    return ZlibDecompressStream(source, target);
}

}  // namespace Zem
