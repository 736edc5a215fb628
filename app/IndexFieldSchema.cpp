#include "app/IndexFieldSchema.h"

#include <sys/statvfs.h>

#include <mutex>

#include "index/LexiconLibrary.h"
#include "appconfig/AppConfig.h"
#include "appconfig/Branding.h"

namespace App {

namespace {

using IndexEngine::kDateKind;
using IndexEngine::kIntegerKind;
using IndexEngine::kTextKind;

struct FieldRow {
    std::int32_t id;
    const char* name;
    std::uint8_t kind;
    std::uint32_t flags;
    bool fast;
};

constexpr std::uint32_t kWords = 0xC0001;  // words with positions and short prefixes

constexpr FieldRow kSchema[] = {
    {0, "DisplayFolder", kTextKind, 0x50001, true},
    {1, "Topic", kIntegerKind, 0x1, false},
    {2, "DocLocation", kTextKind, 0x10001, false},
    {4, "NTFSTitle", kTextKind, kWords, true},
    {5, "NTFSSubject", kTextKind, kWords, true},
    {6, "NTFSAuthor", kTextKind, kWords, true},
    {7, "NTFSKeywords", kTextKind, kWords, false},
    {8, "NTFSComments", kTextKind, kWords, false},
    {1000, "MusicTitle", kTextKind, kWords, false},
    {1001, "MusicArtist", kTextKind, kWords, true},
    {1002, "MusicAlbum", kTextKind, kWords, true},
    {1003, "MusicGenre", kTextKind, kWords, true},
    {1004, "MusicDuration", kIntegerKind, 0x1, false},
    {2000, "PictureWidth", kIntegerKind, 0x1, false},
    {2001, "PictureHeight", kIntegerKind, 0x1, false},
    {2002, "PictureDate", kDateKind, 0x1, true},
    {2003, "PictureDescription", kTextKind, kWords, false},
    {2004, "PictureComment", kTextKind, kWords, false},
    {2005, "PictureArtist", kTextKind, kWords, false},
    {3000, "VideoWidth", kIntegerKind, 0x1, false},
    {3001, "VideoHeight", kIntegerKind, 0x1, false},
    {3002, "VideoDuration", kIntegerKind, 0x1, false},
    {3003, "VideoTitle", kTextKind, kWords, false},
    {3004, "VideoArtist", kTextKind, kWords, true},
    {3005, "VideoDescription", kTextKind, 0x1, false},
    {4000, "FileDate", kDateKind, 0x1, false},
    {4001, "FileSize", kIntegerKind, 0x1, false},
    {4002, "FileExtension", kTextKind, 0x50001, false},
    {4003, "FileName", kTextKind, 0x50001, false},
    {4004, "FileIndexedContent", kIntegerKind, 0x1, false},
    {5000, "FavoriteHistoryPageTitle", kTextKind, kWords, false},
    {5001, "FavoriteHistoryURL", kTextKind, kWords, true},
    {5002, "FavoriteHistoryVisitedDate", kDateKind, 0x1, false},
    {6000, "EmailType", kIntegerKind, 0x1, false},
    {6001, "EmailFrom", kTextKind, kWords, true},
    {6002, "EmailTo", kTextKind, kWords, true},
    {6003, "EmailSubject", kTextKind, kWords, true},
    {6004, "EmailDateSent", kDateKind, 0x1, false},
    {6005, "EmailImportance", kIntegerKind, 0x1, true},
    {6006, "EmailSentFromProfile", kIntegerKind, 0x1, false},
    {6007, "EmailIsAttachment", kIntegerKind, 0x1, false},
    {6008, "EmailAttachExt", kTextKind, 0x1, false},
    {6009, "EmailIsMessage", kIntegerKind, 0x1, true},
    {6010, "EmailDateReceived", kDateKind, 0x1, true},
    {6011, "EmailStoreID", kTextKind, 0x1, false},
    {6012, "EmailOffline", kIntegerKind, 0x1, false},
    {6013, "EmailHasAttachments", kIntegerKind, 0x1, false},
    {6014, "EmailFlag", kIntegerKind, 0x1, false},
    {6015, "EmailDate", kDateKind, 0x1, false},
    {6016, "EmailOEIdentity", kTextKind, 0x20001, false},
    {7000, "ContactType", kIntegerKind, 0x1, false},
    {7001, "ContactName", kTextKind, kWords, true},
    {7002, "ContactFullName", kTextKind, kWords, false},
    {7003, "ContactEmail", kTextKind, kWords, true},
    {7004, "ContactHomePhone", kTextKind, kWords, false},
    {7005, "ContactWorkPhone", kTextKind, kWords, false},
    {7006, "ContactCellPhone", kTextKind, kWords, false},
    {7007, "ContactSigninName", kTextKind, kWords, false},
    {7008, "ContactWorkFax", kTextKind, kWords, false},
    {7009, "ContactWorkWebPage", kTextKind, kWords, false},
    {7010, "ContactCompanyName", kTextKind, kWords, false},
    {7011, "ContactWorkCountry", kTextKind, kWords, false},
    {7012, "ContactWorkCity", kTextKind, kWords, false},
    {7013, "ContactOfficeLocation", kTextKind, kWords, false},
    {7014, "ContactWorkPostalCode", kTextKind, kWords, false},
    {7015, "ContactWorkState", kTextKind, kWords, false},
    {7016, "ContactWorkStreetAddress", kTextKind, kWords, false},
    {7017, "ContactJobTitle", kTextKind, kWords, false},
    {7018, "ContactHomeFax", kTextKind, kWords, false},
    {7019, "ContactHomeWebPage", kTextKind, kWords, false},
    {7020, "ContactHomeCountry", kTextKind, kWords, false},
    {7021, "ContactHomeState", kTextKind, kWords, false},
    {7022, "ContactHomePostalCode", kTextKind, kWords, false},
    {7023, "ContactHomeCity", kTextKind, kWords, false},
    {7024, "ContactHomeStreetAddress", kTextKind, kWords, false},
    {7025, "ContactEmail2", kTextKind, kWords, false},
    {7026, "ContactEmail3", kTextKind, kWords, false},
    {7027, "ContactStoreID", kTextKind, 0x1, false},
    {7028, "ContactWorkDisplayAddress", kTextKind, 0x1, false},
    {7029, "ContactHomeDisplayAddress", kTextKind, 0x1, false},
};

static_assert(sizeof(kSchema) / sizeof(kSchema[0]) == 80);

struct Singleton {
    std::mutex mutex;
    std::unique_ptr<IndexEngine::TDesktopIndex> index;
};

// Never destroyed: the program closes the index itself (FreeDesktopIndex); an exit() with it
// open leaves it as a crash would, at its last commit, rather than closing it while static
// destruction has already ended what it uses.
Singleton& State() {
    static auto* state = new Singleton();
    return *state;
}

}  // namespace

std::unique_ptr<IndexEngine::TDesktopIndexCustomFieldsDefinitionsList> CreateIndexFieldSchema() {
    auto definitions = std::make_unique<IndexEngine::TDesktopIndexCustomFieldsDefinitionsList>();
    definitions->SetFlags(kWords);
    for (const FieldRow& row : kSchema) {
        definitions->AddDefinition(row.id, row.name, row.kind, row.flags, true, true, row.fast);
    }
    return definitions;
}

IndexEngine::TDesktopIndex& GetDesktopIndex() {
    Singleton& state = State();
    {
        std::lock_guard lock(state.mutex);
        if (state.index) {
            return *state.index;
        }
    }
    const std::string folder = GetIndexFolder();
    std::lock_guard lock(state.mutex);
    if (!state.index) {
        // The lexicon library lies beside the program unless start-up chose another folder.
        if (IndexEngine::LexiconLibrary::GetFolder().empty()) {
            IndexEngine::LexiconLibrary::SetFolder(GetProgramFolder());
        }
        state.index =
            std::make_unique<IndexEngine::TDesktopIndex>(folder, CreateIndexFieldSchema(), 0);
    }
    return *state.index;
}

void FreeDesktopIndex() {
    std::lock_guard lock(State().mutex);
    State().index.reset();
}

bool IsDiskSpaceLow(std::uint64_t freeBytes) {
    return (freeBytes >> 32) == 0 && static_cast<std::uint32_t>(freeBytes) < 52428801u;
}

bool IsIndexDiskSpaceLow() {
    std::string folder = GetIndexFolder();
    struct statvfs st {};
    // The folder may not exist yet: its nearest existing parent lies on the same drive.
    while (::statvfs(folder.c_str(), &st) != 0) {
        std::size_t slash = folder.find_last_of('/', folder.size() > 1 ? folder.size() - 2 : 0);
        if (slash == std::string::npos || folder.size() <= 1) {
            return false;
        }
        folder = folder.substr(0, slash + 1);
    }
    return IsDiskSpaceLow(static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize);
}

}  // namespace App
