#include "index/DesktopIndex.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <thread>

#include "CallFileEnv.h"
#include "DoubleByteLocales.h"
#include "IndexTestFolder.h"
#include "TestLexiconBinding.h"
#include "VrelFile/FileSystemExports.h"
#include "Zem/DateTimeHelpers.h"
#include "index/CustomFieldClause.h"
#include "index/Highlighting.h"
#include "index/IndexErrors.h"
#include "index/IndexFileSystem.h"
#include "index/QueryComposer.h"
#include "index/WordSeparators.h"
#include "platform/File.h"
#include "platform/Utf16.h"
#include "vreltest/LexiconFileSystem.h"
#include "vreltest/MemoryFileEnv.h"
#include "vreltest/PowerLossFileEnv.h"

namespace IndexEngine {
namespace {

using testing::TempFolder;

std::unique_ptr<TDesktopIndexCustomFieldsDefinitionsList> Schema() {
    auto defs = std::make_unique<TDesktopIndexCustomFieldsDefinitionsList>();
    defs->SetFlags(0xC0001);
    defs->AddDefinition(0, "DisplayFolder", kTextKind, 0x50001, true, true, true);
    defs->AddDefinition(1, "Topic", kIntegerKind, 0x1, true, true, false);
    defs->AddDefinition(2, "DocLocation", kTextKind, 0x10001, true, true, false);
    defs->AddDefinition(4000, "FileDate", kDateKind, 0x1, true, true, false);
    defs->AddDefinition(4001, "FileSize", kIntegerKind, 0x1, true, true, false);
    defs->AddDefinition(4002, "FileExtension", kTextKind, 0x50001, true, true, false);
    defs->AddDefinition(6003, "EmailSubject", kTextKind, 0xC0001, true, true, true);
    defs->AddDefinition(6011, "EmailStoreID", kTextKind, 0x1, true, true, false);
    defs->AddDefinition(6016, "EmailOEIdentity", kTextKind, 0x20001, true, true, false);
    defs->AddDefinition(7000, "StemField", kTextKind, 0x2, true, true, false);
    defs->AddDefinition(7001, "PrefixField", kTextKind, 0x4, true, true, false);
    return defs;
}

vcl::IPtr<vcl::IInterface> Words(std::vector<std::u16string> words) {
    std::u16string shown;
    for (const auto& w : words) {
        shown += (shown.empty() ? u"" : u" ") + w;
    }
    vcl::IPtr<IDesktopIndexStringsAdapter> adapter(new TDesktopIndexWideStringListAdapter(words));
    return vcl::IPtr<vcl::IInterface>(new TDesktopIndexStringCustomField(shown, adapter));
}

class TWordsSource : public TDesktopIndexKeywordSourceBaseWide {
public:
    explicit TWordsSource(const std::u16string& text) {
        SplitWideTextIntoWords(text.data(), static_cast<std::int32_t>(text.size()), false, m_words);
    }
    bool ReadWide(std::u16string& word) override {
        if (m_next >= m_words.size()) {
            word.clear();
            return false;
        }
        word = m_words[m_next++];
        return true;
    }

private:
    TWideWords m_words;
    std::size_t m_next = 0;
};

struct TestDoc {
    const char16_t* uri;
    const char16_t* text;
    std::int32_t size;
    double date;
    std::vector<std::u16string> subject;
    const char16_t* storeID;
};

// Documents 0 to 5 of the fixture index.
const TestDoc kDocs[] = {
    {u"/docs/cat.txt", u"The black cat sat on the mat", 1000, 38000, {u"Hello", u"World"}, u"S1"},
    {u"/docs/dog.txt", u"A dog and a cat played; the dog won", 5000, 38010, {u"Dog", u"news"}, u""},
    {u"/docs/fish.txt", u"Fish swim. Cats watch fish", 200, 38020, {u"fishing"}, u"S2"},
    {u"/docs/\u00e9t\u00e9.txt",
     u"\u00c9t\u00e9 caf\u00e9 connections connected",
     70000,
     38030,
     {},
     u""},
    {u"/docs/rel.txt", u"relational generalization mat", 100, 38040, {u"report"}, u"S1"},
    {u"/docs/e-mail.txt", u"e-mail black-cat", 0, 38050, {}, u""},
};

// The copy of the file library that the program's lexicon writes through.
using vreltest::LexiconFiles;
using vreltest::LexiconPosix;
using vreltest::SetLexiconFileSystem;

// Where a test's index lives: on disk with the tests' lexicon (with its fault controls and
// hooks) or with the program's lexicon library, or in memory with the program's lexicon (the
// tests' lexicon writes its files past any file system object).
enum class TIndexPlace { kTestLexicon, kProgramLexicon, kMemoryFiles };

class DesktopIndexTest : public ::testing::TestWithParam<TIndexPlace> {
protected:
    static bool ProgramLexicon() { return GetParam() != TIndexPlace::kTestLexicon; }
    static bool InMemory() { return GetParam() == TIndexPlace::kMemoryFiles; }
    static void UseLexicon() {
        if (ProgramLexicon()) {
            testing::UseProgramLexicon();
        } else {
            testing::UseTestLexicon();
        }
    }
    void SetUp() override {
        UseLexicon();
        if (InMemory()) {
            // The index and its lexicon on one tree in memory, under a path that is the test's
            // folder on disk, which must stay empty.
            m_memory = std::make_unique<vreltest::MemoryFileEnv>();
            SetLexiconFileSystem(m_memory.get());
        }
    }
    void TearDown() override {
        if (!ProgramLexicon()) {
            testing::FailLexiconCommitAtMap(0, 0);
        }
        if (InMemory()) {
            SetLexiconFileSystem(nullptr);
            EXPECT_TRUE(std::filesystem::is_empty(m_dir.Path()));
            EXPECT_EQ(m_memory->OpenHandles(), 0u);
            EXPECT_EQ(m_memory->OpenViews(), 0u);
        }
    }
    platform::FileEnv& Env() { return InMemory() ? *m_memory : platform::PosixFileEnv(); }
    std::unique_ptr<TDesktopIndex> Open() { return Open(Env()); }
    std::unique_ptr<TDesktopIndex> Open(platform::FileEnv& env) {
        return std::make_unique<TDesktopIndex>(env, m_dir.Path() + "/Index", Schema(), 0);
    }
    // The test's files, wherever its index lives.
    bool Exists(const std::string& path) { return Env().Attributes(path.c_str()) != 0xFFFFFFFFu; }
    void WriteFile(const std::string& path, const std::string& bytes) {
        if (!InMemory()) {
            testing::WriteBytes(path, bytes);
            return;
        }
        const platform::HANDLE file =
            m_memory->OpenFile(path.c_str(), platform::GENERIC_READ | platform::GENERIC_WRITE, 0,
                               platform::CREATE_ALWAYS, platform::FILE_ATTRIBUTE_NORMAL);
        ASSERT_NE(file, platform::INVALID_HANDLE_VALUE) << path;
        EXPECT_TRUE(m_memory->WriteAt(file, bytes.data(), bytes.size(), 0)) << path;
        m_memory->Close(file);
    }
    std::string ReadFile(const std::string& path) {
        return InMemory() ? m_memory->Contents(path) : testing::ReadBytes(path);
    }

