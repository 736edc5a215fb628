/*
 * Runs the bookmark state machine over short HTML texts and checks the folder tree it builds.
 * Parse gives a text to a fresh machine and takes the tree out of it; Describe then turns the tree
 * into indented lines, so one string comparison covers captions, links and nesting together. The
 * fixture pins the ANSI code page to 1252, on which the converted bytes in the expectations
 * depend. The entity test needs no machine, and the last test sends a whole exported file down the
 * same path as the short texts.
 */
#include "readers/NetscapeBookmarks.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/Locale.h"

namespace Readers {
namespace {

struct Parsed {
    std::int32_t status = 0;
    std::unique_ptr<TBookmarkItem> root;
};

// The machine ends with this function, but ExtractRoot hands over ownership, so the tree outlives
// it. Run has to come first because it builds that tree.
Parsed Parse(const std::string& text) {
    TNetscapeBookmarkStateMachine machine;
    Parsed parsed;
    parsed.status = machine.Run(text);
    parsed.root = machine.ExtractRoot();
    return parsed;
}

// The tree as one line per folder and link, indented by depth: what the favorites crawler sees.
void Describe(const TBookmarkItem& folder, int depth, std::string& out) {
    // Two spaces per level. Links get two more, which lines them up with the brackets of the
    // sub-folders one level down.
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    out += indent + "[" + folder.GetCaption() + "]\n";
    // Links are printed before sub-folders whatever their order in the text, so an expectation
    // cannot show how the two were mixed. In the first test Gamma follows the News folder in the
    // text but stands above it in the output.
    for (std::int32_t i = 0; i < folder.GetCount(); ++i) {
        out += indent + "  " + folder.GetLinkName(i) + " -> " + folder.GetLinkURL(i) + "\n";
    }
    for (std::int32_t i = 0; i < folder.GetSubFolderCount(); ++i) {
        Describe(*folder.GetSubFolder(i), depth + 1, out);
    }
}

std::string Describe(const TBookmarkItem& root) {
    std::string out;
    Describe(root, 0, out);
    return out;
}

class NetscapeBookmarksTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetAnsiCodePageOverride(1252); }
    // An empty optional lifts the override, so tests that run later in the same process do not
    // inherit 1252.
    void TearDown() override { platform::SetAnsiCodePageOverride(std::nullopt); }
};

TEST_F(NetscapeBookmarksTest, ParsesFoldersLinksAndDescriptions) {
    const std::string text =
        "<!DOCTYPE NETSCAPE-Bookmark-file-1>\r\n"
        "<TITLE>Bookmarks</TITLE>\r\n"
        "<H1>Bookmarks Menu</H1>\r\n"
        "<DL><p>\r\n"
        "  <DT><A HREF=\"http://a.example/\" ADD_DATE=\"1\">Alpha</A>\r\n"
        "  <DD>A description\r\n"
        "  <DT><H3 ADD_DATE=\"2\">News</H3>\r\n"
        "  <DL><p>\r\n"
        "    <DT><A HREF=\"http://b.example/Path?X=Y\">Beta</A>\r\n"
        "  </DL><p>\r\n"
        "  <DT><A HREF=\"http://c.example/\">Gamma</A>\r\n"
        "</DL><p>\r\n";
    Parsed parsed = Parse(text);
    // The top bit of the status marks failure; a non-zero status without it passes.
    EXPECT_EQ(parsed.status & 0x80000000, 0) << std::hex << parsed.status;
    // The first pair of brackets is the root, which has no caption. The outer DL opens a folder
    // below it that takes the H1 text as its name, and the DD text appears nowhere in the tree.
    EXPECT_EQ(Describe(*parsed.root),
              "[]\n"
              "  [Bookmarks Menu]\n"
              "    Alpha -> http://a.example/\n"
              "    Gamma -> http://c.example/\n"
              "    [News]\n"
              "      Beta -> http://b.example/Path?X=Y\n");
    // Pointers are compared here, not captions: the parent of News must be the very object that
    // holds it.
    EXPECT_EQ(parsed.root->GetSubFolder(0)->GetSubFolder(0)->GetParent(),
              parsed.root->GetSubFolder(0));
}

