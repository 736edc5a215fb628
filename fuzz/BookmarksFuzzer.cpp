// libFuzzer target for the favorites file reader: the folder tree of arbitrary text, its names
// and locations decoded, and the tree streamed and read back as the queue file does.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Zem/ClassRepository.h"
#include "readers/NetscapeBookmarks.h"

namespace {

void Walk(const Readers::TBookmarkItem& folder) {
    Zem::TEscapeString::Convert<Readers::TEscapeStringHtmlToIso>(folder.GetCaption());
    for (std::int32_t i = 0; i < folder.GetCount(); ++i) {
        Zem::TEscapeString::Convert<Readers::TEscapeStringHtmlToIso>(folder.GetLinkName(i));
        Zem::TEscapeString::Convert<Readers::TEscapeStringHtmlToIso>(folder.GetLinkURL(i));
    }
    for (std::int32_t i = 0; i < folder.GetSubFolderCount(); ++i) {
        Walk(*folder.GetSubFolder(i));
    }
}

}  // namespace

// The libraries' memory pool frees what the run-time library's global constructors allocated
// before it was loaded.
extern "C" const char* __asan_default_options() {
    return "alloc_dealloc_mismatch=0";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Readers::RegisterBookmarkClasses();
    Readers::TNetscapeBookmarkStateMachine machine;
    machine.RunBuffer(reinterpret_cast<const char*>(data), static_cast<std::int32_t>(size));
    std::unique_ptr<Readers::TBookmarkItem> root = machine.ExtractRoot();
    if (root == nullptr) {
        return 0;
    }
    Walk(*root);
    vcl::TMemoryStream stream;
    Zem::SaveObjectWithClassName(*root, stream);
    stream.SetPosition(0);
    std::unique_ptr<vcl::TObject> copy(
        Zem::LoadObjectWithClassName(stream, nullptr, nullptr, nullptr));
    return 0;
}
