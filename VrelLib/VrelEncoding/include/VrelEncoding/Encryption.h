// Ciphers and digests made by factories over Crypto++ (RC4; MD5 and SHA-1), and a reading stream
// buffer that decrypts another buffer on the fly. Objects are counted with interlocked
// operations; each cipher, digest or buffer serves one thread at a time.
#pragma once

#include <cstdint>

#include "VrelBase/BinaryStreamBuf.h"
#include "VrelBase/RefCount.h"
#include "VrelFile/MemoryBuffer.h"

namespace VrelEncoding {

enum EncryptAlgo : std::int32_t { EncryptRC4 = 0 };
enum HashAlgo : std::int32_t { HashMD5 = 0, HashSHA1 = 1 };

class BaseEncryption : public Vrel::CountedObject<BaseEncryption> {
public:
    BaseEncryption() = default;
    BaseEncryption(const BaseEncryption&) = default;
    BaseEncryption& operator=(const BaseEncryption&) { return *this; }
    virtual ~BaseEncryption() = default;

    virtual void Encrypt(const unsigned char* input, unsigned length, unsigned char* output) = 0;
    virtual void Decrypt(const unsigned char* input, unsigned length, unsigned char* output) = 0;
    // Restarts the key stream from the key.
    virtual void Reset() = 0;
    // The unit in which the cipher is fed; 1 for a stream cipher.
    virtual unsigned BlockSize() const = 0;

private:
    friend class Vrel::CountedObject<BaseEncryption>;
    Vrel::SPRefCounter m_refCount;
};

class BaseHashing : public Vrel::CountedObject<BaseHashing> {
public:
    BaseHashing() = default;
    BaseHashing(const BaseHashing&) = default;
    BaseHashing& operator=(const BaseHashing&) { return *this; }
    virtual ~BaseHashing() = default;

    // Adds the buffer's bytes from its current position to its end.
    virtual void Update(Vrel::BinaryStreamBuf& input) = 0;
    // Writes the digest and restarts for a new message.
    virtual void Final(Vrel::BinaryStreamBuf& output) = 0;
    virtual unsigned DigestSize() const = 0;

private:
    friend class Vrel::CountedObject<BaseHashing>;
    Vrel::SPRefCounter m_refCount;
};

// An RC4 cipher keyed with keyLength bytes from the start of the key buffer; null for another
// algorithm. Throws EncodingException when the buffer holds fewer key bytes, and Crypto++'s
// exception for a key length outside 1-256.
Vrel::SmartPtr<BaseEncryption> CreateEncryptor(EncryptAlgo algorithm, Vrel::BinaryStreamBuf& key,
                                               unsigned keyLength);
Vrel::SmartPtr<BaseEncryption> CreateEncryptor(EncryptAlgo algorithm, Vrel::BinaryStreamBuf& key,
                                               unsigned keyLength, unsigned unused);
// MD5 or SHA-1; null for another algorithm.
Vrel::SmartPtr<BaseHashing> CreateHasher(HashAlgo algorithm);

// Reads another buffer through a cipher, in order, from the source's current position; it
// cannot seek or be written.
class IEncryptedBuffer : public Vrel::BinaryStreamBuf {
public:
    IEncryptedBuffer(Vrel::BinaryStreamBuf& source, const Vrel::SmartPtr<BaseEncryption>& cipher);
    explicit IEncryptedBuffer(const Vrel::SmartPtr<BaseEncryption>& cipher);
    ~IEncryptedBuffer() override;

    // The source must outlive this buffer.
    void SetBuffer(Vrel::BinaryStreamBuf& source);
    void SetEncryption(const Vrel::SmartPtr<BaseEncryption>& cipher);
    // Drops the decrypted bytes not yet read.
    void DecryptEnd();

protected:
    unsigned vPut(const void* data, unsigned size) override;
    unsigned vTellP() const override;
    unsigned vSeekP(unsigned offset, Origin origin, Direction direction) override;
    unsigned vGet(void* data, unsigned size) override;
    unsigned vTellG() const override;
    unsigned vSeekG(unsigned offset, Origin origin, Direction direction) override;
    void vFlush() override;
    void vClear() override;
    void vClearMemory() override;
    void vClearEnd() override;
    unsigned vSize() const override;
    bool vEndOfFile() const override;

private:
    Vrel::BinaryStreamBuf* m_source;
    Vrel::SmartPtr<BaseEncryption> m_cipher;
    unsigned m_blockSize;
    VrelFile::MemoryBuffer m_cache;
};

}  // namespace VrelEncoding
