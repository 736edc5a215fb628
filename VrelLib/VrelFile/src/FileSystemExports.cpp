#include "VrelFile/FileSystemExports.h"

#include "platform/FileEnv.h"
#include "platform/FileMapping.h"

extern "C" {

__attribute__((visibility("default"))) void* VrelFilePosixFileSystem() {
    return &platform::PosixFileEnv();
}

__attribute__((visibility("default"))) void* VrelFileSetDefaultFileSystem(void* fileSystem) {
    return platform::SetDefaultFileEnv(static_cast<platform::FileEnv*>(fileSystem));
}

__attribute__((visibility("default"))) void VrelFileSetSyncHook(void (*hook)()) {
    platform::SetFileSyncHook(hook);
}
}
