/*
 * Finds the running program's folder through /proc and takes a shared library's entry point from
 * the first folder where the library loads and has it. LoadProgramModuleEntry supplies the folders
 * from ProgramFolder; LoadModuleEntryFrom tries them in turn and appends a reason to the errors
 * for each that fails.
 */
#include "platform/ProgramModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <initializer_list>

namespace platform {

std::string ProgramFolder() {
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return std::string();
    }
    // readlink writes no final zero, so the returned length bounds the string.
    std::string folder(path, static_cast<std::size_t>(length));
    const std::size_t slash = folder.rfind('/');
    // "/opt/app/prog" gives "/opt/app/".
    return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

void* LoadModuleEntryFrom(const std::string& fileName, const char* entryName,
                          std::initializer_list<std::string> folders, std::string& errors) {
    for (const std::string& folder : folders) {
        const std::string candidate = folder + fileName;
        // RTLD_NOW reports missing function symbols here instead of at a later call.
        void* handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (handle == nullptr) {
            const char* error = ::dlerror();
            errors += std::string(error != nullptr ? error : candidate.c_str()) + "; ";
            continue;
        }
        if (void* entry = ::dlsym(handle, entryName)) {
            return entry;
        }
        errors += candidate + ": no entry point " + entryName + "; ";
    }
    return nullptr;
}

void* LoadProgramModuleEntry(const std::string& fileName, const char* entryName,
                             std::string& errors) {
    const std::string folder = ProgramFolder();
    return LoadModuleEntryFrom(fileName, entryName, {folder, folder + "../bin/"}, errors);
}

}  // namespace platform
