// Points the lexicon binding at the tests' lexicon library and reaches its test controls.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "index/LexiconLibrary.h"

namespace IndexEngine::testing {

inline void UseTestLexicon() {
    // Unloads only when another library is set, so calling this at the start of each test doesn't
    // unload a library already in place.
    if (LexiconLibrary::LibraryPath() !=
        std::string(VREL_TEST_LEXICON_DIR) + "/" + VREL_TEST_LEXICON_NAME) {
        LexiconLibrary::Unload();
    }
    LexiconLibrary::SetFolder(VREL_TEST_LEXICON_DIR);
    LexiconLibrary::SetFileName(VREL_TEST_LEXICON_NAME);
    LexiconLibrary::EnsureLoaded();
}

// The program's lexicon library, from the build's bin folder.
inline void UseProgramLexicon() {
    if (LexiconLibrary::LibraryPath() !=
        std::string(VREL_PROGRAM_LEXICON_DIR) + "/" + VREL_PROGRAM_LEXICON_NAME) {
        LexiconLibrary::Unload();
    }
    LexiconLibrary::SetFolder(VREL_PROGRAM_LEXICON_DIR);
    LexiconLibrary::SetFileName(VREL_PROGRAM_LEXICON_NAME);
    LexiconLibrary::EnsureLoaded();
}

// RTLD_NOLOAD finds the library only if it is already in the process, so UseTestLexicon must come
// first. That way the test controls act on the same globals as the copy the binding calls.
inline void* TestLexiconSymbol(const char* name) {
    void* module =
        dlopen((std::string(VREL_TEST_LEXICON_DIR) + "/" + VREL_TEST_LEXICON_NAME).c_str(),
               RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(module, nullptr);
    // EXPECT_NE records a failure but doesn't return, hence the null tests.
    void* symbol = module != nullptr ? dlsym(module, name) : nullptr;
    if (module != nullptr) {
        // Drops just the reference dlopen added; the symbol stays valid while the binding keeps
        // the library loaded.
        dlclose(module);
    }
    return symbol;
}

inline void FailLexiconCommitAtMap(int map, int times) {
    // The cast must match the exported function's signature, since dlsym carries no type.
    reinterpret_cast<void (*)(int, int)>(TestLexiconSymbol("TestLexiconFailCommitAtMap"))(map,
                                                                                          times);
}

inline void SetLexiconHook(void (*hook)(const char*, const char*)) {
    reinterpret_cast<void (*)(void (*)(const char*, const char*))>(
        TestLexiconSymbol("TestLexiconSetHook"))(hook);
}

}  // namespace IndexEngine::testing
