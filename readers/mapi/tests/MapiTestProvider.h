// A messaging provider for the tests: a session whose stores and services tables are rows the
// test fills, with counters of the calls made.
#pragma once

#include <filesystem>
#include <string>
#include <unistd.h>

#include "Zem/ZemRegistry.h"
#include "mapi/MapiBinding.h"
#include "platform/RegistryStore.h"

namespace MailReaders::testing {

class FakeSessionObject : public IMapiSessionObject {
public:
    HRESULT Logoff(std::uintptr_t, std::uint32_t) override {
        ++logoffs;
        return S_OK;
    }
    HRESULT GetMsgStoresTable(std::vector<TMapiRow>& rows) override {
        rows = stores;
        return storesResult;
    }
    HRESULT GetMsgServiceTable(std::vector<TMapiRow>& rows) override {
        rows = services;
        return S_OK;
    }
    HRESULT CompareEntryIDs(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                            bool& equal) override {
        equal = a == b;
        return S_OK;
    }
    bool GetLastError(HRESULT, std::string& error, std::string& component, std::uint32_t& low,
                      std::uint32_t& context) override {
        if (!hasLastError) {
            return false;
        }
        error = "store offline";
        component = "pst";
        low = 7;
        context = 9;
        return true;
    }
    std::vector<TMapiRow> stores;
    std::vector<TMapiRow> services;
    HRESULT storesResult = S_OK;
    bool hasLastError = false;
    int logoffs = 0;
};

class FakeProvider : public IMapiProvider {
public:
    HRESULT Initialize(std::uint32_t flags) override {
        ++initializes;
        lastInitFlags = flags;
        return S_OK;
    }
    void Uninitialize() override { ++uninitializes; }
    HRESULT LogonEx(std::uintptr_t, const std::string&, const std::string&, std::uint32_t flags,
                    std::shared_ptr<IMapiSessionObject>& session) override {
        lastLogonFlags = flags;
        session = object;
        return S_OK;
    }
    std::shared_ptr<FakeSessionObject> object = std::make_shared<FakeSessionObject>();
    int initializes = 0;
    int uninitializes = 0;
    std::uint32_t lastInitFlags = 0;
    std::uint32_t lastLogonFlags = 0;
};

// A registry store of the test's own, optionally with a configured Outlook of one version.
class ScratchRegistry {
public:
    ScratchRegistry() {
        m_folder = "/tmp/mapi-registry-" + std::to_string(::getpid()) + "-" +
                   std::to_string(s_counter++);
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        platform::registry::SetStoreFolder(m_folder);
    }
    ~ScratchRegistry() { std::filesystem::remove_all(m_folder); }
    void Write(platform::registry::HKEY root, const std::string& key, const std::string& name,
               const std::string& value) {
        Zem::TZemRegistry registry(root, 0xF003F);
        registry.OpenKey(key, true);
        if (!name.empty()) {
            registry.WriteString(name, value);
        }
    }
    void ConfigureOutlook(const char* version, const char* firstRun = "False") {
        const std::string key = std::string("\\Software\\Microsoft\\Office\\") + version + "\\Outlook";
        Write(platform::registry::HKEY_LOCAL_MACHINE, key, "", "");
        Write(platform::registry::HKEY_CURRENT_USER, key, "FirstRunDialog", firstRun);
    }

private:
    std::string m_folder;
    static inline int s_counter = 0;
};

}  // namespace MailReaders::testing
