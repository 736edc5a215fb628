// The component registrar that indexing plug-ins of the other desktop-search service call to
// register themselves: when the user enables the bridge (base key's "UseGDSPluginBridge"), this
// library takes the registrar's class id and ProgID in the registry store, unless the service's
// own registrar is installed there (a server file of its own that exists). Uninstalling gives the
// class up only while it still names this library.
// Thread-safe: none; one install step of one process.
#pragma once

#include <cstdint>
#include <string>

namespace Integration {

constexpr char kRegistrarClassId[] = "{BB8B07A0-B8D1-44E0-A262-C9B7212AEC68}";
constexpr char kRegistrarProgId[] = "GoogleDesktopSearch.Register";
constexpr char kBridgeClassId[] = "{ADF9A1BC-9468-4097-B994-6F9B8B37924F}";

bool IsGDSPluginBridgeEnabled();
// True when a server of the class (in-process or local) is recorded and its file exists; the
// recorded file in serverFile.
bool IsComServerRegistered(const std::string& classId, std::string* serverFile = nullptr);

// Writes (register) or removes the registrar's records; 0 on success, else an error result.
std::int32_t UpdateComponentRegistrar(bool doRegister);

}  // namespace Integration
