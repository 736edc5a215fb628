// The program's HTTP transfers and signature checks live in a module of their own
// (libVrelNet.so, beside the program), loaded the first time an address is checked, a transfer
// runs or a signature is checked: the TLS, HTTP and cryptography libraries are not mapped at
// start. The HTTP client calls libcurl through the table the module hands out; the updater
// checks signatures with the keys it imports. No exception crosses the module: failures come
// back as results and texts.
// Thread-safe: the table and the import may be used from any thread; a key by one at a time.
#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <memory>
#include <string>

namespace Services::Net {

// The libcurl functions the HTTP client uses, as libcurl exports them.
struct CurlApi {
    decltype(&::curl_global_init) globalInit;
    decltype(&::curl_easy_init) easyInit;
    decltype(&::curl_easy_cleanup) easyCleanup;
    decltype(&::curl_easy_reset) easyReset;
    decltype(&::curl_easy_setopt) easySetopt;
    decltype(&::curl_easy_perform) easyPerform;
    decltype(&::curl_easy_getinfo) easyGetinfo;
    decltype(&::curl_slist_append) slistAppend;
    decltype(&::curl_slist_free_all) slistFreeAll;
    decltype(&::curl_url) url;
    decltype(&::curl_url_set) urlSet;
    decltype(&::curl_url_get) urlGet;
    decltype(&::curl_url_cleanup) urlCleanup;
    decltype(&::curl_free) free;
};

// The outcome of a signature check.
enum class TCheck { Match, Mismatch, Failed };

// An imported RSA public key: PKCS #1 v1.5 signatures over SHA-256.
class SignatureKey {
public:
    virtual ~SignatureKey() = default;
    virtual std::size_t SignatureLength() const = 0;
    virtual TCheck Verify(const std::string& data, const std::string& signature,
                          std::string& error) const = 0;
    // The file is hashed as it is read, never held whole in memory.
    virtual TCheck VerifyFile(const std::string& dataFile, const std::string& signature,
                              std::string& error) const = 0;
};

class Module {
public:
    virtual ~Module() = default;
    virtual const CurlApi& Curl() const = 0;
    // An X.509 SubjectPublicKeyInfo, DER or PEM, of an RSA key of at least `minimumBits`;
    // null with the reason in `error` otherwise.
    virtual std::unique_ptr<SignatureKey> ImportKey(const std::string& keyBytes,
                                                    unsigned minimumBits,
                                                    std::string& error) const = 0;
};

inline constexpr const char* kModuleFileName = "libVrelNet.so";
inline constexpr const char* kModuleEntryName = "VrelNetModule";
using ModuleEntry = const Module* (*)();

// The module, loaded on the first call; null when it cannot be loaded (`error` says why, the
// same text on every later call).
const Module* LoadedModule(std::string& error);
// Whether the module has been loaded in this process (tests and start-up checks).
bool ModuleLoaded();

}  // namespace Services::Net
