// The codec contract of the compression library: a codec consumes from an input block and
// produces into an output block, stopping whenever one runs out; the caller refills and drains
// and calls again. The base keeps the running totals and offers whole-stream drivers.
// Not synchronised: a codec and its buffers belong to one thread at a time.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "VrelBase/BaseException.h"
#include "VrelBase/BinaryStreamBuf.h"

namespace VrelCompression {

template <class T>
class OCompressedBufferT;
template <class T>
class ICompressedBufferT;

class BaseCompression {
public:
    // Byte counts of the blocks that the whole-stream drivers use.
    enum BufferSize : unsigned { kBufferSize16K = 16384, kBufferSize64K = 65536 };

    // The pair of blocks a codec works on. The bytes from inputPosition to inputLength are
    // pending; output is produced at outputLength, never beyond outputSize.
    struct BuffersInfo {
        explicit BuffersInfo(unsigned size = 0);
        BuffersInfo(const BuffersInfo&) = delete;
        BuffersInfo& operator=(const BuffersInfo&) = delete;
        ~BuffersInfo();

        unsigned char* input;
        unsigned inputSize;
        unsigned inputLength;
        unsigned inputPosition;
        unsigned char* output;
        unsigned outputLength;
        unsigned outputSize;
    };

    explicit BaseCompression(BufferSize bufferSize = kBufferSize16K);
    BaseCompression(std::istream& in, std::ostream& out, BufferSize bufferSize);
    BaseCompression(Vrel::BinaryStreamBufT<unsigned>& in, Vrel::BinaryStreamBufT<unsigned>& out,
                    BufferSize bufferSize);
    BaseCompression(const BaseCompression&) = delete;
    BaseCompression& operator=(const BaseCompression&) = delete;
    virtual ~BaseCompression();

    // Buffer-level operations: each runs the codec's step and keeps the totals.
    void CompressInit(BuffersInfo& buffers);
    void Compress(BuffersInfo& buffers);
    bool CompressEnd(BuffersInfo& buffers);
    void ResetCompress(BuffersInfo& buffers);
    void DecompressInit(BuffersInfo& buffers);
    bool Decompress(BuffersInfo& buffers);
    bool DecompressEnd(BuffersInfo& buffers);
    void ResetDecompress(BuffersInfo& buffers);

    std::uint32_t GetCompressedSize() const { return m_compressedSize; }
    std::uint32_t GetUncompressedSize() const { return m_uncompressedSize; }
    // 1 - compressed / uncompressed; not a number or minus infinity before any input.
    double GetCompressionRatio() const;

    // Whole-stream drivers, for a codec built over streams or buffers: everything the input
    // delivers goes through the codec into the output.
    void Compress();
    void Decompress();

protected:
    // The codec's steps. The one-way compressed buffers drive them directly.
    template <class T>
    friend class OCompressedBufferT;
    template <class T>
    friend class ICompressedBufferT;

    virtual void vCompressInit(BuffersInfo& buffers) = 0;
    virtual void vCompress(BuffersInfo& buffers) = 0;
    // True when the stream is complete; false when it must run again after a drain.
    virtual bool vCompressEnd(BuffersInfo& buffers) = 0;
    virtual void vResetCompress(BuffersInfo& buffers) = 0;
    virtual void vDecompressInit(BuffersInfo& buffers) = 0;
    // True when the codec has seen the end of the compressed data.
    virtual bool vDecompress(BuffersInfo& buffers) = 0;
    // Emits what the codec still holds; true when nothing is left.
    virtual bool vDecompressEnd(BuffersInfo& buffers) = 0;
    virtual void vResetDecompress(BuffersInfo& buffers) = 0;

    // Compacts the input block and tops it up from the input; false when it holds nothing.
    bool LoadInputBuffer(BuffersInfo& buffers);
    // Writes the produced bytes to the output and empties the output block.
    void SaveOutputBuffer(BuffersInfo& buffers);

    static bool GetCaracter(BuffersInfo& buffers, unsigned char& c) {
        if (buffers.inputPosition < buffers.inputLength) {
            c = buffers.input[buffers.inputPosition++];
            return true;
        }
        return false;
    }
    // REQUIRES: OutputRemaining(buffers) > 0.
    static void PutCaracter(BuffersInfo& buffers, unsigned char c) {
        buffers.output[buffers.outputLength++] = c;
    }
    static unsigned InputRemaining(const BuffersInfo& buffers) {
        return buffers.inputLength - buffers.inputPosition;
    }
    static unsigned OutputRemaining(const BuffersInfo& buffers) {
        return buffers.outputSize - buffers.outputLength;
    }

    [[noreturn]] void ThrowError(const Vrel::Exception& e) const;

    void SetTotals(std::uint32_t compressed, std::uint32_t uncompressed) {
        m_compressedSize = compressed;
        m_uncompressedSize = uncompressed;
    }

private:
    BufferSize m_bufferSize;
    std::uint32_t m_compressedSize;
    std::uint32_t m_uncompressedSize;
    std::istream* m_in;
    std::ostream* m_out;
    Vrel::BinaryStreamBufT<unsigned>* m_inBuffer;
    Vrel::BinaryStreamBufT<unsigned>* m_outBuffer;
};

}  // namespace VrelCompression
