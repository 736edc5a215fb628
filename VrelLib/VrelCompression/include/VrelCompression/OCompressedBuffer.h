// A byte-stream buffer that compresses what is put into it with a codec and writes the
// compressed bytes to a target buffer. Neither the codec nor the target is owned.
// Not synchronised: the buffer, its codec and its target belong to one thread at a time.
#pragma once

#include <cstring>
#include <stdexcept>

#include "VrelBase/BinaryStreamBuf.h"
#include "VrelCompression/BaseCompression.h"

namespace VrelCompression {

template <class T>
class OCompressedBufferT : public Vrel::BinaryStreamBufT<T> {
    using Base = Vrel::BinaryStreamBufT<T>;
    using typename Base::Direction;
    using typename Base::Origin;

public:
    OCompressedBufferT(Vrel::BinaryStreamBufT<T>& target, BaseCompression* codec,
                       unsigned bufferSize)
        : Base(0), m_target(&target), m_codec(codec), m_buffers(bufferSize), m_started(false) {}

    // The destructor does not finish the stream: Flush first for a complete one.
    ~OCompressedBufferT() override = default;

protected:
    T vPut(const void* data, T size) override {
        if (m_buffers.inputSize == 0) {
            return 0;
        }
        const auto* bytes = static_cast<const unsigned char*>(data);
        T done = 0;
        while (done < size) {
            const unsigned room = m_buffers.inputSize - m_buffers.inputLength;
            const unsigned part = size - done < room ? static_cast<unsigned>(size - done) : room;
            std::memcpy(m_buffers.input + m_buffers.inputLength, bytes + done, part);
            m_buffers.inputLength += part;
            done += part;
            if (m_buffers.inputLength == m_buffers.inputSize) {
                CompressStep();
            }
        }
        return size;
    }
    T vTellP() const override { return m_target->TellP(); }
    T vSeekP(T, Origin, Direction) override {
        throw std::logic_error("OCompressedBufferT<T>::SeekP : Not implemented!");
    }
    T vGet(void*, T) override {
        throw std::logic_error("OCompressedBufferT<T>::Get : Not implemented!");
    }
    T vTellG() const override {
        throw std::logic_error("OCompressedBufferT<T>::TellG : Not implemented!");
    }
    T vSeekG(T, Origin, Direction) override {
        throw std::logic_error("OCompressedBufferT<T>::SeekG : Not implemented!");
    }
    void vFlush() override {
        Finish();
        m_target->Flush();
    }
    void vClear() override {
        Finish();
        m_target->Clear();
    }
    void vClearMemory() override {
        Finish();
        m_target->ClearMemory();
    }
    void vClearEnd() override {
        throw std::logic_error("OCompressedBufferT<T>::ClearEnd : Not implemented!");
    }
    T vSize() const override { return m_target->Size(); }
    bool vEndOfFile() const override {
        throw std::logic_error("OCompressedBufferT<T>::EndOfFile : Not implemented!");
    }

private:
    // Compresses the whole input block, writing the output as it fills, then empties it.
    void CompressStep() {
        unsigned lastWrite = 0;
        for (;;) {
            if (m_buffers.inputPosition == m_buffers.inputLength &&
                lastWrite != m_buffers.outputSize) {
                break;
            }
            if (!m_started) {
                m_codec->vCompressInit(m_buffers);
                m_codec->SetTotals(0, 0);
                m_started = true;
            }
            const unsigned before = m_buffers.inputPosition;
            m_codec->Compress(m_buffers);
            lastWrite = m_buffers.outputLength;
            if (lastWrite == 0 && m_buffers.inputPosition == before &&
                m_buffers.inputPosition != m_buffers.inputLength) {
                throw std::length_error("OCompressedBufferT<T>::Put : Buffer too small!");
            }
            WriteOutput();
        }
        m_buffers.inputLength = 0;
        m_buffers.inputPosition = 0;
    }

    // Ends the compressed stream; the next put starts a new one behind it.
    void Finish() {
        if (!m_started && m_buffers.inputLength == 0) {
            return;
        }
        CompressStep();
        for (;;) {
            const bool done = m_codec->CompressEnd(m_buffers);
            const bool progress = m_buffers.outputLength != 0;
            WriteOutput();
            if (done) {
                break;
            }
            if (!progress) {
                throw std::length_error("OCompressedBufferT<T>::Flush : Buffer too small!");
            }
        }
        m_started = false;
    }

    // A target that takes fewer bytes raises its end-of-file error instead of losing them.
    void WriteOutput() {
        if (m_buffers.outputLength != 0) {
            m_target->Write(m_buffers.output, m_buffers.outputLength);
            m_buffers.outputLength = 0;
        }
    }

    Vrel::BinaryStreamBufT<T>* m_target;
    BaseCompression* m_codec;
    BaseCompression::BuffersInfo m_buffers;
    bool m_started;
};

}  // namespace VrelCompression
