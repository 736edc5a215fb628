#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "VrelEncoding/Encoding.h"
#include "VrelEncoding/Encryption.h"
#include "VrelFile/MemoryBuffer.h"

namespace {

using namespace VrelEncoding;

std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

std::string Unhex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

Vrel::SmartPtr<BaseEncryption> Rc4(const std::string& key) {
    VrelFile::MemoryBuffer keyBuffer(key.data(), static_cast<unsigned>(key.size()), 1024);
    return CreateEncryptor(EncryptRC4, keyBuffer, static_cast<unsigned>(key.size()));
}

std::string KeyStream(BaseEncryption& cipher, unsigned length) {
    const std::string zeros(length, '\0');
    std::string out(length, '\0');
    cipher.Encrypt(reinterpret_cast<const unsigned char*>(zeros.data()), length,
                   reinterpret_cast<unsigned char*>(out.data()));
    return out;
}

// RFC 6229: the key stream at offsets 0 and 16 for two keys.
TEST(EncryptionTest, Rc4AgreesWithRfc6229) {
    const struct {
        const char* key;
        const char* stream;
    } cases[] = {
        {"0102030405", "b2396305f03dc027ccc3524a0a1118a86982944f18fc82d589c403a47a0d0919"},
        {"0102030405060708090a0b0c0d0e0f10",
         "9ac7cc9a609d1ef7b2932899cde41b975248c4959014126a6e8a84f11d1a9e1c"},
    };
    for (const auto& c : cases) {
        auto cipher = Rc4(Unhex(c.key));
        ASSERT_TRUE(cipher);
        EXPECT_EQ(cipher->BlockSize(), 1u);
        EXPECT_EQ(Hex(KeyStream(*cipher, 32)), c.stream) << c.key;
    }
}

TEST(EncryptionTest, Rc4ResetRestartsTheKeyStream) {
    auto cipher = Rc4("Secret");
    const std::string plain = "Attack at dawn";
    std::string first(plain.size(), '\0');
    const auto* in = reinterpret_cast<const unsigned char*>(plain.data());
    cipher->Encrypt(in, static_cast<unsigned>(plain.size()),
                    reinterpret_cast<unsigned char*>(first.data()));
    std::string second(plain.size(), '\0');
    cipher->Encrypt(in, static_cast<unsigned>(plain.size()),
                    reinterpret_cast<unsigned char*>(second.data()));
    EXPECT_NE(first, second);
    cipher->Reset();
    std::string back(plain.size(), '\0');
    cipher->Decrypt(reinterpret_cast<const unsigned char*>(first.data()),
                    static_cast<unsigned>(first.size()),
                    reinterpret_cast<unsigned char*>(back.data()));
    EXPECT_EQ(back, plain);
    EXPECT_EQ(Hex(first), "45a01f645fc35b383552544b9bf5");
}

TEST(EncryptionTest, UnknownAlgorithmsGiveNull) {
    VrelFile::MemoryBuffer key("k", 1, 1024);
    EXPECT_FALSE(CreateEncryptor(static_cast<EncryptAlgo>(1), key, 1));
    EXPECT_FALSE(CreateEncryptor(static_cast<EncryptAlgo>(1), key, 1, 7));
    EXPECT_FALSE(CreateHasher(static_cast<HashAlgo>(2)));
}

TEST(EncryptionTest, KeyIsReadFromTheStartOfItsBuffer) {
    VrelFile::MemoryBuffer key("\x01\x02\x03\x04\x05", 5, 1024);
    unsigned char skip[3];
    key.Get(skip, 3);
    auto cipher = CreateEncryptor(EncryptRC4, key, 5, 0);
    ASSERT_TRUE(cipher);
    EXPECT_EQ(Hex(KeyStream(*cipher, 4)), "b2396305");
}

TEST(EncryptionTest, ShortOrBadKeysAreRefused) {
    VrelFile::MemoryBuffer key("abc", 3, 1024);
    EXPECT_THROW(CreateEncryptor(EncryptRC4, key, 4), EncodingException);
    EXPECT_ANY_THROW(CreateEncryptor(EncryptRC4, key, 0));
}

std::string FileText(const std::string& name) {
    std::ifstream file(std::string(VREL_ENCODING_TESTDATA) + "/" + name, std::ios::binary);
    EXPECT_TRUE(file) << name;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string Digest(BaseHashing& hash) {
    VrelFile::MemoryBuffer out(1024);
    hash.Final(out);
    std::string bytes;
    out.SeekG(0, Vrel::BinaryStreamBuf::Begin, Vrel::BinaryStreamBuf::Forward);
    out.Copy(bytes, out.Size());
    return Hex(bytes);
}

// Digests computed by coreutils' md5sum and sha1sum (testdata/encoding).
TEST(EncryptionTest, DigestsAgreeWithCoreutils) {
    auto md5 = CreateHasher(HashMD5);
    auto sha1 = CreateHasher(HashSHA1);
    ASSERT_TRUE(md5);
    ASSERT_TRUE(sha1);
    EXPECT_EQ(md5->DigestSize(), 16u);
    EXPECT_EQ(sha1->DigestSize(), 20u);
    for (const char* name : {"fox", "empty", "bytes", "long"}) {
        const std::string bytes = FileText(std::string(name) + ".bin");
        for (auto* hash : {md5.Get(), sha1.Get()}) {
            VrelFile::MemoryBuffer in(bytes.data(), static_cast<unsigned>(bytes.size()), 65536);
            hash->Update(in);
            std::string expected =
                FileText(std::string(name) + (hash == md5.Get() ? ".md5" : ".sha1"));
            expected.erase(expected.find_last_not_of('\n') + 1);
            EXPECT_EQ(Digest(*hash), expected) << name;
        }
    }
    // Final restarts: a second Final gives the digest of the empty message.
    EXPECT_EQ(Digest(*md5), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Digest(*sha1), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST(EncryptionTest, DigestAccumulatesSeveralUpdates) {
    auto md5 = CreateHasher(HashMD5);
    VrelFile::MemoryBuffer a("The quick brown fox ", 20, 1024);
    VrelFile::MemoryBuffer b("jumps over the lazy dog", 23, 1024);
    md5->Update(a);
    md5->Update(b);
    EXPECT_EQ(Digest(*md5), "9e107d9d372bb6826bd81d3542a419d6");
}

std::string EncryptedLong(std::string& plain) {
    plain = FileText("long.bin");
    auto cipher = Rc4("key");
    std::string encrypted(plain.size(), '\0');
    cipher->Encrypt(reinterpret_cast<const unsigned char*>(plain.data()),
                    static_cast<unsigned>(plain.size()),
                    reinterpret_cast<unsigned char*>(encrypted.data()));
    return encrypted;
}

TEST(EncryptionTest, DecryptingBufferReadsTheSameInAnyPieces) {
    std::string plain;
    const std::string encrypted = EncryptedLong(plain);
    for (unsigned piece : {1u, 7u, 100u, 100000u}) {
        VrelFile::MemoryBuffer source(encrypted.data(), static_cast<unsigned>(encrypted.size()),
                                      65536);
        IEncryptedBuffer buffer(source, Rc4("key"));
        EXPECT_EQ(buffer.Size(), encrypted.size());
        std::string read;
        std::vector<char> block(piece);
        for (;;) {
            const unsigned got = buffer.Get(block.data(), piece);
            if (got == 0) {
                break;
            }
            EXPECT_LE(got, piece);
            read.append(block.data(), got);
        }
        EXPECT_EQ(read, plain) << piece;
        EXPECT_TRUE(buffer.EndOfFile());
        EXPECT_EQ(buffer.TellG(), encrypted.size());
    }
}

TEST(EncryptionTest, DecryptingBufferWithoutSourceAndItsRefusals) {
    IEncryptedBuffer buffer(Rc4("key"));
    char byte = 0;
    EXPECT_EQ(buffer.Get(&byte, 1), 0u);
    EXPECT_TRUE(buffer.EndOfFile());
    VrelFile::MemoryBuffer source("abc", 3, 1024);
    buffer.SetBuffer(source);
    const struct {
        const char* text;
        void (*call)(IEncryptedBuffer&);
    } refusals[] = {
        {"IEncryptedBuffer::SeekG : Not implemented!",
         [](IEncryptedBuffer& b) {
             b.SeekG(1, Vrel::BinaryStreamBuf::Begin, Vrel::BinaryStreamBuf::Forward);
         }},
        {"IEncryptedBuffer::Put : Not implemented!", [](IEncryptedBuffer& b) { b.Put("x", 1); }},
        {"IEncryptedBuffer::TellP : Not implemented!", [](IEncryptedBuffer& b) { b.TellP(); }},
        {"IEncryptedBuffer::SeekP : Not implemented!",
         [](IEncryptedBuffer& b) {
             b.SeekP(0, Vrel::BinaryStreamBuf::Begin, Vrel::BinaryStreamBuf::Forward);
         }},
        {"IEncryptedBuffer::Clear : Not implemented!", [](IEncryptedBuffer& b) { b.Clear(); }},
        // ClearMemory clears first, so it is refused with the text of Clear.
        {"IEncryptedBuffer::Clear : Not implemented!",
         [](IEncryptedBuffer& b) { b.ClearMemory(); }},
        {"IEncryptedBuffer::ClearEnd : Not implemented!",
         [](IEncryptedBuffer& b) { b.ClearEnd(); }},
    };
    for (const auto& refusal : refusals) {
        try {
            refusal.call(buffer);
            ADD_FAILURE() << refusal.text;
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), refusal.text);
        }
    }
}

}  // namespace
