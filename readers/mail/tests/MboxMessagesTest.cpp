/*
 * Checks how the mbox reader finds the messages of a file, loads them and reads their headers,
 * dates, body parts and attachments. Tests on files share one path: a TMBOXFolderMessages gets a
 * path and then its separator, ScanMessages fills a list of offsets and lengths, and LoadMessages
 * turns that list into the objects in Messages. Other tests set RawText on a TMBOXMessage by hand,
 * or feed tables of input to the free parsing functions. Expected header text is spelled as bytes
 * of code page 1252. Two tests compare the reader with results of Python's parser.
 */
#include "readers/mail/MboxMessages.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "MailTestSupport.h"
#include "Zem/EscapeString.h"
#include "Zem/StringHelpers.h"
#include "platform/Locale.h"
#include "vreltest/TempFolder.h"

namespace Readers {
namespace {

using TempFolder = vreltest::TempFolder;

// The offsets of the lines that begin with "From - ".
std::vector<std::int64_t> SeparatorOffsets(const std::string& text) {
    // Walks from line start to line start, so a separator in the middle of a line is not counted.
    // For "From - a\nx\nFrom - b" the result is 0 and 11. A last line without a line feed ends the
    // loop.
    std::vector<std::int64_t> offsets;
    for (std::size_t pos = 0; pos < text.size();) {
        if (text.compare(pos, 7, "From - ") == 0) {
            offsets.push_back(static_cast<std::int64_t>(pos));
        }
        const std::size_t lf = text.find('\n', pos);
        pos = lf == std::string::npos ? text.size() : lf + 1;
    }
    return offsets;
}

Zem::TDateTime Utc(int y, int mo, int d, int h, int mi, int s) {
    return Zem::EncodeDate(y, mo, d) + Zem::EncodeTime(h, mi, s, 0);
}

// Dates are floating-point days, so equal moments may differ in their last bits. The limit is half
// a second as a fraction of a day: rounding passes, a time one second off fails.
void ExpectSameTime(Zem::TDateTime actual, Zem::TDateTime expected) {
    EXPECT_LT(std::fabs(actual - expected), 0.5 / 86400.0)
        << Zem::FormatDateTimeText(actual) << " vs " << Zem::FormatDateTimeText(expected);
}

// The parameter is the name of a fixture file, so each TEST_P of this class runs once on the file
// with LF line ends and once on the one with CR LF.
class MboxFixtureTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // The expected bytes, such as \xfc for ü, belong to code page 1252; without the override
        // they would depend on the machine's locale.
        platform::SetAnsiCodePageOverride(1252);
        m_path = MailTest::FixturePath(GetParam());
        m_text = MailTest::ReadFixture(GetParam());
        // ReadFixture gives an empty string when the file cannot be opened. A fatal failure in
        // SetUp keeps the test body from running on it.
        ASSERT_FALSE(m_text.empty());
    }
    std::string m_path;
    std::string m_text;
};

INSTANTIATE_TEST_SUITE_P(LineEnds, MboxFixtureTest,
                         ::testing::Values("sample-lf.mbox", "sample-crlf.mbox"),
                         [](const auto& info) {
                             return std::string(info.param).find("crlf") != std::string::npos
                                        ? "CrLf"
                                        : "Lf";
                         });

