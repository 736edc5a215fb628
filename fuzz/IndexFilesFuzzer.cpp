// libFuzzer target for the index's files other than its B-trees, as read back from a damaged
// folder: a documents database (its records, the deleted bits, the location map and the data
// files of fields, locations and blobs) is made and committed once; each input picks one of
// its files by its first byte and patches it (then a list of patches: a 32-bit offset, taken
// modulo the file's size, a length byte and that many bytes), and the database is opened on
// the patched folder, its documents read one by one and together, locations looked up and the
// deleted ones left out. Refusing a file as damaged is an answer like any other; reading past
// a file, a crash, a hang or memory out of proportion to the files is not.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "index/CustomFields.h"
#include "index/DocumentsDB.h"
#include "index/IndexFileStream.h"
#include "platform/FileEnv.h"
#include "vcl/Exception.h"

using namespace IndexEngine;

namespace {

constexpr int kDocuments = 60;

std::u16string Location(int i) {
    std::u16string uri = u"/home/user/documents/file-";
    for (const char c : std::to_string(1000 + i)) {
        uri += static_cast<char16_t>(c);
    }
    return uri + u".txt";
}

struct File {
    std::string path;
    std::string bytes;
};

// The made folder, removed at exit.
char g_folder[64];

void RemoveFolder() {
    std::error_code error;
    std::filesystem::remove_all(g_folder, error);
}

const std::vector<File>& Base() {
    static const std::vector<File> files = [] {
        // In memory where the system has such a folder: commits sync what they write.
        char folder[] = "/dev/shm/vrel-fuzz-index-XXXXXX";
        char fallback[] = "/tmp/vrel-fuzz-index-XXXXXX";
        const char* place = mkdtemp(folder);
        if (place == nullptr) {
            place = mkdtemp(fallback);
        }
        if (place == nullptr || std::strlen(place) >= sizeof g_folder) {
            std::abort();
        }
        std::memcpy(g_folder, place, std::strlen(place) + 1);
        std::atexit(RemoveFolder);
        {
            TDesktopIndexDocumentsDB db(platform::PosixFileEnv(), place, kMappedStreamClass,
                                        "Documents");
            for (int i = 0; i < kDocuments; ++i) {
                TDesktopIndexCustomFieldsList fields;
                fields.AddValue(0, kTextKind, std::u16string(u"Folder"), true);
                fields.AddValue(4000, kDateKind, TDateValue{38001.25 + i});
                fields.AddValue(4001, kIntegerKind, std::int32_t{i});
                fields.AddValue(6003, kTextKind, std::u16string(i % 3, u's'));
                const std::string blob(static_cast<std::size_t>(i % 7) * 5, 'b');
                db.AddDocument(Location(i), blob.empty() ? nullptr : blob.data(), 38000.5 + i,
                               static_cast<std::int32_t>(blob.size()), &fields);
            }
            for (int i = 0; i < kDocuments; i += 9) {
                db.DeleteDocument(i);
            }
            db.PreCommit();
            db.Commit();
        }
        std::vector<File> made;
        for (const auto& entry : std::filesystem::directory_iterator(place)) {
            if (!entry.is_regular_file()) {
                continue;
            }
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            made.push_back({entry.path().string(), bytes.str()});
        }
        std::sort(made.begin(), made.end(),
                  [](const File& a, const File& b) { return a.path < b.path; });
        if (made.empty()) {
            std::abort();
        }
        return made;
    }();
    return files;
}

// Runs one use of the database; a refusal of a file ends that use only.
template <class Use>
void Try(Use use) {
    try {
        use();
    } catch (const vcl::Exception&) {
    }
}

volatile std::size_t g_sink = 0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<File>& base = Base();
    if (size < 1) {
        return 0;
    }
    const File& chosen = base[data[0] % base.size()];
    std::string bytes = chosen.bytes;
    if (bytes.empty()) {
        bytes.assign(1, '\0');
    }
    for (std::size_t at = 1; at + 5 <= size;) {
        std::uint32_t offset = 0;
        std::memcpy(&offset, data + at, 4);
        const std::size_t length = std::min<std::size_t>(data[at + 4], size - at - 5);
        const std::size_t to = offset % bytes.size();
        std::memcpy(&bytes[to], data + at + 5, std::min(length, bytes.size() - to));
        at += 5 + length;
    }
    std::ofstream(chosen.path, std::ios::binary | std::ios::trunc) << bytes;
    Try([&] {
        TDesktopIndexDocumentsDB db(platform::PosixFileEnv(), g_folder, kMappedStreamClass,
                                    "Documents");
        const std::int32_t count = std::min(db.GetIDCount(), kDocuments + 8);
        std::vector<std::int32_t> ids;
        for (std::int32_t id = -1; id <= count; ++id) {
            ids.push_back(id);
            Try([&] {
                TDesktopIndexCustomFieldsList fields;
                std::string blob;
                double date = 0;
                std::u16string uri;
                if (db.GetDocument(id, true, &fields, blob, true, date, uri)) {
                    g_sink = g_sink + blob.size() + uri.size();
                }
            });
            Try([&] { g_sink = g_sink + db.IsLive(id); });
        }
        Try([&] {
            TDesktopIndexDocumentLocations locations;
            db.GetDocumentLocations(ids, locations);
        });
        Try([&] {
            for (int i = 0; i < kDocuments; i += 7) {
                g_sink = g_sink + static_cast<std::size_t>(db.FindDocument(Location(i)) + 1);
            }
            g_sink = g_sink + static_cast<std::size_t>(db.FindDocument(u"/elsewhere") + 1);
        });
        Try([&] { db.RemoveDeleted(ids); });
        Try([&] {
            db.AddDocument(u"/home/user/new.txt", nullptr, 38000.5, 0, nullptr);
            db.DeleteDocument(1);
            db.Rollback();
        });
    });
    std::ofstream(chosen.path, std::ios::binary | std::ios::trunc) << chosen.bytes;
    return 0;
}