    static std::int32_t AddDoc(TDesktopIndex& index, const TestDoc& doc) {
        TDesktopIndexCustomFieldsList fields;
        fields.AddValue(1, kIntegerKind, std::int32_t{3});
        fields.AddValue(4000, kDateKind, TDateValue{doc.date});
        fields.AddValue(4001, kIntegerKind, doc.size);
        std::u16string uri = doc.uri;
        fields.AddValue(4002, kTextKind, Words({uri.substr(uri.rfind(u'.') + 1)}));
        if (!doc.subject.empty()) {
            fields.AddValue(6003, kTextKind, Words(doc.subject));
        }
        if (doc.storeID[0] != 0) {
            fields.AddValue(6011, kTextKind, Words({doc.storeID}));
        }
        TWordsSource source(doc.text);
        return index.AddDocument(doc.uri, "blob", doc.date, 4, &fields, &source, nullptr);
    }
    static bool ExpectBeforeOrAfterTheCommit(TDesktopIndex& index, int cutAt);
    // The index before the shrink tests' shrink: documents 0 to 3 with 1 deleted, committed.
    void CommitTheShrinksDocuments() {
        auto index = Open();
        for (int i = 0; i < 4; ++i) {
            AddDoc(*index, kDocs[i]);
        }
        index->DeleteDocument(1);
        index->Commit();
    }
    // The same, committed, in a copy: its folder.
    std::string CopyTheShrinksDocuments() {
        CommitTheShrinksDocuments();
        const std::string pristine = m_dir.Path() + "/pristine";
        std::filesystem::copy(m_dir.Path() + "/Index", pristine,
                              std::filesystem::copy_options::recursive);
        return pristine;
    }
    // After a shrink cut off at cutAt: the same live documents, whole, under their old IDs or
    // renumbered; true for renumbered.
    static bool ExpectTheShrinksLiveDocuments(TDesktopIndex& index, int cutAt);
    // How CutAtEveryPoint cuts an operation off: killed at each file call (the index's and its
    // lexicon library's), or the power lost at each sync, rename and delete and at every fifth
    // write, its unsynced data dropped and, in a second round, torn.
    enum class TCuts { kKills, kPowerLosses };
    // Runs `operation` (the file system to open the index on, and the call that arms the cut,
    // made right before the step under test) on a new copy of the committed index in `pristine`
    // once for each point of the cuts, each run cut off there; then opens the index and checks
    // it with `check` (the index and the cut point; true where it shows the operation done).
    // Both outcomes must be seen. recutRecovery: after every third kill, the opening that
    // recovers is killed in turn at one of its first calls.
    template <typename Operation, typename Check>
    void CutAtEveryPoint(TCuts cuts, const std::string& pristine, Operation operation, Check check,
                         bool recutRecovery = false);
    template <typename Arm>
    void CommitTheChange(platform::FileEnv& env, Arm arm);
    // The index before the crash tests' commit: documents 0 and 1, committed; the folder of a
    // copy of it.
    std::string CommitTheFirstTwoDocuments() {
        {
            auto index = Open();
            AddDoc(*index, kDocs[0]);
            AddDoc(*index, kDocs[1]);
            index->Commit();
        }
        const std::string pristine = m_dir.Path() + "/pristine";
        std::filesystem::copy(m_dir.Path() + "/Index", pristine,
                              std::filesystem::copy_options::recursive);
        return pristine;
    }
    static std::string Ids(TDesktopIndex& index, const std::u16string& query) {
        std::vector<std::int32_t> ids;
        if (!index.Search(query, &ids)) {
            return "false";
        }
        std::string text;
        for (std::int32_t id : ids) {
            text += (text.empty() ? "" : ",") + std::to_string(id);
        }
        return "[" + text + "]";
    }
    void Fill(TDesktopIndex& index) {
        for (const TestDoc& doc : kDocs) {
            AddDoc(index, doc);
        }
        index.Commit();
    }
    TempFolder m_dir;
    std::unique_ptr<vreltest::MemoryFileEnv> m_memory;
};

// The tests that only some places give: the modes of files and the kills and power cuts of an
// index on disk; the power cuts and the shrink's folder logic with the program's lexicon, whose
// files go through the index's file system object; the fault controls of the tests' lexicon.
class OnDiskIndexTest : public DesktopIndexTest {};
class ProgramLexiconOnDiskIndexTest : public DesktopIndexTest {};
class TestLexiconIndexTest : public DesktopIndexTest {};

struct QueryCase {
    const char16_t* query;
    const char* ids;
};

TEST_P(DesktopIndexTest, QueryLanguageOverTheFixture) {
    auto index = Open();
    Fill(*index);
    index.reset();
    index = Open();  // everything below is read back from the files
    double today = 0;
    Zem::TryEncodeDate(2004, 1, 15, today);  // 38001
    SetTodayProvider([today] { return today; });
    const QueryCase cases[] = {
        {u"cat", "[0,1,2,5]"},  // a prefix search: cats too
        {u"\"cat\"", "[0,1,5]"},
        {u"cat dog", "[1]"},
        {u"cat AND dog", "[1]"},
        {u"cat OR fish", "[0,1,2,5]"},
        {u"fish OR dog cat", "[1,2]"},
        {u"cat -dog", "[0,2,5]"},
        {u"cat NOT dog", "[0,2,5]"},
        {u"cat EXCEPT dog", "[0,2,5]"},
        {u"NOT NOT dog", "[1]"},
        {u"NOT cat", "[3,4]"},
        {u"@all", "[0,1,2,3,4,5]"},
        {u"(cat OR fish) -(dog)", "[0,2,5]"},
        {u"\"black cat\"", "[0,5]"},
        {u"\"cat black\"", "[]"},
        {u"\"the dog won\"", "[1]"},
        {u"ete", "[3]"},
        {u"\u00e9t\u00e9", "[3]"},
        {u"ca", "[0,1,2,3,5]"},  // the stored two-character prefix
        {u"e", "[3,5]"},
        {u"@FileSize>=1000", "[0,1,3]"},
        {u"@FileSize<200", "[4,5]"},
        {u"@FileSize=200", "[2]"},
        {u"@FileSize>abc", "false"},
        {u"@NoSuchField=x", "[]"},
        {u"@FileDate<\"Today\"", "[0]"},
        {u"@FileDate>=\"Today + 2 weeks\"", "[2,3,4,5]"},
        {u"@FileDate=\"2004-01-24\"", "[1]"},
        {u"@FileExtension=TXT", "[0,1,2,3,4,5]"},
        {u"@FileExtension=t", "[0,1,2,3,4,5]"},
        {u"@EmailSubject=hello", "[0]"},
        {u"@EmailSubject=\"hello world\"", "[0]"},
        {u"@EmailSubject=\"world hello\"", "[]"},
        {u"@EmailSubject.=rep", "[4]"},
        {u"@EmailStoreID=S1", "[0,4]"},
        {u"@EmailStoreID<>\"\"", "[0,2,4]"},
        {u"@EmailStoreID=\"\"", "[]"},
        {u"@Topic=3 @EmailStoreID<>\"\"", "[0,2,4]"},
        {u"OR", "false"},
        {u"cat OR", "false"},
        {u"cat AND AND dog", "false"},
        {u"()", "false"},
        {u"(cat", "false"},
        {u"cat)", "false"},
        {u"\"\"", "false"},
        {u"cat \"", "false"},
    };
    for (const QueryCase& c : cases) {
        EXPECT_EQ(Ids(*index, c.query), c.ids)
            << std::string(c.query, c.query + std::char_traits<char16_t>::length(c.query));
    }
    SetTodayProvider({});
}

TEST_P(DesktopIndexTest, SyntaxTreesAndHighlightLists) {
    const std::pair<const char*, const char*> cases[] = {
        {"cat dog", "AND(cat, dog)"},
        {"cat OR dog fish", "OR(cat, AND(dog, fish))"},
        {"a AND b OR c AND d", "OR(AND(a, b), AND(c, d))"},
        {"cat NOT dog", "AND(cat, NOT(dog))"},
        {"cat -dog", "AND(cat, NOT(dog))"},
        {"NOT NOT cat", "cat"},
        {"a (b c)", "AND(a, AND(b, c))"},
        {"@FileSize>=10 \"x y\"", "AND(@FileSize>=10, \"x y\")"},
        {"a OR b OR c", "OR(a, b, c)"},
    };
    for (const auto& [query, tree] : cases) {
        TTokenList tokens;
        ASSERT_TRUE(TokenizeQuery(query, tokens));
        auto root = BuildSyntaxTree(tokens);
        ASSERT_TRUE(root) << query;
        EXPECT_EQ(root->Describe(), tree) << query;
    }
    auto index = Open();
    Fill(*index);
    TQueryWordList highlight;
    TQueryWordList negated;
    ASSERT_TRUE(index->Search(u"cat -dog", nullptr, &highlight, &negated));
    EXPECT_EQ(highlight, (TQueryWordList{"cat"}));
    EXPECT_EQ(negated, (TQueryWordList{"dog"}));
    // Words and negated words in an AND keep their lists and their order.
    const std::tuple<const char16_t*, TQueryWordList, TQueryWordList> lists[] = {
        {u"cat -dog fish", {"cat", "fish"}, {"dog"}},
        {u"-\"black cat\" dog -\"won\"", {"dog"}, {"black", "cat", "won"}},
        {u"cat -(dog -fish)", {"cat", "fish"}, {"dog"}},
        {u"-cat -dog", {}, {"cat", "dog"}},
    };
    for (const auto& [query, words, negatedWords] : lists) {
        TQueryWordList found;
        TQueryWordList foundNegated;
        ASSERT_TRUE(index->Search(query, nullptr, &found, &foundNegated));
        EXPECT_EQ(found, words);
        EXPECT_EQ(foundNegated, negatedWords);
    }
    // The reported words are what a result cell then paints.
    const auto ranges =
        FindHighlightRanges("A Cat, two cats and a category", ToHighlightWords(highlight), {0x10},
                            MakeIndexWordsScanner, true, false);
    ASSERT_EQ(ranges.size(), 3u);
    EXPECT_EQ(ranges[0].start, 3);
}

TEST_P(DesktopIndexTest, ContentWordsFieldsAndModes) {
    auto index = Open();
    TDesktopIndexCustomFieldsList fields;
    fields.AddValue(7000, kTextKind, Words({u"connections"}));
    fields.AddValue(7001, kTextKind, Words({u"abc"}));
    fields.AddValue(6016, kTextKind, Words({u"ABC"}));
    fields.AddValue(2, kTextKind, Words({u"Home", u"\u00c9t\u00e9"}));
    fields.AddValue(0, kTextKind, std::u16string(u"plain text is stored only"));
    TWordsSource source(std::u16string(50, u'a') + u" " + std::u16string(51, u'b'));
    ASSERT_EQ(index->AddDocument(u"/x", nullptr, 1, 0, &fields, &source, nullptr), 0);
    EXPECT_EQ(Ids(*index, u"@StemField=connected"), "[0]");
    EXPECT_EQ(Ids(*index, u"@PrefixField=ab"), "[0]");
    EXPECT_EQ(Ids(*index, u"@PrefixField.=abc"), "[0]");
    EXPECT_EQ(Ids(*index, u"@EmailOEIdentity=ABC"), "[0]");
    EXPECT_EQ(Ids(*index, u"@EmailOEIdentity=abc"), "[]");
    EXPECT_EQ(Ids(*index, u"@DocLocation=home"), "[0]");
    EXPECT_EQ(Ids(*index, u"@DocLocation=\u00e9t\u00e9"), "[0]");
    EXPECT_EQ(Ids(*index, u"@DocLocation=ete"), "[]");
    EXPECT_EQ(Ids(*index, u"@DisplayFolder=plain"), "[]");
    EXPECT_EQ(Ids(*index, u"\"" + std::u16string(50, u'a') + u"\""), "[0]");
    EXPECT_EQ(Ids(*index, u"\"" + std::u16string(51, u'b') + u"\""), "[]");
    TDesktopIndexCustomFieldInfoDynArray out;
    std::string data;
    double date = 0;
    std::u16string uri;
    ASSERT_TRUE(index->GetDocumentFields(0, true, out, {0}, data, false, date, uri));
    EXPECT_EQ(std::get<std::u16string>(out[0].value), u"plain text is stored only");
}

// Values composed into a query find exactly the documents that carry them. A quotation mark in a
// folder used to be composed as a blank, so the folder keyword was never found; a parenthesis in a
// tokenized value could close its criterion and let the rest of the value widen the query.
TEST_P(DesktopIndexTest, ComposedValuesFindTheirDocumentsExactly) {
    auto index = Open();
    const std::vector<std::u16string> folders = {u"/home/u/My \"best\" docs/", u"/home/u/My docs/",
                                                 u"/home/u/a\"b/", u"/home/u/x\") OR (@all/",
                                                 u"/home/u/(p) q/"};
    for (std::size_t i = 0; i < folders.size(); ++i) {
        TDesktopIndexCustomFieldsList fields;
        fields.AddValue(1, kIntegerKind, std::int32_t{3});
        // The folder and the folder tree keyword, as a location's keyword extractor gives them.
        fields.AddValue(2, kTextKind, Words({folders[i], folders[i] + u"*", u"/home/u/*"}));
        fields.AddValue(6003, kTextKind, Words({i == 0 ? u"report" : u"other"}));
        TWordsSource source(u"text");
        ASSERT_EQ(
            index->AddDocument(folders[i] + u"f.txt", nullptr, 1, 0, &fields, &source, nullptr),
            static_cast<std::int32_t>(i));
    }
    index->Commit();
    auto search = [&](const std::vector<TQueryCriterion>& criteria) {
        const std::string query = ComposeQuery("", criteria);
        return Ids(*index, std::u16string(query.begin(), query.end())) + " for " + query;
    };
    auto ids = [&](const std::vector<TQueryCriterion>& criteria) {
        const std::string found = search(criteria);
        return found.substr(0, found.find(" for "));
    };
    struct Case {
        std::vector<TQueryCriterion> criteria;
        const char* ids;
    };
    const Case cases[] = {
        {{{"DocLocation", "/home/u/My \"best\" docs/*", false, false, false}}, "[0]"},
        {{{"DocLocation", "/home/u/My \"best\" docs/", false, false, false}}, "[0]"},
        {{{"DocLocation", "/home/u/My docs/*", false, false, false}}, "[1]"},
        {{{"DocLocation", "/home/u/a\"b/*", false, false, false}}, "[2]"},  // odd count, kept
        {{{"DocLocation", "/home/u/x\") OR (@all/*", false, false, false}}, "[3]"},
        {{{"DocLocation", "/home/u/(p) q/*", false, false, false}}, "[4]"},
        {{{"DocLocation", "/home/u/My \"best\" docs/*", false, false, true}}, "[1,2,3,4]"},
        {{{"Topic", "3", false, false, false},
          {"DocLocation", "/home/u/My \"best\" docs/*", false, false, false}},
         "[0]"},
        {{{"DocLocation", "/home/u/*", false, false, false}}, "[0,1,2,3,4]"},
        // Tokenized values: words joined by OR, and parentheses that stay inside the criterion.
        {{{"EmailSubject", "report other", true, false, false}}, "[0,1,2,3,4]"},
        {{{"DocLocation", "/home/u/My docs/*", false, false, false},
          {"EmailSubject", "nothing) OR (@all", true, false, false}},
         "[1]"},
        {{{"DocLocation", "/home/u/My docs/*", false, false, false},
          {"EmailSubject", "report) OR (other", true, false, false}},
         "[1]"},
        {{{"DocLocation", "/home/u/My docs/*", false, false, false},
          {"EmailSubject", "((report", true, false, false}},
         "[]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ids(c.criteria), c.ids) << search(c.criteria);
    }
}

// Words, phrases, ANDs and ranges over lists long enough to fill blocks of every size, with
// documents gathered and not yet written, deleted ones, and after reopening: every answer is the
// one a plain model of the documents gives. An AND reads its words from the rarest up and skips
// blocks, a range reads many keys' blocks in file order; a block skipped or an entry missed
// shows here.
TEST_P(DesktopIndexTest, QueriesAgreeWithAModelOverLongLists) {
    constexpr int kDocuments = 3000;
    constexpr int kWords = 32;
    auto word = [](int k) {
        return std::string("qu") + static_cast<char>('a' + k / 4) + static_cast<char>('a' + k % 4);
    };
    std::uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    // Word k stands in a document with a chance from 0.95 (k = 0) down to about 0.002.
    std::vector<std::vector<int>> texts(kDocuments);
    std::vector<std::int32_t> sizes(kDocuments);
    std::vector<bool> deleted(kDocuments, false);
    auto index = Open();
    auto addRange = [&](int from, int to) {
        for (int d = from; d < to; ++d) {
            for (int k = 0; k < kWords; ++k) {
                const double chance = 0.95 * std::pow(0.82, k);
                if (static_cast<double>(next() % 100000) < chance * 100000) {
                    // One to three times, with a neighbour after it now and then.
                    const int times = 1 + static_cast<int>(next() % 3);
                    for (int t = 0; t < times; ++t) {
                        texts[d].push_back(k);
                        if (next() % 4 == 0) {
                            texts[d].push_back(static_cast<int>(next() % 6));
                        }
                    }
                }
            }
            // Shuffled, so that phrases match at some places and not at others.
            for (std::size_t i = texts[d].size(); i > 1; --i) {
                std::swap(texts[d][i - 1], texts[d][next() % i]);
            }
            sizes[d] = static_cast<std::int32_t>(next() % 60);
            std::u16string text;
            for (int k : texts[d]) {
                text += platform::Utf8ToUtf16(word(k)) + u" ";
            }
            TDesktopIndexCustomFieldsList fields;
            fields.AddValue(4001, kIntegerKind, sizes[d]);
            TWordsSource source(text);
            ASSERT_EQ(index->AddDocument(u"/m/" + platform::Utf8ToUtf16(std::to_string(d)), nullptr,
                                         1, 0, &fields, &source, nullptr),
                      d);
        }
    };
    auto holds = [&](int d, int k) {
        return std::find(texts[d].begin(), texts[d].end(), k) != texts[d].end();
    };
    auto phrase = [&](int d, const std::vector<int>& words) {
        for (std::size_t p = 0; p + words.size() <= texts[d].size(); ++p) {
            if (std::equal(words.begin(), words.end(), texts[d].begin() + p)) {
                return true;
            }
        }
        return false;
    };
    struct ModelQuery {
        std::u16string text;
        std::function<bool(int)> matches;
    };
    auto quoted = [&](int k) { return u"\"" + platform::Utf8ToUtf16(word(k)) + u"\""; };
    std::vector<ModelQuery> queries;
    for (int round = 0; round < 12; ++round) {
        const int a = static_cast<int>(next() % kWords);
        const int b = static_cast<int>(next() % kWords);
        const int c = static_cast<int>(next() % 8);
        const int rare = 20 + static_cast<int>(next() % 12);
        const std::int32_t size = static_cast<std::int32_t>(next() % 60);
        const std::u16string sizeText = platform::Utf8ToUtf16(std::to_string(size));
        queries.push_back({quoted(a), [=](int d) { return holds(d, a); }});
        queries.push_back({quoted(a) + u" " + quoted(b) + u" " + quoted(c),
                           [=](int d) { return holds(d, a) && holds(d, b) && holds(d, c); }});
        queries.push_back({quoted(rare) + u" " + quoted(0) + u" " + quoted(1),
                           [=](int d) { return holds(d, rare) && holds(d, 0) && holds(d, 1); }});
        queries.push_back({quoted(0) + u" " + quoted(rare),
                           [=](int d) { return holds(d, 0) && holds(d, rare); }});
        queries.push_back(
            {u"\"" + platform::Utf8ToUtf16(word(a) + " " + word(c)) + u"\"", [=](int d) {
                 return phrase(d, {a, c});
             }});
        queries.push_back(
            {u"\"" + platform::Utf8ToUtf16(word(c) + " " + word(a) + " " + word(b)) + u"\"",
             [=](int d) {
                 return phrase(d, {c, a, b});
             }});
        queries.push_back(
            {quoted(rare) + u" \"" + platform::Utf8ToUtf16(word(0) + " " + word(c)) + u"\"",
             [=](int d) {
                 return holds(d, rare) && phrase(d, {0, c});
             }});
        queries.push_back(
            {quoted(a) + u" -" + quoted(c), [=](int d) { return holds(d, a) && !holds(d, c); }});
        queries.push_back({quoted(rare) + u" -" + quoted(a) + u" -" + quoted(b),
                           [=](int d) { return holds(d, rare) && !holds(d, a) && !holds(d, b); }});
        queries.push_back({u"-" + quoted(a) + u" -" + quoted(c),
                           [=](int d) { return !holds(d, a) && !holds(d, c); }});
        queries.push_back(
            {quoted(b) + u" -\"" + platform::Utf8ToUtf16(word(a) + " " + word(c)) + u"\"",
             [=](int d) {
                 return holds(d, b) && !phrase(d, {a, c});
             }});
        queries.push_back({quoted(rare) + u" (" + quoted(b) + u" OR " + quoted(c) + u")",
                           [=](int d) { return holds(d, rare) && (holds(d, b) || holds(d, c)); }});
        // A prefix of four keys, and ranges over many integer keys, alone and in an AND.
        const std::u16string prefix = platform::Utf8ToUtf16(word(a).substr(0, 3));
        queries.push_back({prefix + u" " + quoted(rare), [=](int d) {
                               return holds(d, rare) &&
                                      (holds(d, a / 4 * 4) || holds(d, a / 4 * 4 + 1) ||
                                       holds(d, a / 4 * 4 + 2) || holds(d, a / 4 * 4 + 3));
                           }});
        queries.push_back(
            {u"@FileSize>=" + sizeText, [=, &sizes](int d) { return sizes[d] >= size; }});
        queries.push_back(
            {u"@FileSize<" + sizeText, [=, &sizes](int d) { return sizes[d] < size; }});
        queries.push_back({u"@FileSize<>" + sizeText + u" " + quoted(rare),
                           [=, &sizes](int d) { return sizes[d] != size && holds(d, rare); }});
        queries.push_back(
            {quoted(a) + u" @FileSize<=" + sizeText + u" " + quoted(b),
             [=, &sizes](int d) { return sizes[d] <= size && holds(d, a) && holds(d, b); }});
    }
    auto check = [&](int documents, const char* stage) {
        for (const ModelQuery& q : queries) {
            std::string expected;
            for (int d = 0; d < documents; ++d) {
                if (!deleted[d] && q.matches(d)) {
                    expected += (expected.empty() ? "" : ",") + std::to_string(d);
                }
            }
            ASSERT_EQ(Ids(*index, q.text), "[" + expected + "]")
                << stage << ": " << std::string(q.text.begin(), q.text.end());
        }
    };
    addRange(0, 1000);
    index->Commit();
    addRange(1000, 2000);
    for (int d = 7; d < 2000; d += 97) {
        index->DeleteDocument(d);
        deleted[d] = true;
    }
    index->Commit();
    addRange(2000, kDocuments);
    check(kDocuments, "with gathered documents");
    index->Commit();
    index.reset();
    index = Open();
    check(kDocuments, "reopened");
}

// The size classes small, medium and large overlapped at 100 KiB (a file of exactly 102,400 bytes
// was small and medium) and left a file of exactly 1 MiB in none.
TEST_P(DesktopIndexTest, SizeClassesAreDisjointAtEveryBoundary) {
    auto index = Open();
    const std::int32_t sizes[] = {0, 102399, 102400, 102401, 1048575, 1048576, 1048577, 0x7FFFFFFF};
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        TDesktopIndexCustomFieldsList fields;
        fields.AddValue(4001, kIntegerKind, sizes[i]);
        TWordsSource source(u"sized");
        ASSERT_EQ(index->AddDocument(u"/s/" + platform::Utf8ToUtf16(std::to_string(i)), nullptr, 1,
                                     0, &fields, &source, nullptr),
                  static_cast<std::int32_t>(i));
    }
    index->Commit();
    auto search = [&](std::int32_t kind) {
        const std::string query = ComposeSizeClause("sized", "FileSize", kind, 0, 0);
        return Ids(*index, std::u16string(query.begin(), query.end()));
    };
    EXPECT_EQ(search(1), "[0,1]");
    EXPECT_EQ(search(2), "[2,3,4]");
    EXPECT_EQ(search(3), "[5,6,7]");
    // The custom bounds keep their operators.
    const std::pair<std::int32_t, const char*> custom[] = {
        {0, "[2,3,4,5,6,7]"}, {1, "[0,1,2]"}, {2, "[3,4,5,6,7]"}, {3, "[0,1]"}};
    for (const auto& [bound, ids] : custom) {
        const std::string query = ComposeSizeClause("sized", "FileSize", 4, bound, 102400);
        EXPECT_EQ(Ids(*index, std::u16string(query.begin(), query.end())), ids) << query;
    }
}

// A location already in the index made the add fail with an error that rolled back every other
// uncommitted document.
TEST_P(DesktopIndexTest, DuplicateLocationKeepsTheOtherUncommittedDocuments) {
    auto index = Open();
    AddDoc(*index, kDocs[0]);
    AddDoc(*index, kDocs[1]);
    try {
        AddDoc(*index, kDocs[0]);
        FAIL();
    } catch (const EDesktopIndexWriteError& e) {
        EXPECT_TRUE(e.MaintainsIntegrity());
    }
    EXPECT_EQ(index->GetDocumentCount(), 2);
    index->Commit();
    index.reset();
    index = Open();
    EXPECT_EQ(Ids(*index, u"dog"), "[1]");
}

// After the commit point a failing lexicon commit was answered by a rollback, which left the
// dictionary files and the index files out of step.
TEST_P(TestLexiconIndexTest, FailingLexiconCommitIsCompletedNeverRolledBack) {
    auto index = Open();
    AddDoc(*index, kDocs[0]);
    index->Commit();
    AddDoc(*index, kDocs[1]);
    testing::FailLexiconCommitAtMap(2, 1);
    index->Commit();  // completed at once by the retry
    EXPECT_EQ(Ids(*index, u"dog"), "[1]");

    AddDoc(*index, kDocs[2]);
    testing::FailLexiconCommitAtMap(2, 2);
    EXPECT_THROW(index->Commit(), EDesktopIndexWriteError);
    // Refused until the index is reopened; nothing is rolled back.
    EXPECT_THROW(AddDoc(*index, kDocs[3]), EDesktopIndexWriteError);
    index.reset();
    index = Open();
    EXPECT_EQ(Ids(*index, u"fish"), "[2]");
    EXPECT_EQ(Ids(*index, u"dog"), "[1]");
    EXPECT_EQ(index->GetDocumentCount(), 3);
}

TEST_P(DesktopIndexTest, RollbackDeleteAndCancel) {
    auto index = Open();
    AddDoc(*index, kDocs[0]);
    index->Commit();
    AddDoc(*index, kDocs[1]);
    index->DeleteDocument(0);
    index->Rollback();
    EXPECT_EQ(Ids(*index, u"cat"), "[0]");
    EXPECT_EQ(index->GetDocumentIDCount(), 1);

    struct TCancelAfter : IIndexingCancel {
        mutable int left = 3;
        bool IsCancelled() const override { return left-- <= 0; }
    } cancel;
    TWordsSource source(u"many words here to read");
    EXPECT_EQ(index->AddDocument(u"/c", nullptr, 0, 0, nullptr, &source, &cancel), -1);
    EXPECT_EQ(index->GetDocumentIDCount(), 2);  // the ID is used and deleted
    EXPECT_EQ(index->FindDocument(u"/c"), -1);
    EXPECT_EQ(Ids(*index, u"many"), "[]");
}

TEST_P(DesktopIndexTest, ShrinkRenumbersLiveDocuments) {
    auto index = Open();
    Fill(*index);
    index->DeleteDocument(0);
    index->DeleteDocument(2);
    index->Commit();
    struct TCancelled : IIndexingCancel {
        bool IsCancelled() const override { return true; }
    } cancelled;
    EXPECT_FALSE(index->Shrink(&cancelled));
    EXPECT_EQ(index->GetDocumentIDCount(), 6);
    EXPECT_FALSE(Exists(m_dir.Path() + "/Index/TempChunk"));
    EXPECT_TRUE(index->Shrink(nullptr));
    EXPECT_EQ(index->GetDocumentIDCount(), 4);
    EXPECT_EQ(index->FindDocument(u"/docs/dog.txt"), 0);
    EXPECT_EQ(Ids(*index, u"\"the dog won\""), "[0]");
    EXPECT_EQ(Ids(*index, u"@EmailStoreID=S1"), "[2]");
    index.reset();
    index = Open();
    EXPECT_EQ(Ids(*index, u"black"), "[3]");
}

TEST_P(DesktopIndexTest, FolderStatesAtCreation) {
    {
        auto index = Open();
        EXPECT_EQ(index->GetDocumentIDCount(), 0);
        EXPECT_FALSE(index->IndexWasReset());
        AddDoc(*index, kDocs[0]);
        index->Commit();
    }
    // A shrink cut off after deleting MainChunk: the transit chunk becomes the main chunk.
    const std::string folder = m_dir.Path() + "/Index/";
    ASSERT_TRUE(Env().Rename((folder + "MainChunk").c_str(), (folder + "TransitChunk").c_str()));
    ASSERT_TRUE(Env().CreateFolder((folder + "TempChunk").c_str()));
    {
        auto index = Open();
        EXPECT_EQ(index->GetDocumentCount(), 1);
        EXPECT_FALSE(Exists(folder + "TransitChunk"));
        EXPECT_FALSE(Exists(folder + "TempChunk"));
    }
    // Another format version resets the chunk.
    WriteFile(folder + "MainChunk/Chunk.cvf", std::string("\x0a\0\0\0\0\0\0\0", 8));
    {
        auto index = Open();
        EXPECT_TRUE(index->IndexWasReset());
        EXPECT_EQ(index->GetDocumentIDCount(), 0);
    }
    WriteFile(folder + "other.txt", "x");
    TDesktopIndex::DeleteIndexFolder(Env(), folder);
    EXPECT_TRUE(Exists(folder + "other.txt"));
    EXPECT_FALSE(Exists(folder + "MainChunk"));
}

// The index's files were created 0666 less the umask: readable by every user of the machine.
TEST_P(OnDiskIndexTest, IndexFilesAreTheUsersAlone) {
    const mode_t saved = ::umask(022);
    {
        auto index = Open();
        Fill(*index);
    }
    ::umask(saved);
    int files = 0;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(m_dir.Path() + "/Index")) {
        if (entry.is_regular_file()) {
            ++files;
            const auto permissions = entry.status().permissions();
            EXPECT_EQ(permissions &
                          (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
                      std::filesystem::perms::none)
                << entry.path();
        }
    }
    EXPECT_GT(files, 3);
}

TEST_P(DesktopIndexTest, DamagedFilesAreRefusedNotCrashed) {
    {
        auto index = Open();
        Fill(*index);
    }
    const std::string chunk = m_dir.Path() + "/Index/MainChunk/";
    for (const char* name : {"Documents.did", "Documents.dur", "Keywords.kdl", "Keywords.kpf"}) {
        const std::string original = ReadFile(chunk + name);
        for (const std::string& damage :
             {std::string(), original.substr(0, original.size() / 2), std::string(64, '\xff')}) {
            WriteFile(chunk + name, damage);
            try {
                auto index = Open();
                // Opened: every search either answers or raises an index error.
                for (const char16_t* q : {u"cat", u"\"black cat\"", u"@FileSize>=0", u"@all"}) {
                    std::vector<std::int32_t> ids;
                    index->Search(q, &ids);
                    for (std::int32_t id : ids) {
                        std::string data;
                        double date = 0;
                        std::u16string uri;
                        TDesktopIndexCustomFieldsList fields;
                        index->GetDocument(id, true, &fields, data, true, date, uri);
                    }
                }
            } catch (const EDesktopIndexError&) {
            } catch (const vcl::EStreamError&) {
            }
        }
        WriteFile(chunk + name, original);
    }
    auto index = Open();
    EXPECT_EQ(Ids(*index, u"cat"), "[0,1,2,5]");
}

// The live count stored in the documents database's info file was trusted at opening; a damaged
// count made the counts and the status display wrong until the next shrink.
TEST_P(DesktopIndexTest, LiveCountComesFromTheDeletedIDsAtOpening) {
    {
        auto index = Open();
        Fill(*index);
        index->DeleteDocument(2);
        index->Commit();
    }
    const std::string info = m_dir.Path() + "/Index/MainChunk/Documents.dif";
    for (const std::int32_t stored : {99, 0, -1, 5}) {
        std::string bytes(8, '\0');
        for (int i = 0; i < 4; ++i) {
            bytes[4 + i] = static_cast<char>(static_cast<std::uint32_t>(stored) >> (8 * i));
        }
        WriteFile(info, bytes);
        auto index = Open();
        EXPECT_EQ(index->GetDocumentCount(), 5) << stored;
        EXPECT_EQ(index->GetDocumentIDCount(), 6) << stored;
        std::int32_t ids = 0;
        std::int32_t live = 0;
        std::int32_t keywords = 0;
        ASSERT_TRUE(index->TryGetCounts(ids, live, keywords));
        EXPECT_EQ(live, 5) << stored;
    }
    {
        auto index = Open();
        index->DeleteDocument(0);
        index->Commit();
    }
    EXPECT_EQ(ReadFile(info), std::string("\0\0\0\0\x04\0\0\0", 8));
}

// Arbitrary query text is answered (true or false) and never raises or crashes.
TEST_P(DesktopIndexTest, ArbitraryQueryTextIsAnswered) {
    auto index = Open();
    Fill(*index);
    const char16_t alphabet[] =
        u"ab c\"()-+@=<>.*OR AND NOT @all @FileSize @FileDate @EmailSubject 7 Today \u00e9\u2014";
    std::uint32_t seed = 1;
    for (int i = 0; i < 3000; ++i) {
        std::u16string query;
        const int length = static_cast<int>(seed % 24);
        for (int k = 0; k < length; ++k) {
            seed = seed * 1103515245u + 12345u;
            query += alphabet[(seed >> 16) % (sizeof alphabet / sizeof alphabet[0] - 1)];
        }
        seed = seed * 1103515245u + 12345u;
        std::vector<std::int32_t> ids;
        EXPECT_NO_THROW(index->Search(query, &ids));
    }
}

// Searches on one thread while another adds, deletes and commits: every search answers, and
// sees each document whole (its date and fields readable) or not at all.
TEST_P(DesktopIndexTest, SearchesRunWhileDocumentsAreAdded) {
    auto index = Open();
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int round = 0; round < 30; ++round) {
            TDesktopIndexCustomFieldsList fields;
            fields.AddValue(4001, kIntegerKind, std::int32_t{round});
            TWordsSource source(u"shared words round");
            index->AddDocument(u"/r/" + std::u16string(1, static_cast<char16_t>(u'a' + round)),
                               nullptr, 0, 0, &fields, &source, nullptr);
            if (round % 5 == 4) {
                index->DeleteDocument(round - 2);
                index->Commit();
            }
        }
        done = true;
    });
    int searches = 0;
    while (!done || searches == 0) {
        std::vector<std::int32_t> ids;
        ASSERT_TRUE(index->Search(u"shared @FileSize>=0", &ids));
        for (std::int32_t id : ids) {
            double date = 0;
            TDesktopIndexCustomFieldInfoDynArray out;
            std::string data;
            std::u16string uri;
            if (index->GetDocumentFields(id, true, out, {4001}, data, false, date, uri)) {
                EXPECT_EQ(out[0].fieldID, 4001);
                EXPECT_EQ(uri.substr(0, 3), u"/r/");
            }
        }
        std::int32_t a = 0;
        std::int32_t b = 0;
        std::int32_t c = 0;
        index->TryGetCounts(a, b, c);
        ++searches;
    }
    writer.join();
    EXPECT_EQ(index->GetDocumentCount(), 24);
}

