// libFuzzer target for the mail store reader: the input (its first byte choosing a message file
// or a folder database, whose signature is then written over the next eight) is read as a
// store file with its messages' bodies loaded and parsed.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "readers/oe/OutlookExpressStore.h"
#include "vcl/Exception.h"

// The libraries' memory pool frees what the run-time library's global constructors allocated
// before it was loaded.
extern "C" const char* __asan_default_options() {
    return "alloc_dealloc_mismatch=0";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir != nullptr ? dir : "/tmp") + "/dbx-fuzz-" +
               std::to_string(getpid()) + ".dbx";
    }();
    if (size < 1) {
        return 0;
    }
    const bool folders = (data[0] & 1) != 0;
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    static const unsigned char kSignature[8] = {0xCF, 0xAD, 0x12, 0xFE, 0xC5, 0xFD, 0x74, 0x6F};
    for (std::size_t i = 0; i < 8 && i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(kSignature[i]);
    }
    if (folders && bytes.size() > 4) {
        bytes[4] = static_cast<char>(0xC6);
    }
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    try {
        Readers::TDBXFileReader reader;
        if (folders) {
            reader.LoadFolders(path, true);
        } else {
            std::vector<std::unique_ptr<Readers::TOutlookExpressSMMessage>> messages;
            reader.ReadMessages(path, messages, true, true);
            for (auto& message : messages) {
                message->GetUniqueKey();
            }
        }
    } catch (const vcl::Exception&) {
        // A damaged store is reported by an exception of the readers; anything else escapes.
    }
    std::remove(path.c_str());
    return 0;
}
