// The C exports through which a program or a test reaches the file system of this library's
// copy of the platform's file services (the copy that the libraries over it, the B-tree and the
// lexicon, write through), without binding to C++ names. The file system pointers are
// platform::FileEnv objects.
// Thread-safety: as platform::SetDefaultFileEnv and platform::SetFileSyncHook: set before the
// storage is opened, from one thread.
#pragma once

extern "C" {

// The library's POSIX file system.
void* VrelFilePosixFileSystem();
// Puts a file system in place of the library's default one (null: back to the POSIX one), the
// one that the lexicon library opens its B-trees on (its C interface carries none); returns the
// one before.
void* VrelFileSetDefaultFileSystem(void* fileSystem);
// A function called at every sync of a file or a view (null: none).
void VrelFileSetSyncHook(void (*hook)());

// Their types, for callers that look them up by name.
using VrelFilePosixFileSystemFn = void* (*)();
using VrelFileSetDefaultFileSystemFn = void* (*)(void*);
using VrelFileSetSyncHookFn = void (*)(void (*)());
}