// Fault: LF-only files lost Subject and Date in loading, and the last message was listed only
// when it had a Subject line.
TEST_P(MboxFixtureTest, ScanFindsEveryMessageWithItsSubject) {
    TMBOXFolderMessages folder(m_path);
    folder.SetSeparator("From - ");
    TMBOXPositions positions;
    std::vector<std::string> subjects;
    folder.ScanMessages(positions, &subjects, 0);

    const std::vector<std::int64_t> starts = SeparatorOffsets(m_text);
    ASSERT_EQ(starts.size(), 5u);
    ASSERT_EQ(positions.size(), 5u);
    // A message reaches from its separator line up to the next one, the last up to the end of the
    // file. With separators at 0 and 300 the first length is 300, separator line included.
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(positions[i].Offset, starts[i]);
        const std::int64_t end =
            i + 1 < 5 ? starts[i + 1] : static_cast<std::int64_t>(m_text.size());
        EXPECT_EQ(positions[i].Length, end - starts[i]);
    }
    // The literal of the first subject is broken after \xdf because a hex escape takes in every
    // hex digit that follows, and the e would become one of them.
    ASSERT_EQ(subjects.size(), 5u);
    // Folded over two lines: one blank at the fold.
    EXPECT_EQ(subjects[0],
              "Gr\xfc\xdf"
              "e aus K\xf6ln: a long subject line that the email module "
              "folds over more than one line");
    EXPECT_EQ(subjects[1], "Alternative parts");
    EXPECT_EQ(subjects[2], "Report with attachments");
    EXPECT_EQ(subjects[3], "Fwd: greetings");
    // A message without a subject still gets an entry, a single blank, which keeps subjects and
    // positions in step. The loaded message has an empty Subject instead.
    EXPECT_EQ(subjects[4], " ");

    // From an offset: the messages from there on.
    TMBOXPositions later;
    // The list of subjects may be null. The scan includes the separator at the start offset, and
    // the offsets it gives still count from the start of the file.
    folder.ScanMessages(later, nullptr, starts[3]);
    ASSERT_EQ(later.size(), 2u);
    EXPECT_EQ(later[0], positions[3]);
}

TEST_P(MboxFixtureTest, LoadedMessagesGiveHeadersDatesAndParts) {
    TMBOXFolderMessages folder(m_path);
    folder.SetSeparator("From - ");
    TMBOXPositions positions;
    folder.ScanMessages(positions, nullptr, 0);
    ASSERT_TRUE(folder.LoadMessages(positions));
    ASSERT_EQ(folder.Messages.size(), 5u);
    auto& messages = folder.Messages;

    TMBOXMessage& plain = *messages[0];
    EXPECT_EQ(plain.DateText, "Tue, 13 Jul 2004 10:00:00 -0500");
    EXPECT_EQ(plain.GetFrom(), "J\xfcrgen M\xfcller <juergen@example.org>");
    EXPECT_EQ(plain.GetTo(), "anna_b@example.com");
    ExpectSameTime(plain.GetDate(), Utc(2004, 7, 13, 15, 0, 0));
    EXPECT_EQ(plain.SeparatorLine, "From - Tue Jul 13 15:00:00 2004");
    ASSERT_EQ(plain.GetParts().size(), 1u);
    const std::u16string body = plain.GetParts()[0]->GetText();
    EXPECT_NE(body.find(u"wir sehen uns in Köln."), std::u16string::npos);
    // The > that mbox writers put before a body line starting with From stays in the text; the
    // reader does not take it off.
    EXPECT_NE(body.find(u">From the station"), std::u16string::npos);

    TMBOXMessage& alternative = *messages[1];
    ExpectSameTime(alternative.GetDate(), Utc(2004, 7, 14, 12, 30, 0));  // "04", EDT
    ASSERT_EQ(alternative.GetParts().size(), 2u);
    EXPECT_EQ(alternative.GetParts()[0]->GetText(), u"Plain café text\n");
    auto* html = dynamic_cast<TMBOXMessageHTMLBodyPart*>(alternative.GetParts()[1].get());
    ASSERT_NE(html, nullptr);
    EXPECT_NE(html->GetPlainText().find(u"Rich café text"), std::u16string::npos);

    TMBOXMessage& attachments = *messages[2];
    EXPECT_EQ(attachments.Subject, "Report with attachments");
    auto& parts = attachments.GetParts();
    ASSERT_EQ(parts.size(), 4u);
    auto* data = dynamic_cast<TMBOXMessageBinaryBodyPart*>(parts[1].get());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->Name, "data.bin");
    EXPECT_EQ(data->Content.GetSize(), 1024);
    EXPECT_EQ(parts[1]->ContentType, "application/octet-stream");
    // A text file sent along is an attachment; base64 in the file: its own LF line ends
    // whatever the file's.
    auto* notes = dynamic_cast<TMBOXMessageBinaryBodyPart*>(parts[2].get());
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->Name, "notes.txt");
    EXPECT_EQ(std::string(static_cast<const char*>(notes->Content.Memory()),
                          static_cast<std::size_t>(notes->Content.GetSize())),
              "Notes: line one\nline two\n");
    auto* gif = dynamic_cast<TMBOXMessageBinaryBodyPart*>(parts[3].get());
    ASSERT_NE(gif, nullptr);
    EXPECT_EQ(gif->Name, "dot.gif");
    EXPECT_EQ(gif->Content.GetSize(), 14);

    TMBOXMessage& forward = *messages[3];
    ASSERT_EQ(forward.GetParts().size(), 2u);
    auto* inner = dynamic_cast<TMBOXMessageMessageBodyPart*>(forward.GetParts()[1].get());
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetFrom(), "J\xfcrgen M\xfcller <juergen@example.org>");
    EXPECT_EQ(inner->GetDateText(), "Tue, 13 Jul 2004 10:00:00 -0500");
    // 15 bytes cover "Grüße aus Köln:" because code page 1252 spends one byte on each letter; in
    // UTF-8 the same text takes 18.
    EXPECT_EQ(inner->GetSubject().substr(0, 15),
              "Gr\xfc\xdf"
              "e aus K\xf6ln:");
    ASSERT_EQ(inner->Parts.size(), 1u);

    TMBOXMessage& last = *messages[4];
    EXPECT_EQ(last.Subject, "");
    ExpectSameTime(last.GetDate(), Utc(1999, 7, 18, 7, 59, 59));

    // One message by its position.
    auto single = LoadMBOXMessage(m_path, positions[2].Offset, positions[2].Length, "From - ");
    // Loading by offset and length alone gives the same raw text as loading through the folder. A
    // file that does not exist gives null.
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->RawText, attachments.RawText);
    EXPECT_EQ(LoadMBOXMessage(m_path + ".missing", 0, 10, "From - "), nullptr);
}

