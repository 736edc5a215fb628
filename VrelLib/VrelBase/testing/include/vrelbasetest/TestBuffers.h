// Byte-stream buffers for the tests: a seekable one over a vector and a one-way source.
#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "VrelBase/BinaryStreamBuf.h"

namespace VrelTest {

// A seekable buffer over a vector of bytes; it can be limited to take only some bytes.
class VectorBuffer : public Vrel::BinaryStreamBuf {
public:
    explicit VectorBuffer(std::string bytes = std::string())
        : Vrel::BinaryStreamBuf(kSeekableFlags), data(bytes.begin(), bytes.end()) {}

    std::vector<unsigned char> data;
    unsigned readPos = 0;
    unsigned writePos = 0;
    unsigned putLimit = ~0u;  // bytes that Put may still write
    unsigned getCalls = 0;
    unsigned largestGet = 0;
    bool clearedMemory = false;

    std::string Bytes() const { return std::string(data.begin(), data.end()); }

protected:
    unsigned vPut(const void* bytes, unsigned size) override {
        const unsigned n = std::min(size, putLimit);
        putLimit -= n;
        if (writePos + n > data.size()) {
            data.resize(writePos + n);
        }
        std::copy_n(static_cast<const unsigned char*>(bytes), n, data.begin() + writePos);
        writePos += n;
        return n;
    }
    unsigned vTellP() const override { return writePos; }
    unsigned vSeekP(unsigned offset, Origin origin, Direction direction) override {
        writePos = Position(writePos, offset, origin, direction);
        return writePos;
    }
    unsigned vGet(void* bytes, unsigned size) override {
        ++getCalls;
        largestGet = std::max(largestGet, size);
        const unsigned n = std::min<unsigned>(size, static_cast<unsigned>(data.size()) - readPos);
        std::copy_n(data.begin() + readPos, n, static_cast<unsigned char*>(bytes));
        readPos += n;
        return n;
    }
    unsigned vTellG() const override { return readPos; }
    unsigned vSeekG(unsigned offset, Origin origin, Direction direction) override {
        readPos = Position(readPos, offset, origin, direction);
        return readPos;
    }
    void vFlush() override {}
    void vClear() override {
        data.clear();
        readPos = writePos = 0;
    }
    void vClearMemory() override {
        data.shrink_to_fit();
        clearedMemory = true;
    }
    void vClearEnd() override { data.resize(writePos); }
    unsigned vSize() const override { return static_cast<unsigned>(data.size()); }
    bool vEndOfFile() const override { return readPos >= data.size(); }

private:
    unsigned Position(unsigned current, unsigned offset, Origin origin, Direction direction) const {
        long long base = origin == Begin ? 0
                         : origin == End ? static_cast<long long>(data.size())
                                         : current;
        if (origin == Begin && direction == Backward) {
            throw std::out_of_range("seek backward from the beginning");
        }
        long long position = direction == Forward ? base + offset : base - offset;
        if (position < 0 || position > static_cast<long long>(data.size())) {
            throw std::out_of_range("seek outside the data");
        }
        return static_cast<unsigned>(position);
    }
};

// A source that cannot seek: it hands out its bytes once.
class OneWaySource : public VectorBuffer {
public:
    explicit OneWaySource(std::string bytes) : VectorBuffer(std::move(bytes)) { SetFlags(0); }
};

}  // namespace VrelTest
