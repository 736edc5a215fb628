// Signatures of downloaded descriptions and packages: RSA (PKCS #1 v1.5) over SHA-256, checked
// with the publisher's public key (an X.509 SubjectPublicKeyInfo, DER or PEM), and the layout
// of a signed description (magic, signature length, signature, payload).
// Thread-safe: a verifier is used by one thread; the functions keep no state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Zem/ZemException.h"

namespace Services::Update {

class EZemCryptVerifierError
    : public Zem::ZemExceptionT<EZemCryptVerifierError, Zem::EZemException> {
public:
    static constexpr char kClassName[] = "EZemCryptVerifierError";
    using ExceptionT::ExceptionT;
};
class EZemCryptVerifierCreationError
    : public Zem::ZemExceptionT<EZemCryptVerifierCreationError, EZemCryptVerifierError> {
public:
    static constexpr char kClassName[] = "EZemCryptVerifierCreationError";
    using ExceptionT::ExceptionT;
};
class EZemCryptVerifierVerificationError
    : public Zem::ZemExceptionT<EZemCryptVerifierVerificationError, EZemCryptVerifierError> {
public:
    static constexpr char kClassName[] = "EZemCryptVerifierVerificationError";
    using ExceptionT::ExceptionT;
};

class TZemCryptVerifier {
public:
    // Imports the key; a key that is not an RSA public key of at least 2048 bits raises
    // EZemCryptVerifierCreationError.
    explicit TZemCryptVerifier(const std::string& keyBytes);
    ~TZemCryptVerifier();
    // True when the signature matches the data; a wrong one is false, not an error.
    bool Verify(const std::string& data, const std::string& signature) const;
    // The same over two files; a file that cannot be read raises
    // EZemCryptVerifierVerificationError.
    bool VerifyFiles(const std::string& dataFile, const std::string& signatureFile) const;

private:
    struct Key;
    std::unique_ptr<Key> m_key;
};

// The 16 bytes that open a signed description.
extern const std::uint8_t kSignedFileMagic[16];

// Checks the layout and the signature of a signed file's bytes; on success payload holds what
// was signed. A wrong magic, a signature length that does not fit the file, a key that cannot
// be imported and a wrong signature give false (payload empty).
bool VerifySignedFile(const std::string& file, std::string& payload, const std::string& key);

// The signed file's bytes for a payload and its signature (the signing side and tests).
std::string MakeSignedFile(const std::string& payload, const std::string& signature);

}  // namespace Services::Update
