// For tests of storage over the program's lexicon library: the file system of the copy of the
// file library that the lexicon writes through (libVrelFile170.so, loaded with it), reached by
// that library's C exports. Null and no-ops while it is not loaded.
#pragma once

#include <dlfcn.h>

#include "platform/FileEnv.h"

namespace vreltest {

inline void* LexiconFiles() {
    return ::dlopen("libVrelFile170.so", RTLD_NOW | RTLD_NOLOAD);
}

// That copy's POSIX file system.
inline platform::FileEnv& LexiconPosix() {
    auto posix = reinterpret_cast<void* (*)()>(::dlsym(LexiconFiles(), "VrelFilePosixFileSystem"));
    return *static_cast<platform::FileEnv*>(posix());
}

// The file system the lexicon opens its B-trees on (null: back to the POSIX one).
inline void SetLexiconFileSystem(platform::FileEnv* files) {
    reinterpret_cast<void* (*)(void*)>(::dlsym(LexiconFiles(), "VrelFileSetDefaultFileSystem"))(
        files);
}

}  // namespace vreltest
