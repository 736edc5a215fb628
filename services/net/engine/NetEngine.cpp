// The network module itself: libcurl's functions handed out as a table, and RSA signature
// checks over Crypto++. Loaded on first use by NetModuleLoader.cpp.
#include <crypto++/base64.h>
#include <crypto++/files.h>
#include <crypto++/filters.h>
#include <crypto++/queue.h>
#include <crypto++/rsa.h>
#include <crypto++/sha.h>

#include "NetModule.h"

namespace Services::Net {

namespace {

using Verifier = CryptoPP::RSASS<CryptoPP::PKCS1v15, CryptoPP::SHA256>::Verifier;

// PEM armour removed and its base64 decoded; DER as it stands.
std::string DerOf(const std::string& bytes) {
    const std::string begin = "-----BEGIN PUBLIC KEY-----";
    const std::size_t at = bytes.find(begin);
    // Bytes without the opening line are taken to be DER already.
    if (at == std::string::npos) {
        return bytes;
    }
    // Without a closing line the result is empty, so the decoding in ImportKey throws and the key
    // is refused.
    const std::size_t end = bytes.find("-----END PUBLIC KEY-----", at);
    if (end == std::string::npos) {
        return std::string();
    }
    std::string der;
    // The source pumps everything in its constructor, so the text is complete when this statement
    // ends; the decoder skips line breaks.
    CryptoPP::StringSource(bytes.substr(at + begin.size(), end - at - begin.size()), true,
                           new CryptoPP::Base64Decoder(new CryptoPP::StringSink(der)));
    return der;
}

class RsaKey final : public SignatureKey {
public:
    explicit RsaKey(const CryptoPP::RSA::PublicKey& key) : m_verifier(key) {}

    std::size_t SignatureLength() const override { return m_verifier.SignatureLength(); }

    TCheck Verify(const std::string& data, const std::string& signature,
                  std::string& error) const override {
        // A signature of the wrong length is a mismatch, and the error text stays untouched; only
        // an exception gives Failed.
        if (signature.size() != m_verifier.SignatureLength()) {
            return TCheck::Mismatch;
        }
        try {
            return m_verifier.VerifyMessage(
                       reinterpret_cast<const CryptoPP::byte*>(data.data()), data.size(),
                       reinterpret_cast<const CryptoPP::byte*>(signature.data()), signature.size())
                       ? TCheck::Match
                       : TCheck::Mismatch;
        } catch (const std::exception& e) {
            error = e.what();
            return TCheck::Failed;
        }
    }

    TCheck VerifyFile(const std::string& dataFile, const std::string& signature,
                      std::string& error) const override {
        // The filter below cuts the signature off its input by length alone. With a 2048-bit key
        // it takes 256 bytes, so a 255-byte signature would swallow the first byte of the file.
        if (signature.size() != m_verifier.SignatureLength()) {
            return TCheck::Mismatch;
        }
        try {
            // Without a throwing flag, a bad signature arrives as a false result, which keeps
            // Mismatch apart from Failed, such as a file that cannot be opened.
            auto filter = new CryptoPP::SignatureVerificationFilter(
                m_verifier, nullptr,
                CryptoPP::SignatureVerificationFilter::SIGNATURE_AT_BEGIN |
                    CryptoPP::SignatureVerificationFilter::PUT_RESULT);
            bool result = false;
            filter->Attach(
                new CryptoPP::ArraySink(reinterpret_cast<CryptoPP::byte*>(&result), sizeof result));
            // Takes ownership of the filter. Pumping is off because the signature must enter the
            // filter before any byte of the file.
            CryptoPP::FileSource file(dataFile.c_str(), false, filter);
            filter->Put(reinterpret_cast<const CryptoPP::byte*>(signature.data()),
                        signature.size());
            // Streams the file and then signals the end of the message, at which the filter writes
            // its verdict into the result.
            file.PumpAll();
            return result ? TCheck::Match : TCheck::Mismatch;
        } catch (const std::exception& e) {
            error = e.what();
            return TCheck::Failed;
        }
    }

private:
    Verifier m_verifier;
};

class NetModule final : public Module {
public:
    const CurlApi& Curl() const override { return m_curl; }

    std::unique_ptr<SignatureKey> ImportKey(const std::string& keyBytes, unsigned minimumBits,
                                            std::string& error) const override {
        try {
            CryptoPP::RSA::PublicKey key;
            CryptoPP::StringSource source(DerOf(keyBytes), true);
            key.BERDecode(source);
            // A 2047-bit modulus is refused where 2048 bits are asked for. Validating a public key
            // draws no random numbers, so the null generator suffices.
            if (key.GetModulus().BitCount() < minimumBits ||
                !key.Validate(CryptoPP::NullRNG(), 1)) {
                error = "The public key is not a valid RSA key of " + std::to_string(minimumBits) +
                        " bits or more";
                return nullptr;
            }
            return std::make_unique<RsaKey>(key);
        } catch (const std::exception& e) {
            error = std::string("The public key cannot be imported: ") + e.what();
            return nullptr;
        }
    }

private:
    // Filled by position, so the order must follow the fields of CurlApi. Swapping easyCleanup and
    // easyReset would still compile, as both have the same signature.
    const CurlApi m_curl{&::curl_global_init,  &::curl_easy_init,    &::curl_easy_cleanup,
                         &::curl_easy_reset,   &::curl_easy_setopt,  &::curl_easy_perform,
                         &::curl_easy_getinfo, &::curl_slist_append, &::curl_slist_free_all,
                         &::curl_url,          &::curl_url_set,      &::curl_url_get,
                         &::curl_url_cleanup,  &::curl_free};
};

}  // namespace

}  // namespace Services::Net

// C linkage keeps the name unmangled, so that it matches kModuleEntryName at the look-up.
extern "C" __attribute__((visibility("default"))) const Services::Net::Module* VrelNetModule() {
    static const Services::Net::NetModule module;
    return &module;
}
