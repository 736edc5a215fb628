#include "readers/mail/MorkReader.h"

#include <gtest/gtest.h>

#include <random>

#include "MailTestSupport.h"
#include "platform/Locale.h"

namespace Readers {
namespace {

std::string Cell(TTableRow& row, std::int32_t column) {
    const TColumnRecord* record = row.Cells.FindInOrder(column);
    return record == nullptr ? std::string("<none>") : record->Text;
}

TTableRow* Row(TMorkTable& table, const std::string& id) {
    for (auto& row : table.Rows) {
        if (row->RowId == id) {
            return row.get();
        }
    }
    return nullptr;
}

TMorkTable* Table(TMorkDatabaseReader& reader, const std::string& id) {
    for (auto& table : reader.Tables) {
        if (table->Id == id) {
            return table.get();
        }
    }
    return nullptr;
}

std::int32_t ReadText(TMorkDatabaseReader& reader, const std::string& text) {
    return reader.Read(text.data(), static_cast<std::int32_t>(text.size()));
}

class MorkFixtureTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { m_text = MailTest::ReadFixture(std::string("mork/") + GetParam()); }
    std::string m_text;
};

// Fault: files with LF line ends (as Unix writes them) were never read.
INSTANTIATE_TEST_SUITE_P(LineEnds, MorkFixtureTest,
                         ::testing::Values("summary-lf.msf", "summary-crlf.msf", "summary-cr.msf"),
                         [](const auto& info) {
                             const std::string name = info.param;
                             return name.substr(8, name.size() - 12);
                         });

TEST_P(MorkFixtureTest, TablesRowsAndCells) {
    ASSERT_FALSE(m_text.empty());
    TMorkDatabaseReader reader;
    reader.ApplyRowUpdates = true;
    EXPECT_EQ(ReadText(reader, m_text), Zem::kStateMachineDone);

    EXPECT_EQ(reader.GetColumnName(0x81), "subject");
    EXPECT_EQ(reader.GetColumnName(0x88), "close)paren");
    EXPECT_EQ(reader.GetColumnName(0x99), "");

    ASSERT_EQ(reader.Tables.size(), 4u);
    TMorkTable* messages = Table(reader, "1");
    ASSERT_NE(messages, nullptr);
    EXPECT_EQ(messages->Scope, "ns:msg:db:row:scope:msgs:all");
    EXPECT_EQ(messages->ScopeAtom, 0x80);
    EXPECT_EQ(messages->Kind, "ns:msg:db:table:kind:msgs");
    // Rows 1 and 2 moved to table 3, which lists them.
    ASSERT_EQ(messages->Rows.size(), 1u);
    TTableRow& third = *messages->Rows[0];
    EXPECT_EQ(third.RowId, "3");
    EXPECT_EQ(third.NumericId, 3);
    EXPECT_EQ(Cell(third, 0x81), "literal ) text");
    EXPECT_EQ(Cell(third, 0x82), "ABC");
    EXPECT_EQ(Cell(third, 0x85), "line onecontinued");
    EXPECT_EQ(Cell(third, 0x84), "^9F");  // an unknown atom: the reference as written

    TMorkTable* folders = Table(reader, "2");
    ASSERT_NE(folders, nullptr);
    EXPECT_EQ(folders->Scope, "ns:msg:db:row:scope:dbfolderinfo:all");
    ASSERT_EQ(folders->Rows.size(), 1u);
    EXPECT_EQ(Cell(*folders->Rows[0], 0x87), "Inbox");

    TMorkTable* grouped = Table(reader, "3");
    ASSERT_NE(grouped, nullptr);
    ASSERT_EQ(grouped->Rows.size(), 2u);
    TTableRow* first = Row(*grouped, "1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Cell(*first, 0x81), "Hello ) world");
    EXPECT_EQ(Cell(*first, 0x82), "alice@example.org");
    EXPECT_EQ(Cell(*first, 0x84), "1");
    TTableRow* second = Row(*grouped, "2");
    ASSERT_NE(second, nullptr);
    // The top-level update replaced the subject and added the flags.
    EXPECT_EQ(Cell(*second, 0x81), "updated");
    EXPECT_EQ(Cell(*second, 0x84), "10");
    EXPECT_EQ(Cell(*second, 0x85), "<id2@example.org>");

    TMorkTable* header = Table(reader, "4");
    ASSERT_NE(header, nullptr);
    ASSERT_EQ(header->HeaderRows.size(), 1u);
    ASSERT_EQ(header->Rows.size(), 1u);
    EXPECT_EQ(Cell(*header->Rows[0], 0x81), "written in the header");
}

TEST_P(MorkFixtureTest, TopLevelRowsAreIgnoredWithoutRowUpdates) {
    TMorkDatabaseReader reader;
    ReadText(reader, m_text);
    TMorkTable* grouped = Table(reader, "3");
    ASSERT_NE(grouped, nullptr);
    TTableRow* second = Row(*grouped, "2");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Cell(*second, 0x81), "second subject");
    EXPECT_EQ(Cell(*second, 0x84), "<none>");
}