TEST_F(NetscapeBookmarksTest, TagRulesTable) {
    struct Row {
        const char* what;
        std::string text;
        std::string tree;
    };
    // The rows end in a space, except the last, because a text that stops right after a closing
    // bracket makes Run return an error status. In the row on unbalanced lists the first two
    // closings leave the root current, the DL opens a child that receives xL, and the two closings
    // after it lead back to the root, where R lands.
    const Row rows[] = {
        {"same name ignoring case keeps the last name and URL in the first place",
         "<DL><A HREF=\"http://1/\">Name</A><A HREF=\"o\">O</A><A "
         "HREF=\"http://2/\">NAME</A></DL> ",
         "[]\n  []\n    NAME -> http://2/\n    O -> o\n"},
        {"a link without href removes the earlier one of its name",
         "<DL><A HREF=\"http://1/\">N</A><A NAME=x>N</A><A HREF=\"http://3/\">M</A></DL> ",
         "[]\n  []\n    M -> http://3/\n"},
        {"unbalanced closing lists stop at the root",
         "</DL></DL><DL>x<A HREF=\"u\">L</A></DL></DL><A HREF=\"v\">R</A> ",
         "[]\n  R -> v\n  []\n    xL -> u\n"},  // text before a link joins its name
        {"the description after <dd> is not part of the next caption",
         "<DL><DD>about<H3>Folder</H3><DL></DL></DL> ", "[]\n  []\n    []\n"},
        {"a <dt> ends the description", "<DL><DD>about<DT><H3>Folder</H3><DL></DL></DL> ",
         "[]\n  []\n    [Folder]\n"},
        {"pieces of text join without separators, each trimmed",
         "<DL><A HREF=\"u\"> one <B> two </B> three </A></DL> ",
         "[]\n  []\n    onetwothree -> u\n"},
        {"tags compare trimmed and in lower case", "<DL  ><A   HREF=\"u\">x</A   ></dL \r\n> ",
         "[]\n  []\n    x -> u\n"},
        {"tags with attributes other than the link's have no effect",
         "<DL class=\"x\"><A HREF=\"u\">x</A></DL> ", "[]\n  x -> u\n"},
        {"the title is no caption", "<TITLE>T</TITLE><DL></DL> ", "[]\n  []\n"},
        {"a text that ends inside a tag still handles the tag", "<DL><A HREF=\"u\">x</A",
         "[]\n  []\n    x -> u\n"},
    };
    for (const Row& row : rows) {
        Parsed parsed = Parse(row.text);
        EXPECT_EQ(parsed.status & 0x80000000, 0) << row.what;
        EXPECT_EQ(Describe(*parsed.root), row.tree) << row.what;
    }
}

TEST_F(NetscapeBookmarksTest, RunEndsInErrorAfterClosingBracketOrOnEmptyText) {
    // The first text ends exactly on a closing bracket, the second has no characters; both give
    // the same status. One more character after the bracket, like the space in the other tests, is
    // enough to avoid it.
    for (const std::string& text : {std::string("<DL><A HREF=\"u\">x</A>"), std::string()}) {
        TNetscapeBookmarkStateMachine machine;
        EXPECT_EQ(machine.Run(text), Zem::kStateMachineNotFinal) << text;
    }
}

