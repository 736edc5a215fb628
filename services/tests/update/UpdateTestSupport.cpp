#include "UpdateTestSupport.h"

#include <crypto++/base64.h>
#include <crypto++/filters.h>
#include <crypto++/osrng.h>
#include <crypto++/rsa.h>
#include <crypto++/sha.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Zem/PendingFileActions.h"
#include "Zem/ZlibStream.h"
#include "platform/RegistryStore.h"
#include "services/update/InstalledComponentsRegistry.h"
#include "services/update/SignatureVerifier.h"
#include "vreltest/SettingsSandbox.h"

namespace Services::Update::testing {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::string TestDataFile(const std::string& name) {
    return ReadFile(std::string(UPDATE_TESTDATA_DIR) + "/" + name);
}

std::string TestPublicKey() {
    return TestDataFile("test-public.pem");
}

std::string OtherPublicKey() {
    return TestDataFile("other-public.pem");
}

std::string Sign(const std::string& data, bool otherKey) {
    const std::string pem = TestDataFile(otherKey ? "other-private.pem" : "test-private.pem");
    const std::string begin = "-----BEGIN PRIVATE KEY-----";
    const std::size_t at = pem.find(begin) + begin.size();
    const std::size_t end = pem.find("-----END PRIVATE KEY-----");
    std::string der;
    CryptoPP::StringSource(pem.substr(at, end - at), true,
                           new CryptoPP::Base64Decoder(new CryptoPP::StringSink(der)));
    CryptoPP::RSA::PrivateKey key;
    CryptoPP::StringSource source(der, true);
    key.Load(source);
    CryptoPP::RSASS<CryptoPP::PKCS1v15, CryptoPP::SHA256>::Signer signer(key);
    CryptoPP::AutoSeededRandomPool rng;
    std::string signature;
    CryptoPP::StringSource(
        data, true, new CryptoPP::SignerFilter(rng, signer, new CryptoPP::StringSink(signature)));
    return signature;
}

namespace {

void Put(std::string& s, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}

}  // namespace

std::string MakeArchive(const std::vector<std::pair<std::string, std::string>>& entries) {
    static const std::uint8_t magic[16] = {0xF7, 0x85, 0xF1, 0xC8, 0xC2, 0x01, 0xE7, 0x48,
                                           0xBA, 0xD0, 0x4B, 0xEE, 0xA4, 0x06, 0xFF, 0x8B};
    std::string out(reinterpret_cast<const char*>(magic), 16);
    Put(out, entries.size(), 4);
    for (const auto& [name, content] : entries) {
        vcl::TMemoryStream source;
        if (!content.empty()) {
            source.WriteBuffer(content.data(), static_cast<std::int32_t>(content.size()));
        }
        source.SetPosition(0);
        vcl::TMemoryStream compressed;
        Zem::ZlibCompressStream(source, compressed);
        Put(out, name.size(), 4);
        Put(out, static_cast<std::uint64_t>(compressed.GetSize()), 8);
        out += name;
        out.append(static_cast<const char*>(compressed.Memory()),
                   static_cast<std::size_t>(compressed.GetSize()));
    }
    return out;
}

std::string SignedDescription(const std::string& xml, bool otherKey) {
    const std::string payload = ScrambleText(xml);
    return MakeSignedFile(payload, Sign(payload, otherKey));
}

Watchdog::Watchdog(int seconds) {
    m_thread = std::thread([this, seconds] {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_done.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_finished; })) {
            std::fprintf(stderr, "The owner thread did not answer within %d s\n", seconds);
            std::_Exit(3);
        }
    });
}

Watchdog::~Watchdog() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished = true;
    }
    m_done.notify_all();
    m_thread.join();
}

void UpdateTest::SetUp() {
    m_settings = std::make_unique<vreltest::SettingsSandbox>("update");
    m_folder = m_settings->Root();
    Zem::SetPendingFileActionsPathForTesting(m_folder + "pending");
    std::filesystem::create_directories(m_folder + "program");
    std::filesystem::create_directories(m_folder + "common");
    std::filesystem::create_directories(m_folder + "downloads");
    std::filesystem::create_directories(m_folder + "runtime");
    ::chmod((m_folder + "runtime").c_str(), 0700);
    ::setenv("ProgramFilesDir", (m_folder + "program").c_str(), 1);
    ::setenv("CommonFilesDir", (m_folder + "common").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (m_folder + "runtime").c_str(), 1);
}

void UpdateTest::TearDown() {
    Zem::SetPendingFileActionsPathForTesting(std::string());
    ::unsetenv("ProgramFilesDir");
    ::unsetenv("CommonFilesDir");
    ::unsetenv("XDG_RUNTIME_DIR");
    m_settings.reset();
}

}  // namespace Services::Update::testing
