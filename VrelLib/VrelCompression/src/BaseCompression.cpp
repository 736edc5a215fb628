/*
 * Runs a codec over a whole stream, block by block. The Compress and Decompress that take no
 * arguments load an input block, pass it to the codec's virtual steps and write out what each step
 * produced. The overloads that take a block set perform one step for callers that manage their own
 * blocks, and keep the byte totals behind the compression ratio. Those totals add the output
 * length after each step, so a caller that does not drain the output between steps has it counted
 * twice.
 */
#include "VrelCompression/BaseCompression.h"

#include <cstring>

#include "CompressionErrors.h"

namespace VrelCompression {

BaseCompression::BuffersInfo::BuffersInfo(unsigned size)
    : input(nullptr),
      inputSize(size),
      inputLength(0),
      inputPosition(0),
      output(nullptr),
      outputLength(0),
      outputSize(size) {
    if (size != 0) {
        input = new unsigned char[size];
        try {
            output = new unsigned char[size];
        } catch (...) {
            // The destructor does not run for an object whose constructor throws, so the first
            // block is freed here.
            delete[] input;
            throw;
        }
    }
}

BaseCompression::BuffersInfo::~BuffersInfo() {
    delete[] input;
    delete[] output;
}

BaseCompression::BaseCompression(BufferSize bufferSize)
    : m_bufferSize(bufferSize),
      m_compressedSize(0),
      m_uncompressedSize(0),
      m_in(nullptr),
      m_out(nullptr),
      m_inBuffer(nullptr),
      m_outBuffer(nullptr) {}

BaseCompression::BaseCompression(std::istream& in, std::ostream& out, BufferSize bufferSize)
    : BaseCompression(bufferSize) {
    m_in = &in;
    m_out = &out;
}

BaseCompression::BaseCompression(Vrel::BinaryStreamBufT<unsigned>& in,
                                 Vrel::BinaryStreamBufT<unsigned>& out, BufferSize bufferSize)
    : BaseCompression(bufferSize) {
    m_inBuffer = &in;
    m_outBuffer = &out;
}

BaseCompression::~BaseCompression() = default;

void BaseCompression::CompressInit(BuffersInfo& buffers) {
    vCompressInit(buffers);
    SetTotals(0, 0);
}

void BaseCompression::Compress(BuffersInfo& buffers) {
    vCompress(buffers);
    m_compressedSize += buffers.outputLength;
    // A block consumed over several calls counts once, when it is finished.
    if (buffers.inputPosition == buffers.inputLength) {
        m_uncompressedSize += buffers.inputPosition;
    }
}

bool BaseCompression::CompressEnd(BuffersInfo& buffers) {
    const bool done = vCompressEnd(buffers);
    m_compressedSize += buffers.outputLength;
    m_uncompressedSize += buffers.inputPosition;
    return done;
}

void BaseCompression::ResetCompress(BuffersInfo& buffers) {
    vResetCompress(buffers);
    SetTotals(0, 0);
}

void BaseCompression::DecompressInit(BuffersInfo& buffers) {
    vDecompressInit(buffers);
    // Starting can already consume input and produce output, as LZW does with its first code, so
    // the totals begin there and not at zero.
    SetTotals(buffers.inputPosition, buffers.outputLength);
}

bool BaseCompression::Decompress(BuffersInfo& buffers) {
    const bool end = vDecompress(buffers);
    // The position is taken as what this step consumed. That holds in the driver because unread
    // input is moved back to position 0 before each step.
    m_compressedSize += buffers.inputPosition;
    m_uncompressedSize += buffers.outputLength;
    return end;
}

bool BaseCompression::DecompressEnd(BuffersInfo& buffers) {
    return vDecompressEnd(buffers);
}

void BaseCompression::ResetDecompress(BuffersInfo& buffers) {
    vResetDecompress(buffers);
    SetTotals(0, 0);
}

double BaseCompression::GetCompressionRatio() const {
    // The share saved: 25 bytes made from 100 give 0.75, and a result below zero means the output
    // grew.
    return 1.0 - static_cast<double>(m_compressedSize) / static_cast<double>(m_uncompressedSize);
}

bool BaseCompression::LoadInputBuffer(BuffersInfo& buffers) {
    // An untouched block is not topped up, and the result is false although it holds data, so
    // callers test for unread input before they take false as the end.
    if (buffers.inputPosition == 0 && buffers.inputLength != 0) {
        return false;
    }
    const unsigned pending = InputRemaining(buffers);
    if (pending != 0) {
        // Unread bytes move to the front and new ones follow: at position 10,000 of a full
        // 16,384-byte block, 6,384 bytes move and 10,000 are requested. The two ranges may
        // overlap, hence memmove.
        std::memmove(buffers.input, buffers.input + buffers.inputPosition, pending);
    }
    buffers.inputLength = pending;
    buffers.inputPosition = 0;
    const unsigned room = buffers.inputSize - buffers.inputLength;
    if (room != 0) {
        auto* free = buffers.input + buffers.inputLength;
        if (m_in != nullptr) {
            if (m_in->good()) {
                m_in->read(reinterpret_cast<char*>(free), room);
                buffers.inputLength += static_cast<unsigned>(m_in->gcount());
            }
        } else if (m_inBuffer != nullptr && !m_inBuffer->EndOfFile()) {
            buffers.inputLength += m_inBuffer->Get(free, room);
        }
    }
    return buffers.inputLength != 0;
}

void BaseCompression::SaveOutputBuffer(BuffersInfo& buffers) {
    if (buffers.outputLength == 0) {
        return;
    }
    if (m_out != nullptr) {
        m_out->write(reinterpret_cast<const char*>(buffers.output), buffers.outputLength);
    } else if (m_outBuffer != nullptr) {
        // A short write would lose output silently; the exact write reports it.
        m_outBuffer->Write(buffers.output, buffers.outputLength);
    }
    buffers.outputLength = 0;
}

void BaseCompression::ThrowError(const Vrel::Exception& e) const {
    throw Vrel::Exception(e);
}

void BaseCompression::Compress() {
    BuffersInfo buffers(m_bufferSize);
    if (!LoadInputBuffer(buffers)) {
        throw CompressionEmptyInputStreamException();
    }
    vCompressInit(buffers);
    SetTotals(0, 0);
    while (InputRemaining(buffers) != 0 || LoadInputBuffer(buffers)) {
        SaveOutputBuffer(buffers);
        Compress(buffers);
    }
    SaveOutputBuffer(buffers);
    // Drain what the codec still holds, then end the stream.
    for (;;) {
        Compress(buffers);
        // A full block may mean the codec has more to give; a partly filled one shows it is
        // drained.
        const bool full = buffers.outputLength == buffers.outputSize;
        SaveOutputBuffer(buffers);
        if (!full) {
            break;
        }
    }
    for (;;) {
        const bool done = CompressEnd(buffers);
        SaveOutputBuffer(buffers);
        if (done) {
            break;
        }
    }
}

void BaseCompression::Decompress() {
    BuffersInfo buffers(m_bufferSize);
    if (!LoadInputBuffer(buffers)) {
        throw CompressionEmptyInputStreamException();
    }
    vDecompressInit(buffers);
    SetTotals(buffers.inputPosition, buffers.outputLength);
    for (;;) {
        // A codec stopped by full output may have consumed nothing; the same input is then offered
        // again with the output emptied.
        const bool untouched = buffers.inputPosition == 0 && buffers.inputLength != 0;
        if (!untouched && !LoadInputBuffer(buffers)) {
            break;
        }
        SaveOutputBuffer(buffers);
        if (Decompress(buffers)) {
            break;
        }
    }
    SaveOutputBuffer(buffers);
    for (;;) {
        // Input can run out while decoded bytes still wait in the codec, so it is asked until it
        // reports none left.
        const bool done = vDecompressEnd(buffers);
        SaveOutputBuffer(buffers);
        if (done) {
            break;
        }
    }
}

}  // namespace VrelCompression
