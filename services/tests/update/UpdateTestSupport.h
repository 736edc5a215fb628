// Fixtures of the updater's tests: the test key pair, signing, archives built byte by byte
// (so that hostile layouts can be made), scrambled descriptions and a scratch folder that also
// holds the registry and the pending file actions.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "vreltest/SettingsSandbox.h"

namespace Services::Update::testing {

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);

std::string TestDataFile(const std::string& name);
std::string TestPublicKey();
std::string OtherPublicKey();
// RSA PKCS #1 v1.5 over SHA-256 with the test private key (or the other one).
std::string Sign(const std::string& data, bool otherKey = false);

// An archive of (name, content) entries, each content compressed as a ZS stream.
std::string MakeArchive(const std::vector<std::pair<std::string, std::string>>& entries);
// A description's XML scrambled and signed as the server gives it.
std::string SignedDescription(const std::string& xml, bool otherKey = false);

// Ends the test program with a message when it is still alive after the given seconds (a
// frozen owner thread cannot fail a test by itself).
class Watchdog {
public:
    explicit Watchdog(int seconds);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

class UpdateTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string P(const std::string& name) const { return m_folder + name; }
    std::unique_ptr<vreltest::SettingsSandbox> m_settings;
    std::string m_folder;  // with a trailing "/"
};

}  // namespace Services::Update::testing
