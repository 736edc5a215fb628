#include "app/IndexFieldSchema.h"

#include <sys/statvfs.h>

#include <mutex>

#include "appconfig/AppConfig.h"
#include "appconfig/Branding.h"
#include "index/FieldSchema.h"
#include "index/LexiconLibrary.h"

namespace App {

namespace {

struct Singleton {
    std::mutex mutex;
    std::unique_ptr<IndexEngine::TDesktopIndex> index;
};

// Never destroyed: the program closes the index itself (FreeDesktopIndex); an exit() with it
// open leaves it as a crash would, at its last commit, rather than closing it while static
// destruction has already ended what it uses.
Singleton& State() {
    static auto* state = new Singleton();
    return *state;
}

}  // namespace

std::unique_ptr<IndexEngine::TDesktopIndexCustomFieldsDefinitionsList> CreateIndexFieldSchema() {
    return IndexEngine::CreateFieldSchema();
}

IndexEngine::TDesktopIndex& GetDesktopIndex() {
    Singleton& state = State();
    {
        std::lock_guard lock(state.mutex);
        if (state.index) {
            return *state.index;
        }
    }
    const std::string folder = GetIndexFolder();
    std::lock_guard lock(state.mutex);
    if (!state.index) {
        // The lexicon library lies beside the program unless start-up chose another folder.
        if (IndexEngine::LexiconLibrary::GetFolder().empty()) {
            IndexEngine::LexiconLibrary::SetFolder(GetProgramFolder());
        }
        state.index =
            std::make_unique<IndexEngine::TDesktopIndex>(folder, CreateIndexFieldSchema(), 0);
    }
    return *state.index;
}

void FreeDesktopIndex() {
    std::lock_guard lock(State().mutex);
    State().index.reset();
}

bool IsDiskSpaceLow(std::uint64_t freeBytes) {
    return (freeBytes >> 32) == 0 && static_cast<std::uint32_t>(freeBytes) < 52428801u;
}

bool IsIndexDiskSpaceLow() {
    std::string folder = GetIndexFolder();
    struct statvfs st {};
    // The folder may not exist yet: its nearest existing parent lies on the same drive.
    while (::statvfs(folder.c_str(), &st) != 0) {
        std::size_t slash = folder.find_last_of('/', folder.size() > 1 ? folder.size() - 2 : 0);
        if (slash == std::string::npos || folder.size() <= 1) {
            return false;
        }
        folder = folder.substr(0, slash + 1);
    }
    return IsDiskSpaceLow(static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize);
}

}  // namespace App