// The first separator line is followed at once by the second, so it yields no message. The later
// line "From: x" is a header, as it lacks the blank and dash of the separator.
TEST(MboxMessages, SeparatorsInARowGiveNoEmptyMessage) {
    TempFolder folder;
    const std::string path =
        folder.Write("box",
                     "From - Mon Jan  5 10:00:00 2004\nFrom - Mon Jan  5 10:00:00 2004\n"
                     "Subject: one\n\nbody\nFrom - Tue Jan  6 11:30:00 2004\nFrom: x\n\nno date\n");
    TMBOXFolderMessages box(path);
    box.SetSeparator("From - ");
    TMBOXPositions positions;
    std::vector<std::string> subjects;
    box.ScanMessages(positions, &subjects, 0);
    ASSERT_EQ(positions.size(), 2u);
    // A separator line here has 32 bytes: 7 for "From - ", 24 for the ctime text and 1 for the
    // line feed. The first message therefore starts at the second line.
    EXPECT_EQ(positions[0].Offset, 32);
    EXPECT_EQ(subjects, (std::vector<std::string>{"one", " "}));
    ASSERT_TRUE(box.LoadMessages(positions));
    ASSERT_EQ(box.Messages.size(), 2u);
    // Without a Date header the separator line's ctime text, in local time (UTC here).
    ExpectSameTime(box.Messages[1]->GetDate(), Utc(2004, 1, 6, 11, 30, 0));

    // For a file that does not exist the scan leaves the list empty, and loading reports false
    // even with positions that fit the other file.
    TMBOXPositions none;
    TMBOXFolderMessages missing(folder.Path() + "/missing");
    missing.SetSeparator("From - ");
    missing.ScanMessages(none, nullptr, 0);
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(missing.LoadMessages(positions));
}

