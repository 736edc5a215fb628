// libFuzzer target for the mail readers: the bytes as a Mork database (with and without row
// updates, and as browser history), as one Internet message through the MIME decoder, and as an
// mbox file scanned, loaded and parsed message by message.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "readers/mail/MboxMessages.h"
#include "readers/mail/MimeDecoder.h"
#include "readers/mail/MorkReader.h"

// Text made by the charset library is freed through the same pool from another library.
extern "C" const char* __asan_default_options() {
    return "alloc_dealloc_mismatch=0";
}

namespace {

const std::string& MboxPath() {
    static const std::string path = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/mailfuzz.XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        if (fd >= 0) {
            ::close(fd);
        }
        return pattern;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    for (const bool updates : {false, true}) {
        Readers::TMorkDatabaseReader mork;
        mork.ApplyRowUpdates = updates;
        mork.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        for (const auto& table : mork.Tables) {
            for (const auto& row : table->Rows) {
                for (const auto& cell : row->Cells.Records()) {
                    mork.GetColumnName(cell.Id);
                }
            }
        }
    }
    Readers::TBrowserMorkDatabaseReader history;
    history.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));

    Readers::TMIMEDecoder decoder;
    decoder.Run(bytes);
    for (const auto& part : decoder.Parts) {
        part->GetText();
        part->GetContent();
    }

    {
        std::ofstream out(MboxPath(), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    Readers::TMBOXFolderMessages folder(MboxPath());
    folder.SetSeparator("From ");
    Readers::TMBOXPositions positions;
    std::vector<std::string> subjects;
    folder.ScanMessages(positions, &subjects, 0);
    folder.LoadMessages(positions);
    for (auto& message : folder.Messages) {
        message->GetDate();
        message->GetFrom();
        for (auto& part : message->GetParts()) {
            part->GetText();
        }
    }
    Readers::ParseMailDate(bytes);
    Readers::DecodeMIMEHeaderValue(bytes);
    Readers::DecodeUtf8HeaderValue(bytes);
    return 0;
}
