/*
 * Loads the network module through a function-local static, so concurrent first callers wait for
 * one attempt, whose outcome, success or failure, is kept without a retry.
 */
#include <atomic>

#include "NetModule.h"
#include "platform/ProgramModule.h"

namespace Services::Net {

namespace {

std::atomic<bool> g_loaded{false};

}  // namespace

const Module* LoadedModule(std::string& error) {
    // Must stay declared before the pointer, whose initialiser writes to it.
    static std::string failure;
    static const Module* module = [] {
        std::string errors;
        auto entry = reinterpret_cast<ModuleEntry>(
            platform::LoadProgramModuleEntry(kModuleFileName, kModuleEntryName, errors));
        const Module* loaded = entry != nullptr ? entry() : nullptr;
        if (loaded == nullptr) {
            failure = "Cannot load the network module: " + errors;
        }
        g_loaded = loaded != nullptr;
        return loaded;
    }();
    if (module == nullptr) {
        error = failure;
    }
    return module;
}

bool ModuleLoaded() {
    return g_loaded.load();
}

}  // namespace Services::Net
