#include "services/update/SignatureVerifier.h"

#include <cstring>

#include "NetModule.h"
#include "platform/AtomicFile.h"

namespace Services::Update {

// {A7242570-F0D1-4B73-935A-9E0B8ECCA5CD} in its 16-byte form.
const std::uint8_t kSignedFileMagic[16] = {0x70, 0x25, 0x24, 0xA7, 0xD1, 0xF0, 0x73, 0x4B,
                                           0x93, 0x5A, 0x9E, 0x0B, 0x8E, 0xCC, 0xA5, 0xCD};

namespace {

constexpr unsigned kMinimumKeyBits = 2048;

}  // namespace

struct TZemCryptVerifier::Key {
    std::unique_ptr<Net::SignatureKey> key;
};

TZemCryptVerifier::TZemCryptVerifier(const std::string& keyBytes) : m_key(std::make_unique<Key>()) {
    std::string error;
    const Net::Module* module = Net::LoadedModule(error);
    if (module == nullptr) {
        throw EZemCryptVerifierCreationError(error);
    }
    m_key->key = module->ImportKey(keyBytes, kMinimumKeyBits, error);
    if (!m_key->key) {
        throw EZemCryptVerifierCreationError(error);
    }
}

TZemCryptVerifier::~TZemCryptVerifier() = default;

bool TZemCryptVerifier::Verify(const std::string& data, const std::string& signature) const {
    std::string error;
    const Net::TCheck check = m_key->key->Verify(data, signature, error);
    if (check == Net::TCheck::Failed) {
        throw EZemCryptVerifierVerificationError(error);
    }
    return check == Net::TCheck::Match;
}

bool TZemCryptVerifier::VerifyFiles(const std::string& dataFile,
                                    const std::string& signatureFile) const {
    std::string signature;
    if (!platform::ReadWholeFile(signatureFile, signature)) {
        throw EZemCryptVerifierVerificationError("The signature file cannot be read: " +
                                                 signatureFile);
    }
    std::string error;
    const Net::TCheck check = m_key->key->VerifyFile(dataFile, signature, error);
    if (check == Net::TCheck::Failed) {
        throw EZemCryptVerifierVerificationError(error);
    }
    return check == Net::TCheck::Match;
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
