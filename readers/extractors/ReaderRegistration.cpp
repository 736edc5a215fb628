/*
 * Registers the file-information readers in a repository, at most once per marked step. The lock
 * is held throughout, so a concurrent caller returns only after the registration has finished.
 */
#include "readers/extractors/ReaderRegistration.h"

#include <mutex>

#include "readers/extractors/DocumentFileInfo.h"
#include "readers/media/FileInfoRegistration.h"

namespace Readers {

namespace {

constexpr char kAllReadersStep[] = "AllFileInfoReaders";

// Not recursive: the registration callback must not call RegisterAllFileInfoReaders.
std::mutex& RegistrationLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

void RegisterAllFileInfoReaders(TZemFileInfoRepository& repository) {
    std::lock_guard hold(RegistrationLock());
    if (!repository.MarkRegistrationStep(kAllReadersStep)) {
        return;
    }
    RegisterFileInfoReaders(
        repository, [](TZemFileInfoRepository& target) { RegisterDocumentExtractors(target); });
}

void RegisterAllFileInfoReaders() {
    RegisterAllFileInfoReaders(GetFileInfoRepository());
}

}  // namespace Readers
