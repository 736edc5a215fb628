// A byte-stream buffer that decodes, with a codec, the compressed bytes of a source buffer,
// optionally limited to a given compressed size. Neither the codec nor the source is owned.
// Compressed data cut short reads as a shorter stream, not as an error (the zlib codec ends
// normally when its input runs out): a caller that needs the data whole checks the length it
// read against the length it expects.
// Not synchronised: the buffer, its codec and its source belong to one thread at a time.
#pragma once

#include <cstring>
#include <stdexcept>

#include "VrelBase/BinaryStreamBuf.h"
#include "VrelCompression/BaseCompression.h"
#include "VrelFile/FileException.h"

namespace VrelCompression {

template <class T>
class ICompressedBufferT : public Vrel::BinaryStreamBufT<T> {
    using Base = Vrel::BinaryStreamBufT<T>;
    using typename Base::Direction;
    using typename Base::Origin;

public:
    // The source must stand at the start of the compressed data; a compressed size of 0 reads
    // up to the source's end.
    ICompressedBufferT(Vrel::BinaryStreamBufT<T>& source, unsigned compressedSize,
                       BaseCompression* codec, unsigned bufferSize)
        : Base(0),
          m_source(&source),
          m_codec(codec),
          m_compressedSize(compressedSize),
          m_sourceRead(0),
          m_buffers(bufferSize),
          m_started(false),
          m_finished(false),
          m_readPosition(0),
          m_delivered(0),
          m_start(source.TellG()) {}

protected:
    T vPut(const void*, T) override {
        throw std::logic_error("ICompressedBufferT<T>::Put : Not implemented!");
    }
    T vTellP() const override {
        throw std::logic_error("ICompressedBufferT<T>::TellP : Not implemented!");
    }
    T vSeekP(T, Origin, Direction) override {
        throw std::logic_error("ICompressedBufferT<T>::SeekP : Not implemented!");
    }
    T vGet(void* data, T size) override { return Consume(static_cast<unsigned char*>(data), size); }
    // A position among the compressed bytes of the source.
    T vTellG() const override { return m_source->TellG(); }
    // Only forward moves decode; returns the count of decoded bytes delivered after the move.
    T vSeekG(T offset, Origin origin, Direction direction) override {
        if (direction == Base::Backward || origin == Base::End) {
            throw VrelFile::SeekOutOfRangeException();
        }
        if (origin == Base::Begin) {
            Rewind();
            Consume(nullptr, offset);
        } else if (origin == Base::Current) {
            Consume(nullptr, offset);
        }
        return m_delivered;
    }
    void vFlush() override { m_source->Flush(); }
    void vClear() override {
        throw std::logic_error("ICompressedBufferT<T>::Clear : Not implemented!");
    }
    void vClearMemory() override {
        throw std::logic_error("ICompressedBufferT<T>::ClearMemory : Not implemented!");
    }
    void vClearEnd() override {
        throw std::logic_error("ICompressedBufferT<T>::ClearEnd : Not implemented!");
    }
    T vSize() const override { return m_source->Size(); }
    bool vEndOfFile() const override {
        return m_finished && m_readPosition == m_buffers.outputLength;
    }

private:
    // Copies (or, without a destination, skips) up to `size` decoded bytes.
    T Consume(unsigned char* data, T size) {
        T done = 0;
        while (done < size) {
            if (m_readPosition == m_buffers.outputLength) {
                if (m_finished) {
                    break;
                }
                Refill();
                if (m_buffers.outputLength == 0) {
                    break;
                }
            }
            const unsigned available = m_buffers.outputLength - m_readPosition;
            const unsigned part =
                size - done < available ? static_cast<unsigned>(size - done) : available;
            if (data != nullptr) {
                std::memcpy(data + done, m_buffers.output + m_readPosition, part);
            }
            m_readPosition += part;
            done += part;
        }
        m_delivered += done;
        return done;
    }

    // Fills the output block with decoded bytes, reading the source as the codec needs.
    void Refill() {
        m_buffers.outputLength = 0;
        m_readPosition = 0;
        if (m_buffers.outputSize == 0) {
            return;
        }
        do {
            if (m_buffers.inputPosition != 0 || m_buffers.inputLength == 0) {
                ReadSource();
            }
            if (!m_started) {
                m_codec->vDecompressInit(m_buffers);
                m_codec->SetTotals(m_buffers.inputPosition, m_buffers.outputLength);
                m_started = true;
            }
            if (m_buffers.inputPosition < m_buffers.inputLength && !m_finished) {
                m_finished = m_codec->Decompress(m_buffers);
                continue;
            }
            const bool drained = m_codec->vDecompressEnd(m_buffers);
            if (drained || m_buffers.outputLength < m_buffers.outputSize) {
                m_finished = true;
                m_started = false;
            }
            break;
        } while (m_buffers.outputLength < m_buffers.outputSize);
    }

    // Moves the pending input to the front and tops the block up with one read of the source,
    // never past the compressed size.
    void ReadSource() {
        const unsigned pending = m_buffers.inputLength - m_buffers.inputPosition;
        if (pending != 0 && m_buffers.inputPosition != 0) {
            std::memmove(m_buffers.input, m_buffers.input + m_buffers.inputPosition, pending);
        }
        m_buffers.inputLength = pending;
        m_buffers.inputPosition = 0;
        unsigned room = m_buffers.inputSize - m_buffers.inputLength;
        if (m_compressedSize != 0 && m_compressedSize - m_sourceRead < room) {
            room = m_compressedSize - m_sourceRead;
        }
        if (room == 0) {
            return;
        }
        const unsigned got =
            static_cast<unsigned>(m_source->Get(m_buffers.input + m_buffers.inputLength, room));
        m_buffers.inputLength += got;
        if (m_compressedSize != 0) {
            m_sourceRead += got;
        }
    }

    // Back to the start of the compressed data (where the source stood at construction).
    void Rewind() {
        m_source->ClearLookAhead();
        m_source->SeekG(m_start, Base::Begin, Base::Forward);
        m_buffers.inputLength = 0;
        m_buffers.inputPosition = 0;
        m_buffers.outputLength = 0;
        m_started = false;
        m_finished = false;
        m_readPosition = 0;
        m_sourceRead = 0;
        m_delivered = 0;
        m_codec->vResetDecompress(m_buffers);
        m_codec->SetTotals(0, 0);
    }

    Vrel::BinaryStreamBufT<T>* m_source;
    BaseCompression* m_codec;
    unsigned m_compressedSize;
    unsigned m_sourceRead;
    BaseCompression::BuffersInfo m_buffers;
    bool m_started;
    bool m_finished;
    unsigned m_readPosition;
    T m_delivered;
    // Where the compressed data starts in the source.
    T m_start;
};

}  // namespace VrelCompression
