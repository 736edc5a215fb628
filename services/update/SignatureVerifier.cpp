#include "services/update/SignatureVerifier.h"

#include <crypto++/base64.h>
#include <crypto++/files.h>
#include <crypto++/filters.h>
#include <crypto++/queue.h>
#include <crypto++/rsa.h>
#include <crypto++/sha.h>

#include <cstring>

#include "platform/AtomicFile.h"

namespace Services::Update {

// {A7242570-F0D1-4B73-935A-9E0B8ECCA5CD} in its 16-byte form.
const std::uint8_t kSignedFileMagic[16] = {0x70, 0x25, 0x24, 0xA7, 0xD1, 0xF0, 0x73, 0x4B,
                                           0x93, 0x5A, 0x9E, 0x0B, 0x8E, 0xCC, 0xA5, 0xCD};

namespace {

constexpr unsigned kMinimumKeyBits = 2048;

// PEM armour removed and its base64 decoded; DER as it stands.
std::string DerOf(const std::string& bytes) {
    const std::string begin = "-----BEGIN PUBLIC KEY-----";
    const std::size_t at = bytes.find(begin);
    if (at == std::string::npos) {
        return bytes;
    }
    const std::size_t end = bytes.find("-----END PUBLIC KEY-----", at);
    if (end == std::string::npos) {
        return std::string();
    }
    std::string der;
    CryptoPP::StringSource(bytes.substr(at + begin.size(), end - at - begin.size()), true,
                           new CryptoPP::Base64Decoder(new CryptoPP::StringSink(der)));
    return der;
}

}  // namespace

struct TZemCryptVerifier::Key {
    CryptoPP::RSASS<CryptoPP::PKCS1v15, CryptoPP::SHA256>::Verifier verifier;
};

TZemCryptVerifier::TZemCryptVerifier(const std::string& keyBytes) : m_key(std::make_unique<Key>()) {
    try {
        CryptoPP::RSA::PublicKey key;
        CryptoPP::StringSource source(DerOf(keyBytes), true);
        key.BERDecode(source);
        if (key.GetModulus().BitCount() < kMinimumKeyBits ||
            !key.Validate(CryptoPP::NullRNG(), 1)) {
            throw EZemCryptVerifierCreationError(
                "The public key is not a valid RSA key of 2048 bits or more");
        }
        m_key->verifier = CryptoPP::RSASS<CryptoPP::PKCS1v15, CryptoPP::SHA256>::Verifier(key);
    } catch (const CryptoPP::Exception& e) {
        throw EZemCryptVerifierCreationError(std::string("The public key cannot be imported: ") +
                                             e.what());
    }
}

TZemCryptVerifier::~TZemCryptVerifier() = default;

bool TZemCryptVerifier::Verify(const std::string& data, const std::string& signature) const {
    if (signature.size() != m_key->verifier.SignatureLength()) {
        return false;
    }
    try {
        return m_key->verifier.VerifyMessage(
            reinterpret_cast<const CryptoPP::byte*>(data.data()), data.size(),
            reinterpret_cast<const CryptoPP::byte*>(signature.data()), signature.size());
    } catch (const CryptoPP::Exception& e) {
        throw EZemCryptVerifierVerificationError(e.what());
    }
}

bool TZemCryptVerifier::VerifyFiles(const std::string& dataFile,
                                    const std::string& signatureFile) const {
    std::string signature;
    if (!platform::ReadWholeFile(signatureFile, signature)) {
        throw EZemCryptVerifierVerificationError("The signature file cannot be read: " +
                                                 signatureFile);
    }
    if (signature.size() != m_key->verifier.SignatureLength()) {
        return false;
    }
    try {
        // The package is hashed as it is read, never held whole in memory.
        auto filter = new CryptoPP::SignatureVerificationFilter(
            m_key->verifier, nullptr,
            CryptoPP::SignatureVerificationFilter::SIGNATURE_AT_BEGIN |
                CryptoPP::SignatureVerificationFilter::PUT_RESULT);
        bool result = false;
        filter->Attach(
            new CryptoPP::ArraySink(reinterpret_cast<CryptoPP::byte*>(&result), sizeof result));
        CryptoPP::FileSource file(dataFile.c_str(), false, filter);
        filter->Put(reinterpret_cast<const CryptoPP::byte*>(signature.data()), signature.size());
        file.PumpAll();
        return result;
    } catch (const CryptoPP::Exception& e) {
        throw EZemCryptVerifierVerificationError(e.what());
    }
}

bool VerifySignedFile(const std::string& file, std::string& payload, const std::string& key) {
    payload.clear();
    if (file.size() < 20 || std::memcmp(file.data(), kSignedFileMagic, 16) != 0) {
        return false;
    }
    std::int32_t n = 0;
    for (int i = 0; i < 4; ++i) {
        n |= static_cast<std::int32_t>(static_cast<std::uint8_t>(file[16 + i])) << (8 * i);
    }
    if (n <= 0 || static_cast<std::uint64_t>(n) > file.size() - 20) {
        return false;
    }
    const std::string signature = file.substr(20, static_cast<std::size_t>(n));
    std::string rest = file.substr(20 + static_cast<std::size_t>(n));
    try {
        TZemCryptVerifier verifier(key);
        if (!verifier.Verify(rest, signature)) {
            return false;
        }
    } catch (const EZemCryptVerifierCreationError&) {
        return false;
    }
    payload = std::move(rest);
    return true;
}

std::string MakeSignedFile(const std::string& payload, const std::string& signature) {
    std::string out(reinterpret_cast<const char*>(kSignedFileMagic), 16);
    const auto n = static_cast<std::uint32_t>(signature.size());
    for (int i = 0; i < 4; ++i) {
        out += static_cast<char>((n >> (8 * i)) & 0xFF);
    }
    return out + signature + payload;
}

}  // namespace Services::Update