TEST_P(MorkFixtureTest, EveryTruncationEndsCleanly) {
    for (std::size_t length = 0; length < m_text.size(); ++length) {
        TMorkDatabaseReader reader;
        reader.ApplyRowUpdates = true;
        const std::int32_t status = reader.Read(m_text.data(), static_cast<std::int32_t>(length));
        if (status != Zem::kStateMachineDone) {
            EXPECT_LT(status, 0) << length;
        }
    }
}

TEST(MorkReader, UnicodeColumnsOfTheHistoryReader) {
    platform::SetAnsiCodePageOverride(1252);
    const std::string text =
        "// <!-- <mdb:mork:z v=\"1.4\"/> -->\n< <(a=c)> (80=ns:history:db:row:scope:history:all)"
        "(81=Name)(82=URL)>\n{1:^80 {(k^80:c)(s=9)}\n[1(^81=K$00$F6$00l$00n$00)(^82=http://x/)]}\n";
    TBrowserMorkDatabaseReader history;
    ReadText(history, text);
    ASSERT_EQ(history.Tables.size(), 1u);
    ASSERT_EQ(history.Tables[0]->Rows.size(), 1u);
    EXPECT_EQ(Cell(*history.Tables[0]->Rows[0], 0x81), "K\xf6ln");
    EXPECT_EQ(Cell(*history.Tables[0]->Rows[0], 0x82), "http://x/");

    TMorkDatabaseReader plain;
    ReadText(plain, text);
    EXPECT_EQ(Cell(*plain.Tables[0]->Rows[0], 0x81), std::string("K\0\xf6\0l\0n\0", 8));
}

TEST(MorkReader, StopFlagEndsTheRun) {
    const std::string text = MailTest::ReadFixture("mork/summary-lf.msf");
    std::atomic<bool> stop{true};
    TMorkDatabaseReader reader;
    EXPECT_EQ(reader.Read(text.data(), static_cast<std::int32_t>(text.size()), &stop),
              Zem::kStateMachineStopped);
    EXPECT_TRUE(reader.Tables.empty());
}

TEST(MorkReader, Unescaping) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"$41$42", "AB"},         {"a\\)b", "a)b"}, {"a\\\\b", "a\\b"}, {"one\\\r\ntwo", "onetwo"},
        {"one\\\ntwo", "onetwo"}, {"$4", "$4"},     {"$ZZ", "$ZZ"},     {"end\\", "end\\"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Zem::TEscapeString::Convert<TEscapeWideStringMozilla>(c.in), c.out) << c.in;
    }
}

TEST(MorkReader, ManyReferencesStayWithinTheirBudget) {
    // Many tables of one scope and a body listing many ids: the moves are bounded.
    std::string text = "< <(a=c)> (80=scope)>\n";
    for (int t = 0; t < 300; ++t) {
        text += "{" + std::to_string(t + 1) + ":^80 {(k^80:c)} [" + std::to_string(t + 1) +
                "(^80=x)]}\n";
    }
    text += "{999:^80 {(k^80:c)} ";
    for (int r = 0; r < 5000; ++r) {
        text += "7777 ";
    }
    text += "1 2}\n";
    TMorkDatabaseReader reader;
    EXPECT_EQ(ReadText(reader, text), Zem::kStateMachineDone);
    TMorkTable* last = Table(reader, "999");
    ASSERT_NE(last, nullptr);
}

TEST(MorkReader, RandomDamageNeverBreaksTheReader) {
    std::mt19937 random(7);
    const std::string seed = MailTest::ReadFixture("mork/summary-crlf.msf");
    for (int round = 0; round < 300; ++round) {
        std::string text = seed;
        for (int k = 0; k < 10; ++k) {
            text[random() % text.size()] = "<>{}[]()^=\\$@ \n"[random() % 15];
        }
        TMorkDatabaseReader reader;
        reader.ApplyRowUpdates = true;
        ReadText(reader, text);
    }
}

}  // namespace
}  // namespace Readers