// The body line has "From - " after 9000 other characters. The scan must still know there that it
// is within a line, or it would count three messages instead of two.
TEST(MboxMessages, LinesLongerThanAPieceAreScannedSafely) {
    TempFolder folder;
    const std::string path = folder.Write(
        "box", "From - a\nSubject: " + std::string(10000, 'x') + "\n\n" + std::string(9000, 'y') +
                   "From - not a line start\nFrom - b\nSubject: second\n");
    TMBOXFolderMessages box(path);
    box.SetSeparator("From - ");
    TMBOXPositions positions;
    std::vector<std::string> subjects;
    box.ScanMessages(positions, &subjects, 0);
    ASSERT_EQ(positions.size(), 2u);
    EXPECT_EQ(subjects[1], "second");
    EXPECT_EQ(subjects[0].substr(0, 4), "xxxx");
}

// Fault: raw UTF-8 headers were converted only for a charset spelled "UTF-8".
TEST(MboxMessages, RawUtf8HeadersOfAUtf8MessageInAnyCase) {
    // Separator and RawText are all that GetFrom needs here, with no folder or file. The two bytes
    // \xc3\xbc are ü in UTF-8 and come out as the single byte \xfc.
    platform::SetAnsiCodePageOverride(1252);
    for (const char* charset : {"utf-8", "UTF-8", "Utf-8"}) {
        TMBOXMessage message;
        message.Separator = "From - ";
        message.RawText = std::string(
                              "From - x\nFrom: J\xc3\xbcrgen <j@example.org>\n"
                              "Content-Type: text/plain; charset=") +
                          charset + "\n\nbody\n";
        EXPECT_EQ(message.GetFrom(), "J\xfcrgen <j@example.org>") << charset;
    }
    TMBOXMessage latin;
    latin.RawText = "From: J\xfcrgen\nContent-Type: text/plain; charset=utf-8\n\nbody\n";
    EXPECT_EQ(latin.GetFrom(), "J\xfcrgen");  // not UTF-8: kept as it is
}

// In To the fold, a line end and a tab, becomes one blank. Between two encoded words it vanishes,
// so "Kö" and "ln calling" join, and the underscore in the second becomes a blank.
TEST(MboxMessages, FoldedHeadersKeepOneBlankAndEncodedWordsJoin) {
    platform::SetAnsiCodePageOverride(1252);
    TMBOXMessage message;
    message.RawText =
        "To: first@example.org,\n\tsecond@example.org\n"
        "Subject: =?utf-8?q?K=C3=B6?=\n =?utf-8?q?ln_calling?=\n"
        "Importance: high\n\nbody\n";
    EXPECT_EQ(message.GetTo(), "first@example.org, second@example.org");
    EXPECT_EQ(message.GetHeader("Subject"), "K\xf6ln calling");
    EXPECT_EQ(message.GetImportance(), "high");
}

