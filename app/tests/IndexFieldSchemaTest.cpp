/*
 * Checks the table of index fields and then the same table at work in a real index on disk. The
 * fixture points the user's data folder at a sandbox and selects the lexicon library, and the
 * first GetDesktopIndex of a test creates the index there. Both must be set before that call,
 * since the index is a single shared object that lives until FreeDesktopIndex. The later tests
 * cover a creation that fails, a process that exits with the index open, and the limit for low
 * disk space.
 */
#include "app/IndexFieldSchema.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "appconfig/AppConfig.h"
#include "index/IndexErrors.h"
#include "index/LexiconLibrary.h"
#include "platform/RegistryStore.h"
#include "vreltest/SettingsSandbox.h"

namespace App {
namespace {

using namespace IndexEngine;

class IndexFieldSchemaTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_settings = std::make_unique<vreltest::SettingsSandbox>("apptest");
        m_dir = m_settings->Folder().Path();
        // The index lives in the data folder that the user's settings name.
        FreeAppConfig();
        GetAppConfig().UserSection().SetString(UserKeys::UserDataFolder, m_dir);
        ASSERT_EQ(GetIndexFolder(), m_dir + "/Index/");
        // A library loaded by an earlier test would stay in use, so it is unloaded before the
        // folder is chosen.
        LexiconLibrary::Unload();
        LexiconLibrary::SetFileName("");
        LexiconLibrary::SetFolder(VREL_PROGRAM_LEXICON_DIR);
    }
    void TearDown() override {
        // The index goes first: its files lie in the sandbox folder and must be closed before the
        // sandbox is released.
        FreeDesktopIndex();
        FreeAppConfig();
        m_settings.reset();
    }
    std::unique_ptr<vreltest::SettingsSandbox> m_settings;
    std::string m_dir;
};

TEST_F(IndexFieldSchemaTest, SchemaRows) {
    auto schema = CreateIndexFieldSchema();
    ASSERT_EQ(schema->Count(), 80);
    EXPECT_EQ(schema->GetFlags(), 0xC0001u);
    EXPECT_EQ(schema->IndexOf(3), -1);
    for (std::int32_t i = 1; i < schema->Count(); ++i) {
        // Strictly rising identifiers mean that the rows are sorted and none occurs twice.
        EXPECT_LT(schema->GetItem(i - 1).fieldID, schema->GetItem(i).fieldID);
        EXPECT_TRUE(schema->GetItem(i).indexed && schema->GetItem(i).stored);
    }
    const auto* ext = schema->FindDefinition(4002);
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(ext->name, "FileExtension");
    EXPECT_EQ(ext->flags, 0x50001u);
    EXPECT_EQ(schema->FindDefinition(2)->flags, 0x10001u);
    EXPECT_EQ(schema->FindDefinition(6016)->flags, 0x20001u);
    EXPECT_EQ(schema->FindDefinition(2002)->kind, kDateKind);
    EXPECT_TRUE(schema->FindDefinition(2002)->fast);
    EXPECT_EQ(schema->IDOfName("contacthomedisplayaddress"), 7029);
}