// ---- crash safety: a child process is killed at one of the file calls (each write, sync,
// rename and delete) of the index and of the lexicon library ----

int g_killAt = 0;  // 0: the calls are counted only
int g_events = 0;

void CountOrDie(const char*, const char*) {
    if (++g_events == g_killAt) {
        ::kill(::getpid(), SIGKILL);
    }
}

bool CountCallOrDie(char, const std::string&) {
    CountOrDie("", "");
    return true;
}

// The calls counted from here on, and the child killed at call killAt.
void ArmKillPoints(bool programLexicon, int killAt) {
    g_killAt = killAt;
    g_events = 0;
    if (!programLexicon) {
        // The tests' lexicon writes its files past any file system object: its own hook.
        testing::SetLexiconHook(&CountOrDie);
    }
}

// The fixture document, read back whole: location, date, data, every stored field, and found by
// each word of its text, its size and its store ID.
void ExpectDocument(TDesktopIndex& index, const TestDoc& doc, int killAt) {
    const std::int32_t id = index.FindDocument(doc.uri);
    ASSERT_GE(id, 0) << killAt;
    std::string data;
    double date = 0;
    std::u16string uri;
    TDesktopIndexCustomFieldsList fields;
    ASSERT_TRUE(index.GetDocument(id, true, &fields, data, true, date, uri)) << killAt;
    EXPECT_EQ(uri, doc.uri) << killAt;
    EXPECT_EQ(data, "blob") << killAt;
    EXPECT_EQ(date, doc.date) << killAt;
    EXPECT_EQ(fields.Count(), 4 + (doc.subject.empty() ? 0 : 1) + (doc.storeID[0] != 0 ? 1 : 0))
        << killAt;
    auto contains = [&](const std::u16string& query) {
        std::vector<std::int32_t> ids;
        return index.Search(query, &ids) && std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    TWideWords words;
    const std::u16string text = doc.text;
    SplitWideTextIntoWords(text.data(), static_cast<std::int32_t>(text.size()), false, words);
    for (const std::u16string& word : words) {
        EXPECT_TRUE(contains(u"\"" + word + u"\"")) << killAt;
    }
    const std::string size = "@FileSize=" + std::to_string(doc.size);
    EXPECT_TRUE(contains(std::u16string(size.begin(), size.end()))) << killAt;
    if (doc.storeID[0] != 0) {
        EXPECT_TRUE(contains(u"@EmailStoreID=" + std::u16string(doc.storeID))) << killAt;
    }
}

// Runs the change in a child that is killed at its killAt-th file call; true when it was killed.
template <typename Change>
bool RunKilledAt(bool programLexicon, int killAt, Change change) {
    const pid_t child = ::fork();
    if (child == 0) {
        change([&] { ArmKillPoints(programLexicon, killAt); });
        ::_exit(0);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    EXPECT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << killAt;
    return killed;
}

// The crash tests' commit: documents 0 and 1 committed; then 0 deleted and 2 and 3 added. Checks
// that the index shows the state before or after that commit whole; true for after.
bool DesktopIndexTest::ExpectBeforeOrAfterTheCommit(TDesktopIndex& index, int cutAt) {
    const std::string fish = Ids(index, u"fish");
    const std::string cat = Ids(index, u"\"cat\"");
    const bool after = fish != "[]";
    if (!after) {
        EXPECT_EQ(cat, "[0,1]") << cutAt;
        EXPECT_EQ(index.GetDocumentCount(), 2) << cutAt;
        EXPECT_EQ(Ids(index, u"@FileSize>=0"), "[0,1]") << cutAt;
        ExpectDocument(index, kDocs[0], cutAt);
    } else {
        EXPECT_EQ(fish, "[2]") << cutAt;
        EXPECT_EQ(cat, "[1]") << cutAt;
        EXPECT_EQ(Ids(index, u"ete"), "[3]") << cutAt;
        EXPECT_EQ(index.GetDocumentCount(), 3) << cutAt;
        EXPECT_EQ(Ids(index, u"@FileSize>=0"), "[1,2,3]") << cutAt;
        EXPECT_EQ(index.FindDocument(kDocs[0].uri), -1) << cutAt;
        ExpectDocument(index, kDocs[2], cutAt);
        ExpectDocument(index, kDocs[3], cutAt);
    }
    ExpectDocument(index, kDocs[1], cutAt);
    return after;
}

bool DesktopIndexTest::ExpectTheShrinksLiveDocuments(TDesktopIndex& index, int cutAt) {
    EXPECT_EQ(index.GetDocumentCount(), 3) << cutAt;
    const std::int32_t idCount = index.GetDocumentIDCount();
    EXPECT_TRUE(idCount == 4 || idCount == 3) << cutAt << " " << idCount;
    EXPECT_EQ(index.FindDocument(kDocs[1].uri), -1) << cutAt;
    for (int i : {0, 2, 3}) {
        ExpectDocument(index, kDocs[i], cutAt);
    }
    EXPECT_EQ(Ids(index, u"@all"), idCount == 4 ? "[0,2,3]" : "[0,1,2]") << cutAt;
    return idCount == 3;
}

// The power-loss file system for the index (opened on Index()) and in place of the POSIX one in
// the copy of the file library that the program's lexicon writes through, for as long as it
// lives.
class PowerLossFileEnvs {
public:
    explicit PowerLossFileEnvs(vreltest::PowerLossState& state)
        : m_index(platform::PosixFileEnv(), state), m_lexicon(LexiconPosix(), state) {
        SetLexiconFileSystem(&m_lexicon);
    }
    ~PowerLossFileEnvs() { SetLexiconFileSystem(nullptr); }
    platform::FileEnv& Index() { return m_index; }

private:
    vreltest::PowerLossFileEnv m_index;
    vreltest::PowerLossFileEnv m_lexicon;
};

// The file systems of a child to be killed: over the index's, and in place of the POSIX one in
// the copy of the file library that the program's lexicon writes through, for as long as it
// lives; each counts its calls (and kills at g_killAt).
class KillingFileEnvs {
public:
    KillingFileEnvs(bool programLexicon, platform::FileEnv& index)
        : m_index(index, &CountCallOrDie) {
        if (programLexicon) {
            m_lexicon.emplace(LexiconPosix(), &CountCallOrDie);
            SetLexiconFileSystem(&*m_lexicon);
        }
    }
    ~KillingFileEnvs() {
        if (m_lexicon) {
            SetLexiconFileSystem(nullptr);
        }
    }
    platform::FileEnv& Index() { return m_index; }

private:
    testing::CallFileEnv m_index;
    std::optional<testing::CallFileEnv> m_lexicon;
};

template <typename Operation, typename Check>
void DesktopIndexTest::CutAtEveryPoint(TCuts cuts, const std::string& pristine, Operation operation,
                                       Check check, bool recutRecovery) {
    const std::string folder = m_dir.Path() + "/Index";
    auto restore = [&] {
        std::filesystem::remove_all(folder);
        std::filesystem::copy(pristine, folder, std::filesystem::copy_options::recursive);
    };
    if (cuts == TCuts::kKills) {
        bool seen[2] = {false, false};
        for (int killAt = 1;; ++killAt) {
            restore();
            const bool killed = RunKilledAt(ProgramLexicon(), killAt, [&](auto arm) {
                UseLexicon();
                KillingFileEnvs envs(ProgramLexicon(), Env());
                operation(envs.Index(), arm);
            });
            if (recutRecovery && killed && killAt % 3 == 1) {
                // The recovery at the next opening, cut off in turn at one of its first calls.
                RunKilledAt(ProgramLexicon(), 1 + (killAt / 3) % 12, [&](auto arm) {
                    UseLexicon();
                    KillingFileEnvs envs(ProgramLexicon(), Env());
                    arm();
                    Open(envs.Index());
                });
            }
            auto index = Open();
            const bool done = check(*index, killAt);
            seen[done ? 1 : 0] = true;
            if (!killed) {
                EXPECT_TRUE(done);
                break;
            }
        }
        EXPECT_TRUE(seen[0]);
        EXPECT_TRUE(seen[1]);
        return;
    }
    // The operation on the power-loss file system, cut at call `cutAt` (0: never); its calls.
    auto run = [&](int cutAt, vreltest::PowerLossMode mode) {
        UseLexicon();
        vreltest::PowerLossState state(folder);
        PowerLossFileEnvs envs(state);
        operation(envs.Index(), [&] { state.CutAt(cutAt, mode); });
        return state.Calls();
    };
    restore();
    const std::string calls = run(0, vreltest::PowerLossMode::kDrop);
    ASSERT_GT(std::count(calls.begin(), calls.end(), 's'), 2);
    // Every sync, rename and delete, and every fifth write.
    const std::vector<int> points = vreltest::CutPoints(calls, 5);
    for (const vreltest::PowerLossMode mode :
         {vreltest::PowerLossMode::kDrop, vreltest::PowerLossMode::kTear}) {
        bool seen[2] = {false, false};
        for (const int cutAt : points) {
            restore();
            const pid_t child = ::fork();
            if (child == 0) {
                run(cutAt, mode);
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == vreltest::kPowerLostExitCode)
                << cutAt;
            auto index = Open();
            seen[check(*index, cutAt) ? 1 : 0] = true;
        }
        EXPECT_TRUE(seen[0]) << vreltest::PowerLossModeName(mode);
        EXPECT_TRUE(seen[1]) << vreltest::PowerLossModeName(mode);
    }
}

// The crash tests' commit: document 0 deleted and 2 and 3 added to the two committed ones.
template <typename Arm>
void DesktopIndexTest::CommitTheChange(platform::FileEnv& env, Arm arm) {
    auto index = Open(env);
    index->DeleteDocument(0);
    AddDoc(*index, kDocs[2]);
    AddDoc(*index, kDocs[3]);
    arm();
    index->Commit();
}

// A commit syncs each file of the index a few times, whatever it holds: a data file for its
// data, its pre-commit header and its commit header; a new copy of a small file once; the folder
// once per step of the commit that renames.
TEST_P(DesktopIndexTest, ACommitSyncsEachFileOnlyAtItsSteps) {
    std::map<std::string, int> syncs;
    testing::CallFileEnv files(Env(), [&](char kind, const std::string& path) {
        if (kind == 's' || kind == 'f') {
            ++syncs[path.substr(path.rfind('/') + 1)];
        }
        return true;
    });
    auto index = Open(files);
    AddDoc(*index, kDocs[0]);
    index->Commit();
    index->DeleteDocument(0);
    AddDoc(*index, kDocs[1]);
    AddDoc(*index, kDocs[2]);
    syncs.clear();
    index->Commit();
    for (const char* dataFile :
         {"Documents.did", "Documents.dfd", "Documents.dsd", "Keywords.kdl", "Keywords.kpf"}) {
        EXPECT_LE(syncs[dataFile], 3) << dataFile;
    }
    for (const char* copy : {"Documents.dur~", "Documents.ddi~", "Documents.dif~"}) {
        EXPECT_EQ(syncs[copy], 1) << copy;
    }
    EXPECT_LE(syncs["MainChunk"], 5);
    int total = 0;
    for (const auto& [name, count] : syncs) {
        total += count;
    }
    EXPECT_LE(total, 23);
    EXPECT_EQ(Ids(*index, u"@all"), "[1,2]");
}

TEST_P(OnDiskIndexTest, KilledAtEveryWriteOfACommitShowsTheStateBeforeOrAfter) {
    CutAtEveryPoint(
        TCuts::kKills, CommitTheFirstTwoDocuments(),
        [&](platform::FileEnv& env, auto arm) { CommitTheChange(env, arm); },
        &ExpectBeforeOrAfterTheCommit);
}

// Power lost at each sync, rename and delete of a commit (the index's and its lexicon library's)
// and at every fifth write: unlike after a kill, what was written but not synced is gone (or torn
// at a sector boundary); the reopened index shows the state before or after, as after a kill.
TEST_P(ProgramLexiconOnDiskIndexTest, PowerLostAtEverySyncOfACommitShowsTheStateBeforeOrAfter) {
    CutAtEveryPoint(
        TCuts::kPowerLosses, CommitTheFirstTwoDocuments(),
        [&](platform::FileEnv& env, auto arm) { CommitTheChange(env, arm); },
        &ExpectBeforeOrAfterTheCommit);
}

// A shrink cut off at any of its file calls, and the opening that recovers from it cut off in
// turn, leaves the same live documents, whole, under their old IDs or renumbered.
TEST_P(ProgramLexiconOnDiskIndexTest, KilledAtEveryFileCallOfAShrinkKeepsTheLiveDocuments) {
    const std::string folder = m_dir.Path() + "/Index";
    CutAtEveryPoint(
        TCuts::kKills, CopyTheShrinksDocuments(),
        [&](platform::FileEnv& env, auto arm) {
            auto index = Open(env);
            arm();
            index->Shrink(nullptr);
        },
        [&](TDesktopIndex& index, int cutAt) {
            EXPECT_FALSE(std::filesystem::exists(folder + "/TempChunk")) << cutAt;
            EXPECT_FALSE(std::filesystem::exists(folder + "/TransitChunk")) << cutAt;
            return ExpectTheShrinksLiveDocuments(index, cutAt);
        },
        true);
}

// A shrink on the power-loss file system, the power lost at each of its syncs, renames and
// deletes (and at every fifth write), its unsynced data dropped or torn: the next opening finds
// the same live documents, whole, under their old IDs or renumbered.
TEST_P(ProgramLexiconOnDiskIndexTest, PowerLostAtAnyCallOfAShrinkKeepsTheLiveDocuments) {
    CutAtEveryPoint(
        TCuts::kPowerLosses, CopyTheShrinksDocuments(),
        [&](platform::FileEnv& env, auto arm) {
            auto index = Open(env);
            arm();
            index->Shrink(nullptr);
        },
        &ExpectTheShrinksLiveDocuments);
}

std::vector<std::u16string> SplitWords(const std::u16string& text) {
    TWideWords words;
    SplitWideTextIntoWords(text.data(), static_cast<std::int32_t>(text.size()), false, words);
    return {words.begin(), words.end()};
}

// Documents of each language added and found by queries typed in its words, under its locale.
TEST_P(DesktopIndexTest, DoubleByteDocumentsAreFoundByQueriesInTheirWords) {
    for (const testing::LocaleWords& l : testing::kDoubleByteLocales) {
        testing::LocaleCodePage pinned(l.locale);
        TempFolder folder;
        TDesktopIndex index(Env(), folder.Path() + "/Index", Schema(), 0);
        const std::u16string& a = l.first;
        const std::u16string& b = l.second;
        const std::u16string& s = l.subject;
        const struct {
            std::u16string uri;
            std::u16string text;
            std::u16string subject;
        } kDocs[] = {
            {u"/docs/" + a + u".txt", a + u" " + b + u"\u3002 report", s},
            {u"/docs/" + b + u".txt", b + u", cat", b},
            {u"/docs/cat.txt", u"cat " + s, u"cat"},
        };
        for (const auto& doc : kDocs) {
            TDesktopIndexCustomFieldsList fields;
            fields.AddValue(6003, kTextKind, Words({doc.subject}));
            fields.AddValue(7000, kTextKind, Words(SplitWords(doc.text)));
            TWordsSource source(doc.text);
            index.AddDocument(doc.uri, "blob", 38000, 4, &fields, &source, nullptr);
        }
        index.Commit();
        const struct {
            std::u16string query;
            const char* ids;
        } kQueries[] = {
            {a, "[0]"},
            // A free word finds the words it begins, as in any script: in document 0, "b" is
            // followed by a full stop of its own script, a word character.
            {b, "[0,1]"},
            {s, "[2]"},
            {a + u" " + b, "[0]"},
            {b + u"\u3002", "[0]"},
            {u"\"" + b + u"\"", "[1]"},
            {b + u" OR " + a, "[0,1]"},
            {u"cat -" + s, "[1]"},
            {u"\"cat " + s + u"\"", "[2]"},
            {u"@EmailSubject=" + s, "[0]"},
            {u"@EmailSubject=" + b + u" cat", "[1]"},
            {u"@StemField=" + a, "[0]"},
            {u"@StemField=" + s, "[2]"},
        };
        for (const auto& q : kQueries) {
            EXPECT_EQ(Ids(index, q.query), q.ids)
                << l.locale << " " << platform::WideToAnsi(q.query);
        }
    }
}

std::string PlaceName(const ::testing::TestParamInfo<TIndexPlace>& info) {
    return info.param == TIndexPlace::kTestLexicon      ? "TestLexicon"
           : info.param == TIndexPlace::kProgramLexicon ? "ProgramLexicon"
                                                        : "MemoryFiles";
}

INSTANTIATE_TEST_SUITE_P(Lexicons, DesktopIndexTest,
                         ::testing::Values(TIndexPlace::kTestLexicon, TIndexPlace::kProgramLexicon,
                                           TIndexPlace::kMemoryFiles),
                         PlaceName);
INSTANTIATE_TEST_SUITE_P(Lexicons, OnDiskIndexTest,
                         ::testing::Values(TIndexPlace::kTestLexicon, TIndexPlace::kProgramLexicon),
                         PlaceName);
INSTANTIATE_TEST_SUITE_P(Lexicons, ProgramLexiconOnDiskIndexTest,
                         ::testing::Values(TIndexPlace::kProgramLexicon), PlaceName);
INSTANTIATE_TEST_SUITE_P(Lexicons, TestLexiconIndexTest,
                         ::testing::Values(TIndexPlace::kTestLexicon), PlaceName);

}  // namespace
}  // namespace IndexEngine