// Four sections give three parts, as the PDF section without a file name yields none. Content
// outweighs the declared type: text/plain and application/x-thing both become HTML parts when the
// body opens with an html tag, in upper or lower case.
TEST(MboxMessages, PartKinds) {
    TMBOXMessage message;
    message.RawText =
        "Content-Type: multipart/mixed; boundary=B\n\n"
        "--B\nContent-Type: text/plain\n\n<HTML><body>as html</body></HTML>\n"
        "--B\nContent-Type: application/x-thing\n\n<html>thing</html>\n"
        "--B\nContent-Type: application/pdf\n\n%PDF no name\n"
        "--B\nContent-Type: image/png; name=\"=?utf-8?q?b=C3=A4r.png?=\"\n"
        "Content-Transfer-Encoding: base64\n\niVBORw==\n"
        "--B--\n";
    auto& parts = message.GetParts();
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_NE(dynamic_cast<TMBOXMessageHTMLBodyPart*>(parts[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<TMBOXMessageHTMLBodyPart*>(parts[1].get()), nullptr);
    auto* image = dynamic_cast<TMBOXMessageBinaryBodyPart*>(parts[2].get());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Name, "b\xe4r.png");
    EXPECT_EQ(image->Content.GetSize(), 4);
}

TEST(MboxMessages, ParseMailDate) {
    struct Case {
        const char* text;
        Zem::TDateTime expected;
    };
    // The zone is taken off to reach UTC: 10:00 at +0530 is 4:30 and 10:00 EDT is 14:00, while
    // CEST leaves the time as it stands. Two-digit years below 50 count from 2000 and the others
    // from 1900; three digits are added to 1900, so 104 is 2004. Missing seconds are zero. Text
    // that is no date, a day outside its month and an hour of 25 give 0.
    const Case cases[] = {
        {"Tue, 13 Jul 2004 10:00:00 -0500", Utc(2004, 7, 13, 15, 0, 0)},
        {"Tue, 13 Jul 2004 10:00:00 +0530", Utc(2004, 7, 13, 4, 30, 0)},
        {"Tue, 13 Jul 2004 10:00:00 EDT", Utc(2004, 7, 13, 14, 0, 0)},
        {"Tue, 13 Jul 2004 10:00:00 PST", Utc(2004, 7, 13, 18, 0, 0)},
        {"Tue, 13 Jul 2004 10:00:00 CEST", Utc(2004, 7, 13, 10, 0, 0)},
        {"Tue, 13 Jul 2004 10:00:00 +0000", Utc(2004, 7, 13, 10, 0, 0)},
        {"13 Jul 2004 10:00 GMT", Utc(2004, 7, 13, 10, 0, 0)},
        {"Thu, 1 Jan 49 00:00:00 +0000", Utc(2049, 1, 1, 0, 0, 0)},
        {"Sun, 1 Jan 50 00:00:00 +0000", Utc(1950, 1, 1, 0, 0, 0)},
        {"Fri, 31 Dec 99 23:59:59 +0000", Utc(1999, 12, 31, 23, 59, 59)},
        {"Sat, 1 Jan 00 12:00:00 +0000", Utc(2000, 1, 1, 12, 0, 0)},
        {"Mon, 1 Jan 104 12:00:00 +0000", Utc(2004, 1, 1, 12, 0, 0)},
        {"Tue Jul 13 10:00:00 2004", Utc(2004, 7, 13, 10, 0, 0)},
        {"Tue Jul  6 10:00:00 2004", Utc(2004, 7, 6, 10, 0, 0)},
        {"", 0},
        {"yesterday", 0},
        {"Tue, 31 Feb 2004 10:00:00 +0000", 0},
        {"Tue, 13 Jul 2004 25:00:00 +0000", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ExpectSameTime(ParseMailDate(c.text), c.expected);
    }
}

// Values held as UTF-8 (a mail client's summary) were read as 8-bit text.
TEST(MboxMessages, DecodeUtf8HeaderValue) {
    platform::SetAnsiCodePageOverride(1252);
    // Raw UTF-8 and encoded words may share one value, each converted by its own charset. A value
    // that is not valid UTF-8 is kept whole. Characters missing from code page 1252 become one
    // question mark each: six bytes of Cyrillic give three.
    const struct {
        const char* text;
        const char* expected;  // ANSI (1252)
    } cases[] = {
        {"Gr\xc3\xbc\xc3\x9f\x65 aus K\xc3\xb6ln", "Gr\xfc\xdf\x65 aus K\xf6ln"},  // \x65: e
        {"=?utf-8?q?Caf=C3=A9_cr=C3=A8me?=", "Caf\xe9 cr\xe8me"},  // encoded words still
        {"K\xc3\xb6ln =?iso-8859-1?q?caf=E9?=", "K\xf6ln caf\xe9"},
        {"\xe2\x82\xac 5", "\x80 5"},
        {"J\xfcrgen", "J\xfcrgen"},           // not UTF-8: 8-bit text as it stands
        {"ab\xc3", "ab\xc3"},                 // a sequence cut short: the same
        {"\xd0\x9c\xd0\xb8\xd1\x80", "???"},  // outside the code page
        {"plain", "plain"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DecodeUtf8HeaderValue(c.text), c.expected);
    }
}

// The name includes the colon and is matched without regard to case. Lines that start with a tab
// continue the header above them and are joined with one blank; for X-Last this happens at the end
// of the list, with no further header to stop at. A missing header gives an empty string.
TEST(MboxMessages, GetHeaderValue) {
    const std::vector<std::string> lines = {"From: a@example.org", "Subject: first", "\tsecond",
                                            "Date: today",         "X-Last: one",    "\ttwo"};
    EXPECT_EQ(GetHeaderValue(lines, "subject:"), "first second");
    EXPECT_EQ(GetHeaderValue(lines, "Date:"), "today");
    EXPECT_EQ(GetHeaderValue(lines, "X-Last:"), "one two");
    EXPECT_EQ(GetHeaderValue(lines, "Cc:"), "");
}

// Fault: a marker anywhere in a received mail made the reader open any local file.
TEST(MboxMessages, ConvertedAttachmentsOnlyFromTheAttachmentFolder) {
    TempFolder folder;
    ASSERT_EQ(::mkdir((folder.Path() + "/Attach").c_str(), 0700), 0);
    const std::string inside = folder.Write("Attach/report.doc", "DOC CONTENT");
    const std::string outside = folder.Write("secret.txt", "SECRET");
    // The markers in order: the file in the folder is attached; the marker in the middle of a line
    // is ignored; the file outside and the path that climbs out with ".." stay as text; gone.doc
    // leaves the text but gives no part; the Windows path is attached by its last name,
    // report.doc; the one ending in ".." and the unclosed one add nothing.
    TMBOXMessage message;
    message.RawText =
        "From: x\n\nSee below.\n"
        "Attachment Converted: \"" +
        inside +
        "\"\n"
        "quoted text Attachment Converted: \"" +
        inside +
        "\"\n"
        "Attachment Converted: \"" +
        outside +
        "\"\n"
        "Attachment Converted: \"" +
        folder.Path() +
        "/Attach/../secret.txt\"\n"
        "Attachment Converted: \"" +
        folder.Path() +
        "/Attach/gone.doc\"\n"
        "Attachment Converted: \"C:\\Eudora\\Attach\\report.doc\"\n"
        "Attachment Converted: \"C:\\Eudora\\Attach\\..\"\n"
        "Attachment Converted: \"unclosed\n";
    message.ExtractConvertedAttachments(folder.Path() + "/Attach");
    std::vector<TMBOXMessageBinaryBodyPart*> binaries;
    for (auto& part : message.GetParts()) {
        if (auto* binary = dynamic_cast<TMBOXMessageBinaryBodyPart*>(part.get())) {
            binaries.push_back(binary);
        }
    }
    // The file by its own path and by the name of a path written on Windows.
    ASSERT_EQ(binaries.size(), 2u);
    // Both markers lead to the same file on disk and each makes its own part: duplicates are not
    // merged. "DOC CONTENT" has 11 bytes.
    for (auto* binary : binaries) {
        EXPECT_EQ(binary->Name, "report.doc");
        EXPECT_EQ(binary->Content.GetSize(), 11);
    }
    // The accepted Windows marker is cut out. The marker of the inner file now first occurs in the
    // quoted line, 12 characters after that line's start: 11 for "quoted text" and one blank.
    EXPECT_EQ(message.RawText.find("C:\\Eudora\\Attach\\report.doc"), std::string::npos);
    EXPECT_NE(message.RawText.find("C:\\Eudora\\Attach\\.."), std::string::npos);
    // The accepted marker and the one of a vanished file left the text; the others stay.
    EXPECT_EQ(message.RawText.find("Attachment Converted: \"" + inside + "\"\n"),
              message.RawText.find("quoted text") + 12);
    EXPECT_NE(message.RawText.find(outside), std::string::npos);
    EXPECT_EQ(message.RawText.find("gone.doc"), std::string::npos);
    EXPECT_NE(message.RawText.find("../secret.txt"), std::string::npos);
}

// Feeds cut and altered copies of a fixture to the reader and passes when nothing crashes or
// throws. The fixed start value of the generator repeats the same damage on every run, so a
// failure can be reproduced.
TEST(MboxMessages, DamagedFilesNeverBreakTheReader) {
    TempFolder folder;
    std::mt19937 random(99);
    const std::string seed = MailTest::ReadFixture("sample-crlf.mbox");
    for (int round = 0; round < 60; ++round) {
        std::string text = seed.substr(0, random() % seed.size());
        for (int k = 0; k < 30 && !text.empty(); ++k) {
            text[random() % text.size()] = static_cast<char>("F\n\r-:= \t\"B"[random() % 10]);
        }
        const std::string path = folder.Write("box", text);
        TMBOXFolderMessages box(path);
        box.SetSeparator("From - ");
        TMBOXPositions positions;
        std::vector<std::string> subjects;
        box.ScanMessages(positions, &subjects, 0);
        // Two positions made by hand: one starts near the end and asks for 1000 bytes, far past
        // it, the other has an offset below zero. The result of LoadMessages is not checked, as
        // either answer is acceptable.
        positions.push_back({static_cast<std::int64_t>(text.size()) - 3, 1000});
        positions.push_back({-5, 10});
        box.LoadMessages(positions);
        for (auto& message : box.Messages) {
            message->GetDate();
            message->GetFrom();
            for (auto& part : message->GetParts()) {
                part->GetText();
            }
        }
    }
}

}  // namespace
}  // namespace Readers

