// The factories of ciphers and digests, and the decrypting stream buffer.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <crypto++/arc4.h>
#include <crypto++/md5.h>
#include <crypto++/sha.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "CryptoWrappers.h"
#include "VrelEncoding/Encoding.h"

namespace VrelEncoding {

Vrel::SmartPtr<BaseEncryption> CreateEncryptor(EncryptAlgo algorithm, Vrel::BinaryStreamBuf& key,
                                               unsigned keyLength) {
    if (algorithm != EncryptRC4) {
        return Vrel::SmartPtr<BaseEncryption>();
    }
    std::vector<unsigned char> copy(keyLength);
    key.SeekG(0, Vrel::BinaryStreamBuf::Begin, Vrel::BinaryStreamBuf::Forward);
    unsigned got = 0;
    while (got < keyLength) {
        const unsigned part = key.Get(copy.data() + got, keyLength - got);
        if (part == 0) {
            break;
        }
        got += part;
    }
    // A key shorter than asked would silently key another cipher.
    if (got < keyLength) {
        throw EncodingException(EncodingErrorText());
    }
    return Vrel::SmartPtr<BaseEncryption>(
        new StreamEncryption<CryptoPP::Weak1::ARC4>(copy.data(), keyLength));
}

Vrel::SmartPtr<BaseEncryption> CreateEncryptor(EncryptAlgo algorithm, Vrel::BinaryStreamBuf& key,
                                               unsigned keyLength, unsigned /*unused*/) {
    return CreateEncryptor(algorithm, key, keyLength);
}

Vrel::SmartPtr<BaseHashing> CreateHasher(HashAlgo algorithm) {
    switch (algorithm) {
        case HashMD5:
            return Vrel::SmartPtr<BaseHashing>(new Hashing<CryptoPP::Weak1::MD5>());
        case HashSHA1:
            return Vrel::SmartPtr<BaseHashing>(new Hashing<CryptoPP::SHA1>());
    }
    return Vrel::SmartPtr<BaseHashing>();
}

IEncryptedBuffer::IEncryptedBuffer(Vrel::BinaryStreamBuf& source,
                                   const Vrel::SmartPtr<BaseEncryption>& cipher)
    : IEncryptedBuffer(cipher) {
    m_source = &source;
}

IEncryptedBuffer::IEncryptedBuffer(const Vrel::SmartPtr<BaseEncryption>& cipher)
    : Vrel::BinaryStreamBuf(0), m_source(nullptr), m_blockSize(1), m_cache(1024) {
    SetEncryption(cipher);
}

IEncryptedBuffer::~IEncryptedBuffer() {
    if (m_source != nullptr) {
        DecryptEnd();
    }
}

void IEncryptedBuffer::SetBuffer(Vrel::BinaryStreamBuf& source) {
    m_source = &source;
}

void IEncryptedBuffer::SetEncryption(const Vrel::SmartPtr<BaseEncryption>& cipher) {
    m_cipher = cipher;
    m_blockSize = cipher ? std::max(1u, cipher->BlockSize()) : 1;
}

void IEncryptedBuffer::DecryptEnd() {
    m_cache.Clear();
}

unsigned IEncryptedBuffer::vGet(void* data, unsigned size) {
    auto* out = static_cast<unsigned char*>(data);
    const unsigned cached = m_cache.Size() - m_cache.TellG();
    if (size <= cached) {
        const unsigned got = m_cache.Get(out, size);
        if (size == cached) {
            m_cache.Clear();
        }
        return got;
    }
    unsigned delivered = 0;
    if (cached != 0) {
        delivered = m_cache.Get(out, cached);
        m_cache.Clear();
    }
    if (m_source == nullptr || !m_cipher) {
        return delivered;
    }
    const unsigned remaining = m_source->Size() - m_source->TellG();
    const unsigned want = std::min(size - delivered, remaining);
    if (want == 0) {
        return delivered;
    }
    const unsigned rounded = (want + m_blockSize - 1) / m_blockSize * m_blockSize;
    std::vector<unsigned char> encrypted(rounded);
    std::vector<unsigned char> decrypted(rounded);
    const unsigned read = m_source->Get(encrypted.data(), rounded);
    m_cipher->Decrypt(encrypted.data(), read, decrypted.data());
    const unsigned used = std::min(want, read);
    std::copy(decrypted.begin(), decrypted.begin() + used, out + delivered);
    if (read > want) {
        m_cache.Write(decrypted.data() + want, read - want);
    }
    return delivered + used;
}

unsigned IEncryptedBuffer::vTellG() const {
    return m_source == nullptr ? 0 : m_source->TellG();
}

unsigned IEncryptedBuffer::vSize() const {
    return m_source == nullptr ? 0 : m_source->Size();
}

void IEncryptedBuffer::vFlush() {
    if (m_source != nullptr) {
        m_source->Flush();
    }
}

bool IEncryptedBuffer::vEndOfFile() const {
    return m_source == nullptr || m_source->EndOfFile();
}

unsigned IEncryptedBuffer::vPut(const void*, unsigned) {
    throw std::logic_error("IEncryptedBuffer::Put : Not implemented!");
}

unsigned IEncryptedBuffer::vTellP() const {
    throw std::logic_error("IEncryptedBuffer::TellP : Not implemented!");
}

unsigned IEncryptedBuffer::vSeekP(unsigned, Origin, Direction) {
    throw std::logic_error("IEncryptedBuffer::SeekP : Not implemented!");
}

unsigned IEncryptedBuffer::vSeekG(unsigned, Origin, Direction) {
    throw std::logic_error("IEncryptedBuffer::SeekG : Not implemented!");
}

void IEncryptedBuffer::vClear() {
    throw std::logic_error("IEncryptedBuffer::Clear : Not implemented!");
}

void IEncryptedBuffer::vClearMemory() {
    throw std::logic_error("IEncryptedBuffer::ClearMemory : Not implemented!");
}

void IEncryptedBuffer::vClearEnd() {
    throw std::logic_error("IEncryptedBuffer::ClearEnd : Not implemented!");
}

}  // namespace VrelEncoding