TEST_F(IndexFieldSchemaTest, SingletonAndTheSchemaAtWork) {
    TDesktopIndex& index = GetDesktopIndex();
    EXPECT_EQ(&index, &GetDesktopIndex());
    EXPECT_TRUE(std::filesystem::exists(m_dir + "/Index/MainChunk/Chunk.cvf"));

    // Builds a field value from a list of strings: the first is the field's text, and the whole
    // list is handed over through the adapter.
    auto words = [](std::vector<std::u16string> list) {
        vcl::IPtr<IDesktopIndexStringsAdapter> adapter(
            new TDesktopIndexWideStringListAdapter(list));
        return TFieldValue(
            vcl::IPtr<vcl::IInterface>(new TDesktopIndexStringCustomField(list[0], adapter)));
    };
    TDesktopIndexCustomFieldsList fields;
    // Two values are written in capitals on purpose, so that the lower-case queries below show
    // what each field's flags do to letter case and accents.
    fields.AddValue(4002, kTextKind, words({u".D\u00c9Z"}));
    fields.AddValue(2, kTextKind, words({u"Caf\u00c9"}));
    fields.AddValue(6016, kTextKind, words({u"Main Identity"}));
    ASSERT_EQ(index.AddDocument(u"/a.d\u00e9z", nullptr, 0, 0, &fields, nullptr, nullptr), 0);
    // Returns the number of matches and fails the test if the query is refused. With one document
    // in the index the result is 1 or 0, so a 0 means a valid query that did not match.
    auto ids = [&index](const std::u16string& query) {
        std::vector<std::int32_t> found;
        EXPECT_TRUE(index.Search(query, &found));
        return found.size();
    };
    // FileExtension: any letter case, its short prefixes, accents kept.
    EXPECT_EQ(ids(u"@FileExtension=.d\u00e9z"), 1u);
    EXPECT_EQ(ids(u"@FileExtension=.d"), 1u);
    EXPECT_EQ(ids(u"@FileExtension=.dez"), 0u);
    // DocLocation: lower-cased, not folded, no prefix keys.
    EXPECT_EQ(ids(u"@DocLocation=caf\u00e9"), 1u);
    EXPECT_EQ(ids(u"@DocLocation=cafe"), 0u);
    EXPECT_EQ(ids(u"@DocLocation=ca"), 0u);
    // EmailOEIdentity: exactly as written.
    EXPECT_EQ(ids(u"@EmailOEIdentity=\"Main Identity\""), 1u);
    EXPECT_EQ(ids(u"@EmailOEIdentity=\"main identity\""), 0u);
}

TEST_F(IndexFieldSchemaTest, FailedCreationKeepsNoIndexAndIsRetried) {
    // Without this a library already in memory would serve the index, and the wrong folder would
    // go unnoticed.
    LexiconLibrary::Unload();
    LexiconLibrary::SetFolder(m_dir + "/no-such-folder");
    EXPECT_THROW(GetDesktopIndex(), EDesktopIndexLexiconDLLLoadError);
    LexiconLibrary::SetFolder(VREL_PROGRAM_LEXICON_DIR);
    // The failed attempt must leave no half-made object behind; once the folder is right, the next
    // call starts the creation afresh.
    EXPECT_NO_THROW(GetDesktopIndex());
}

// A process that ends through exit() with the index open (as the browser engine does when it
// cannot start) ends with its own exit code, not an abort in static destruction; the index it
// leaves opens again.
TEST_F(IndexFieldSchemaTest, ExitWithTheIndexOpenEndsCleanly) {
    // The statement runs in a child process, so its exit does not end the test. An abort in static
    // destruction would end the child by a signal and not match exit code 3.
    EXPECT_EXIT(
        {
            TDesktopIndex& index = GetDesktopIndex();
            std::vector<std::int32_t> found;
            index.Search(u"anything", &found);
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
    // The parent opens the index for the first time here, over the files that the child left
    // without closing them itself.
    TDesktopIndex& index = GetDesktopIndex();
    std::vector<std::int32_t> found;
    EXPECT_TRUE(index.Search(u"anything", &found));
    EXPECT_TRUE(found.empty());
}

TEST(IndexDiskSpaceTest, FiftyMegabytesIsLow) {
    // The limit is inclusive: 50 * 1024 * 1024 = 52428800 bytes is still low, and one byte more is
    // enough.
    EXPECT_TRUE(IsDiskSpaceLow(52428800u));
    EXPECT_FALSE(IsDiskSpaceLow(52428801u));
    // 4 GB free needs a 64-bit size. Cut to 32 bits it would become 0 and be taken for a full
    // disk.
    EXPECT_FALSE(IsDiskSpaceLow(std::uint64_t{1} << 32));
    EXPECT_TRUE(IsDiskSpaceLow(0));
}

}  // namespace
}  // namespace App
