// An index of real media files (the committed fixtures made by ffmpeg, exiftool and friends):
// each file is copied into the fixture tree, read by the reader that indexing uses, and added
// with the fields the file crawler gives it (folder, topic, location prefixes, date, size, name,
// extension and the tags of its kind).
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "Zem/DateTimeHelpers.h"
#include "platform/Locale.h"
#include "readers/FileInfo.h"
#include "readers/extractors/ReaderRegistration.h"
#include "uisearchtest/FileIndexFixture.h"

namespace search::testing {

// Builds on the list from FilesSchema, so fields 0 to 2 and 4000 to 4003 stay the same in both
// fixtures. The tags are numbered in blocks: music from 1000, pictures from 2000, video from 3000.
// The kind given here must agree with the row tables below, because AddMedia chooses the kind of a
// value from a row's flags and not from this schema.
inline std::unique_ptr<IndexEngine::TDesktopIndexCustomFieldsDefinitionsList> MediaSchema() {
    using namespace IndexEngine;
    auto defs = FilesSchema();
    constexpr std::uint32_t kWords = 0xC0001;
    defs->AddDefinition(1000, "MusicTitle", kTextKind, kWords, true, true, false);
    defs->AddDefinition(1001, "MusicArtist", kTextKind, kWords, true, true, true);
    defs->AddDefinition(1002, "MusicAlbum", kTextKind, kWords, true, true, true);
    defs->AddDefinition(1003, "MusicGenre", kTextKind, kWords, true, true, true);
    defs->AddDefinition(1004, "MusicDuration", kIntegerKind, 0x1, true, true, false);
    defs->AddDefinition(2000, "PictureWidth", kIntegerKind, 0x1, true, true, false);
    defs->AddDefinition(2001, "PictureHeight", kIntegerKind, 0x1, true, true, false);
    defs->AddDefinition(2002, "PictureDate", kDateKind, 0x1, true, true, false);
    defs->AddDefinition(2003, "PictureDescription", kTextKind, kWords, true, true, false);
    defs->AddDefinition(3000, "VideoWidth", kIntegerKind, 0x1, true, true, false);
    defs->AddDefinition(3001, "VideoHeight", kIntegerKind, 0x1, true, true, false);
    defs->AddDefinition(3002, "VideoDuration", kIntegerKind, 0x1, true, true, false);
    defs->AddDefinition(3003, "VideoTitle", kTextKind, kWords, true, true, false);
    defs->AddDefinition(3004, "VideoArtist", kTextKind, kWords, true, true, true);
    return defs;
}

// Reader property -> field, integer or text (or a short date, stored as a date).
struct TMediaFieldRow {
    // Both the name asked of the reader and the key in the map that AddMedia returns.
    const char* property;
    std::int32_t fieldID;
    // Not looked at when date is set, since AddMedia tests date first.
    bool integer;
    bool date = false;
};
// Each kind has its own table because the property names repeat: "Title" goes to field 1000 for
// music but to 3003 for video.
inline constexpr TMediaFieldRow kAudioFieldRows[] = {
    {"Title", 1000, false}, {"Artist", 1001, false},  {"Album", 1002, false},
    {"Genre", 1003, false}, {"Duration", 1004, true},
};
inline constexpr TMediaFieldRow kImageFieldRows[] = {
    {"Width", 2000, true},
    {"Height", 2001, true},
    {"Date", 2002, false, true},
    {"Description", 2003, false},
};
// Used for every topic other than 0 and 1.
inline constexpr TMediaFieldRow kVideoFieldRows[] = {
    {"Width", 3000, true},  {"Height", 3001, true},  {"Duration", 3002, true},
    {"Title", 3003, false}, {"Artist", 3004, false},
};

// Open must run before AddMedia: until then index is null and m_root is empty. Media files go
// below root/tree and the index into root/Index, so the two never mix.
class MediaIndexFixture {
public:
    void Open(const std::string& root) {
        m_root = root;
        // AddMedia asks for a reader by extension, so the readers have to be registered first.
        Readers::RegisterAllFileInfoReaders();
        IndexEngine::LexiconLibrary::SetFolder(VREL_PROGRAM_LEXICON_DIR);
        IndexEngine::LexiconLibrary::SetFileName(VREL_PROGRAM_LEXICON_NAME);
        IndexEngine::LexiconLibrary::EnsureLoaded();
        index = std::make_unique<IndexEngine::TDesktopIndex>(root + "/Index", MediaSchema(), 0);
    }
    // Copies the fixture (a file of testdata/media) to the relative path and indexes it under the
    // topic with the tags its reader gives; the properties read, or empty when the reader failed.
    std::map<std::string, std::string> AddMedia(const std::string& fixture,
                                                const std::string& relativePath, std::int32_t topic,
                                                double utcDate) {
        using namespace IndexEngine;
        const std::string path = PathOf(relativePath);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // Overwriting lets a test put another fixture at a path already used. A missing fixture
        // throws here, outside the try block below, and so fails the test instead of counting as a
        // reader failure.
        std::filesystem::copy_file(std::string(VREL_TESTDATA_DIR) + "/media/" + fixture, path,
                                   std::filesystem::copy_options::overwrite_existing);
        const std::string folder = path.substr(0, path.rfind('/'));
        const std::string name = path.substr(path.rfind('/') + 1);
        const std::string extension = name.substr(name.rfind('.') + 1);
        TDesktopIndexCustomFieldsList fields;
        fields.AddValue(0, kTextKind, platform::Utf8ToUtf16(folder));
        fields.AddValue(1, kIntegerKind, topic);
        // With root "/t" and the file "Music/a.mp3", the prefixes come from the folders
        // /t/tree/Music, /t/tree and /t.
        fields.AddValue(2, kTextKind, IndexWords(LocationPrefixes(folder)));
        fields.AddValue(4000, kDateKind, TDateValue{utcDate});
        fields.AddValue(4001, kIntegerKind,
                        static_cast<std::int32_t>(std::filesystem::file_size(path)));
        fields.AddValue(4002, kTextKind, IndexWords({platform::Utf8ToUtf16(extension)}));
        // Holds the name without its extension, "song" for "song.mp3", whereas
        // FileIndexFixture::Add stores the whole name.
        fields.AddValue(4003, kTextKind,
                        IndexWords({platform::Utf8ToUtf16(name.substr(0, name.rfind('.')))}));
        std::map<std::string, std::string> read;
        // The content begins with the full name, so a document without readable tags still has
        // words to be found by.
        std::u16string words = platform::Utf8ToUtf16(name);
        std::unique_ptr<Readers::TZemFileInfo> info = Readers::CreateFileInfo("." + extension);
        // Without a reader for the extension the document gets only the general file fields, and
        // the returned map is empty.
        if (info) {
            try {
                info->LoadFromFile(path, nullptr);
                const TMediaFieldRow* rows = kVideoFieldRows;
                std::size_t count = std::size(kVideoFieldRows);
                if (topic == 0) {
                    rows = kAudioFieldRows;
                    count = std::size(kAudioFieldRows);
                } else if (topic == 1) {
                    rows = kImageFieldRows;
                    count = std::size(kImageFieldRows);
                }
                for (std::size_t i = 0; i < count; ++i) {
                    std::string value;
                    // A missing or empty property gives neither a field nor an entry in the
                    // returned map.
                    if (!info->GetProperties().TryGetValue(rows[i].property, value) ||
                        value.empty()) {
                        continue;
                    }
                    // The readers give text in the ANSI code page, as indexing takes it.
                    const std::u16string wide = platform::AnsiToWide(value);
                    // Recorded before the value is converted, so a date that cannot be parsed is
                    // still returned although it gets no field.
                    read[rows[i].property] = platform::Utf16ToUtf8(wide);
                    int year = 0, month = 0, day = 0;
                    if (rows[i].date) {
                        // The text is parsed by the user's short date format, so the result
                        // depends on the locale in force.
                        if (platform::ParseShortDate(value, platform::UserShortDateFormat(), year,
                                                     month, day)) {
                            fields.AddValue(rows[i].fieldID, kDateKind,
                                            TDateValue{Zem::EncodeDate(year, month, day)});
                        }
                    } else if (rows[i].integer) {
                        fields.AddValue(rows[i].fieldID, kIntegerKind, std::atoi(value.c_str()));
                    } else {
                        // The field gets the separate words, and its shown text is those words
                        // joined by single spaces. The tag also joins the content, which integers
                        // and dates do not.
                        fields.AddValue(rows[i].fieldID, kTextKind, IndexWords(SplitWords(wide)));
                        words += u" " + wide;
                    }
                }
            } catch (const std::exception&) {
                // Only the returned map is emptied; the document is still added below.
                read.clear();
            }
        }
        auto source = TextSource(words);
        // EXPECT and not ASSERT, because an ASSERT can only be used in a function returning void.
        EXPECT_GE(index->AddDocument(platform::Utf8ToUtf16(path), nullptr, utcDate, 0, &fields,
                                     &source, nullptr),
                  0);
        return read;
    }
    std::string PathOf(const std::string& relativePath) const {
        return m_root + "/tree/" + relativePath;
    }

    std::unique_ptr<IndexEngine::TDesktopIndex> index;

private:
    // Cuts with the same call as TextSource, so a tag gives the same words in its field as in the
    // content, and returns them in the vector type that IndexWords takes.
    static std::vector<std::u16string> SplitWords(const std::u16string& text) {
        IndexEngine::TWideWords words;
        IndexEngine::SplitWideTextIntoWords(text.data(), static_cast<std::int32_t>(text.size()),
                                            false, words);
        return std::vector<std::u16string>(words.begin(), words.end());
    }
    std::string m_root;
};

}  // namespace search::testing