TEST_F(NetscapeBookmarksTest, Utf8CharsetConvertsCaptionsAndNames) {
    // The bytes C3 BC and C3 A9 are the UTF-8 forms of two accented letters that code page 1252
    // writes as the single bytes FC and E9. A caption and a link name are both included, since
    // each has to be converted.
    const std::string body = "<H1>Men\xC3\xBC</H1><DL><A HREF=\"u\">Caf\xC3\xA9</A></DL> ";
    {
        Parsed parsed = Parse(
            "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
            "charset=UTF-8\">" +
            body);
        EXPECT_EQ(Describe(*parsed.root), "[]\n  [Men\xFC]\n    Caf\xE9 -> u\n");
    }
    {
        // Without the charset the bytes stay as they are.
        Parsed parsed = Parse("<META CONTENT=\"text/html; charset=ISO-8859-1\">" + body);
        EXPECT_EQ(Describe(*parsed.root), "[]\n  [Men\xC3\xBC]\n    Caf\xC3\xA9 -> u\n");
    }
    TNetscapeBookmarkStateMachine machine;
    // The charset ends at the next semicolon and is kept in lower case, so "Utf-8;x" gives
    // "utf-8".
    machine.Run("<meta content=\"text/html;charset=Utf-8;x\"><DL></DL> ");
    EXPECT_EQ(machine.GetCharset(), "utf-8");
}

TEST_F(NetscapeBookmarksTest, RunsResetTheTreeAndCharset) {
    TNetscapeBookmarkStateMachine machine;
    machine.Run("<META CONTENT=\"charset=UTF-8\"><DL><A HREF=\"u\">x</A></DL> ");
    // The same two bytes would shrink to E9 if the UTF-8 setting of the first run were still in
    // force, and a leftover tree would still show the link to u.
    machine.Run("<DL><A HREF=\"v\">\xC3\xA9</A></DL> ");
    EXPECT_EQ(machine.GetCharset(), "");
    auto root = machine.ExtractRoot();
    EXPECT_EQ(Describe(*root), "[]\n  []\n    \xC3\xA9 -> v\n");
    EXPECT_EQ(machine.ExtractRoot(), nullptr);
}

// Folders nested past the depth limit would make every walk of the tree recurse without bound.
TEST_F(NetscapeBookmarksTest, DeepNestingIsCappedAndClosesBalance) {
    // Opens 50 lists more than the limit allows, so the surplus ones create no folder but still
    // have to be counted.
    const int extra = 50;
    std::string text;
    for (int i = 0; i < kMaxBookmarkFolderDepth + extra; ++i) {
        text += "<DL>";
    }
    text += "<A HREF=\"deep\">D</A>";
    // One closing fewer than there were openings, which leaves the first folder open for T. If the
    // surplus openings were not counted, the closings would reach the root too early and T would
    // land there.
    for (int i = 0; i < kMaxBookmarkFolderDepth + extra - 1; ++i) {
        text += "</DL>";
    }
    text += "<A HREF=\"top\">T</A></DL> ";
    Parsed parsed = Parse(text);
    int depth = 0;
    const TBookmarkItem* folder = parsed.root.get();
    // Follows the first child down. The root itself is not counted, so depth ends as the number of
    // folders below it.
    while (folder->GetSubFolderCount() > 0) {
        folder = folder->GetSubFolder(0);
        ++depth;
    }
    EXPECT_EQ(depth, kMaxBookmarkFolderDepth);
    EXPECT_EQ(folder->GetValue("D"), "deep");
    EXPECT_EQ(parsed.root->GetSubFolder(0)->GetValue("T"), "top");
}

