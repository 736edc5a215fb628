// The cipher and digest classes over Crypto++: a stream cipher keyed from a private copy of its
// key, and a hash function. Private to the encoding library.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "VrelEncoding/Encryption.h"

namespace VrelEncoding {

template <class Cipher>
class StreamEncryption : public BaseEncryption {
public:
    StreamEncryption(const unsigned char* key, unsigned keyLength)
        : m_key(key, key + keyLength), m_cipher(MakeCipher()) {}

    void Encrypt(const unsigned char* input, unsigned length, unsigned char* output) override {
        if (length != 0) {
            m_cipher->ProcessData(output, input, length);
        }
    }
    void Decrypt(const unsigned char* input, unsigned length, unsigned char* output) override {
        Encrypt(input, length, output);
    }
    void Reset() override { m_cipher = MakeCipher(); }
    unsigned BlockSize() const override { return 1; }

private:
    std::unique_ptr<Cipher> MakeCipher() const {
        return std::make_unique<Cipher>(m_key.data(), m_key.size());
    }

    std::vector<unsigned char> m_key;
    std::unique_ptr<Cipher> m_cipher;
};

template <class Hash>
class Hashing : public BaseHashing {
public:
    Hashing() : m_hash(std::make_unique<Hash>()) {}

    void Update(Vrel::BinaryStreamBuf& input) override {
        unsigned char block[32768];
        for (;;) {
            const unsigned got = input.Get(block, sizeof block);
            if (got == 0) {
                return;
            }
            m_hash->Update(block, got);
        }
    }
    void Final(Vrel::BinaryStreamBuf& output) override {
        std::vector<unsigned char> digest(m_hash->DigestSize());
        m_hash->Final(digest.data());
        output.Write(digest.data(), static_cast<unsigned>(digest.size()));
    }
    unsigned DigestSize() const override { return m_hash->DigestSize(); }

private:
    std::unique_ptr<Hash> m_hash;
};

}  // namespace VrelEncoding