namespace Readers {
namespace {

// What Python's own parser read back from the fixture: subjects, dates and attachments.
TEST_P(MboxFixtureTest, AgreesWithThePythonOracle) {
    struct OracleMessage {
        std::string subject;
        std::string date;
        std::vector<std::pair<std::string, std::size_t>> attachments;  // file name, bytes
    };
    std::vector<OracleMessage> oracle;
    std::istringstream lines(MailTest::ReadFixture("sample.oracle.txt"));
    std::string line;
    while (std::getline(lines, line)) {
        // rfind with position 0 matches only at the start of the line. A "message " line opens a
        // record and must come before the others, since back() needs an element.
        if (line.rfind("message ", 0) == 0) {
            oracle.emplace_back();
        } else if (line.rfind("subject=", 0) == 0) {
            oracle.back().subject = line.substr(8);
        } else if (line.rfind("date=", 0) == 0) {
            oracle.back().date = line.substr(5);
        } else if (line.rfind("part ", 0) == 0) {
            // For a line such as "part filename=dot.gif bytes=14" the name starts at 14 and "
            // bytes=" at 21, which gives "dot.gif" and 14. With an empty file name both positions
            // are equal and the part is not listed.
            const std::size_t name = line.find("filename=") + 9;
            const std::size_t bytes = line.find(" bytes=");
            if (bytes > name) {
                oracle.back().attachments.emplace_back(
                    line.substr(name, bytes - name),
                    static_cast<std::size_t>(std::stoul(line.substr(bytes + 7))));
            }
        }
    }
    TMBOXFolderMessages folder(m_path);
    folder.SetSeparator("From - ");
    TMBOXPositions positions;
    std::vector<std::string> subjects;
    folder.ScanMessages(positions, &subjects, 0);
    ASSERT_TRUE(folder.LoadMessages(positions));
    ASSERT_EQ(folder.Messages.size(), oracle.size());
    for (std::size_t i = 0; i < oracle.size(); ++i) {
        SCOPED_TRACE(i);
        TMBOXMessage& message = *folder.Messages[i];
        // Our text is ANSI (1252 here), Python's UTF-8.
        EXPECT_EQ(Zem::WideToUtf8(platform::AnsiToWide(message.Subject)), oracle[i].subject);
        // The scan puts a blank where the oracle has an empty subject, so an empty string stands
        // in for it there; any other scanned subject must match.
        EXPECT_EQ(Zem::WideToUtf8(platform::AnsiToWide(oracle[i].subject.empty() ? std::string()
                                                                                 : subjects[i])),
                  oracle[i].subject);
        // The oracle's date text goes through the same ParseMailDate, so this checks which date
        // was picked from the message; the parsing itself has its own table.
        ExpectSameTime(message.GetDate(), ParseMailDate(oracle[i].date));
        std::vector<std::pair<std::string, std::size_t>> attachments;
        for (auto& part : message.GetParts()) {
            if (auto* binary = dynamic_cast<TMBOXMessageBinaryBodyPart*>(part.get())) {
                attachments.emplace_back(binary->Name,
                                         static_cast<std::size_t>(binary->Content.GetSize()));
            }
        }
        EXPECT_EQ(attachments, oracle[i].attachments);
    }
}

// A text part that names a file was taken for the message's text. Python's parser is the
// oracle: the body it picks, and the file names of the attachments.
TEST(MboxMessages, TextFilesSentAlongAreAttachmentsNotTheMessageText) {
    platform::SetAnsiCodePageOverride(1252);
    struct OracleMessage {
        std::string body;
        std::vector<std::string> attachments;  // "name text=content"
    };
    std::vector<OracleMessage> oracle;
    std::istringstream lines(MailTest::ReadFixture("text-attachments.oracle.txt"));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("message ", 0) == 0) {
            oracle.emplace_back();
        } else if (line.rfind("body=", 0) == 0) {
            oracle.back().body = line.substr(5);
        } else if (line.rfind("attachment=", 0) == 0) {
            oracle.back().attachments.push_back(line.substr(11));
        }
    }
    ASSERT_EQ(oracle.size(), 4u);
    TMBOXFolderMessages folder(MailTest::FixturePath("text-attachments.mbox"));
    folder.SetSeparator("From - ");
    TMBOXPositions positions;
    folder.ScanMessages(positions, nullptr, 0);
    ASSERT_TRUE(folder.LoadMessages(positions));
    ASSERT_EQ(folder.Messages.size(), oracle.size());
    for (std::size_t i = 0; i < oracle.size(); ++i) {
        TMBOXMessage& message = *folder.Messages[i];
        SCOPED_TRACE(message.Subject);
        std::string text;
        std::vector<std::string> attachments;
        for (auto& part : message.GetParts()) {
            if (auto* binary = dynamic_cast<TMBOXMessageBinaryBodyPart*>(part.get())) {
                const std::string content(static_cast<const char*>(binary->Content.Memory()),
                                          static_cast<std::size_t>(binary->Content.GetSize()));
                // Name and content form one string in the shape of the oracle's lines. Trimming
                // drops the file's last line end, which a one-line record cannot hold.
                attachments.push_back(binary->Name + " text=" + Zem::Trim(content));
            } else {
                // Whatever is not binary counts as message text, so an attachment taken for the
                // body shows up twice: as extra text here and as a missing entry in the list.
                text += Zem::WideToUtf8(part->GetText());
            }
        }
        EXPECT_EQ(Zem::Trim(text), oracle[i].body);
        EXPECT_EQ(attachments, oracle[i].attachments);
    }
}

}  // namespace
}  // namespace Readers