TEST_F(NetscapeBookmarksTest, EntityTable) {
    struct Row {
        std::string in;
        std::string out;
    };
    // Names match regardless of case and the first entry in the list wins, which is why the
    // small-letter agrave gives the capital C0. An unknown name or a lone ampersand stays as
    // written.
    const Row rows[] = {
        {"&amp;&AMP;&Amp;", "&&&"},
        {"&Agrave;&agrave;", "\xC0\xC0"},
        {"&Scaron;&scaron;", "\x8A\x8A"},
        {"&nbsp;&sp;", "  "},
        {"&tilde;", "~"},
        {"&eacute;&THORN;&yuml;", "\xC9\xDE\x9F"},  // Yuml (159) comes first
        {"&hyphen;&minus;&horbar;", "--_"},
        {"&rsquor;&lsquo;&ldquo;&mdash;&trade;", "\x91\x91\x93\x97\x99"},
        {"&half;&frac12;&die;&hibar;", "\xBD\xBD\xA8\xAF"},
        {"&#65;&#233;", "A\xE9"},
        {"&unknown; & x", "&unknown; & x"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Zem::TEscapeString::Convert<TEscapeStringHtmlToIso>(row.in), row.out) << row.in;
    }
    Zem::THTMLBindingsList list;
    std::int32_t longest = 0;
    TEscapeStringHtmlToIso().FillBindings(list, longest);
    // The count, the longest name and both ends of the list are pinned because lookup depends on
    // the order of entries. The last of 161 entries has index 160; the longest names, such as
    // hyphen, have 6 characters without ampersand and semicolon.
    EXPECT_EQ(list.GetCount(), 161);
    EXPECT_EQ(longest, 6);
    EXPECT_EQ(list.Get(0).Name, "sp");
    EXPECT_EQ(list.Get(160).Name, "yuml");
    EXPECT_EQ(list.Get(160).Code, 255);
}

// Binary mode keeps the line ends as stored. A missing file yields an empty string, which the
// caller has to check.
std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(VREL_TESTDATA_DIR) + "/bookmarks/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The favorites file written by the browser itself (tools/testdata/bookmarks/make-bookmarks.sh)
// read as the favorites crawler reads it: lines joined by CR LF.
TEST_F(NetscapeBookmarksTest, ReadsTheBrowsersOwnExport) {
    std::istringstream lines(ReadFixture("firefox-bookmarks.html"));
    ASSERT_FALSE(lines.str().empty());
    std::string text;
    // Removing a carriage return before adding CR LF gives the same text for either style of line
    // end. The last line gets its line end too, so the text does not stop on a closing bracket.
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        text += line + "\r\n";
    }
    Parsed parsed = Parse(text);
    ASSERT_EQ(parsed.status & 0x80000000, 0) << std::hex << parsed.status;
    // A fatal check, because the next line dereferences the first sub-folder.
    ASSERT_EQ(parsed.root->GetSubFolderCount(), 1);
    const TBookmarkItem& menu = *parsed.root->GetSubFolder(0);
    EXPECT_EQ(menu.GetCaption(), "Bookmarks Menu");
    EXPECT_EQ(menu.GetValue("Start page"), "https://example.org/start");
    const TBookmarkItem* travel = nullptr;
    const TBookmarkItem* duplicates = nullptr;
    // Searches by caption, so the order of the folders in the export does not matter. A pointer
    // left null stops the test below, with the whole tree in the message.
    for (std::int32_t i = 0; i < menu.GetSubFolderCount(); ++i) {
        const std::string caption = menu.GetSubFolder(i)->GetCaption();
        if (caption == "Travel &amp; Caf\xE9s") {
            travel = menu.GetSubFolder(i);
        } else if (caption == "Duplicates") {
            duplicates = menu.GetSubFolder(i);
        }
    }
    ASSERT_NE(travel, nullptr) << Describe(*parsed.root);
    ASSERT_NE(duplicates, nullptr) << Describe(*parsed.root);
    // Names and locations keep their entities; the favorites operations decode them.
    EXPECT_EQ(travel->GetValue("Z\xFCrich guide"), "https://example.org/zurich");
    EXPECT_EQ(travel->GetValue("Query &lt;one&gt;"), "https://example.org/q?a=1&amp;b=2");
    EXPECT_EQ(Zem::TEscapeString::Convert<TEscapeStringHtmlToIso>(travel->GetCaption()),
              "Travel & Caf\xE9s");
    ASSERT_EQ(travel->GetSubFolderCount(), 1);
    EXPECT_EQ(travel->GetSubFolder(0)->GetValue("Deep link"), "https://example.org/deep");
    // A single link with the second address shows the rule of the tag table at work: a later link
    // of the same name replaces the earlier address.
    ASSERT_EQ(duplicates->GetCount(), 1);
    EXPECT_EQ(duplicates->GetLinkURL(0), "https://example.org/second");
}

}  // namespace
}  // namespace Readers
