/*
 * Checks the MIME decoder, from splitting a message into parts down to the decoding of transfer
 * encodings, charsets and encoded header words. Run feeds the whole message to a state machine and
 * returns its final state; the parts, message headers and open boundaries are then read from the
 * decoder. A part keeps its body as encoded, and GetContent and GetText decode it on request. The
 * MimeDecoderTest cases run with LF and with CR LF line ends. The last tests feed malformed input
 * and check limits or that nothing crashes.
 */
#include "readers/mail/MimeDecoder.h"

#include <gtest/gtest.h>

#include <random>

#include "MailTestSupport.h"
#include "platform/Locale.h"

namespace Readers {
namespace {

class MimeDecoderTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { platform::SetAnsiCodePageOverride(1252); }
    // The message with LF or, for the CR LF run, CR LF line ends.
    std::string Lines(const std::string& lf) const {
        return GetParam() ? MailTest::WithCrLf(lf) : lf;
    }
    std::int32_t Run(const std::string& text) { return m_decoder.Run(text); }
    TMIMEDecoder m_decoder;
};

INSTANTIATE_TEST_SUITE_P(LineEnds, MimeDecoderTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "CrLf" : "Lf"; });

// The body loses its leading blanks and its trailing line ends, while the line end between its two
// lines stays as the input has it, LF or CR LF.
TEST_P(MimeDecoderTest, MessageWithoutBoundaryIsOnePartOfItsWholeBody) {
    EXPECT_EQ(Run(Lines("Subject: hi\nContent-Type: text/html\n\n  <p>body</p>\nline 2\n\n")),
              Zem::kStateMachineDone);
    ASSERT_EQ(m_decoder.Parts.size(), 1u);
    EXPECT_EQ(m_decoder.Parts[0]->ContentType, "text/html");
    EXPECT_EQ(m_decoder.Parts[0]->GetKind(), TMIMEPartKind::mpkHtml);
    EXPECT_EQ(m_decoder.Parts[0]->GetText(),
              GetParam() ? u"<p>body</p>\r\nline 2" : u"<p>body</p>\nline 2");
    ASSERT_EQ(m_decoder.MessageHeaders.size(), 2u);
    EXPECT_EQ(m_decoder.MessageHeaders[0], "Subject: hi");
}

TEST_P(MimeDecoderTest, MultipartGivesPreambleAndPartsWithTheirHeaders) {
    // Delimiters match without regard to case: --xyz and --XYZ both fit the boundary XyZ, while
    // "-- not a boundary" and "--other" stay in the body. The preamble becomes the first part,
    // with the type of the message itself. The last section, just an empty line under a
    // Content-Type, gives no part, so four remain.
    const std::string text = Lines(
        "Content-Type: multipart/mixed;\n\tboundary=\"XyZ\"\n\n"
        "preamble text\n"
        "--xyz\n"
        "Content-Type: text/plain; charset=\"us-ascii\"\n\n"
        "first\n-- not a boundary\n--other\n"
        "--XYZ\n"
        "Content-Type: application/pdf; name=\"a b.pdf\"\n"
        "Content-Transfer-Encoding: base64\n"
        "Content-Disposition: attachment; filename=\"a b.pdf\"\n\n"
        "JVBERi0=\n"
        "--XYZ\n"
        "Content-Disposition: attachment; filename=empty.txt\n\n"
        "--XYZ\n"
        "Content-Type: text/plain\n\n"
        "\n"
        "--XYZ--\n");
    EXPECT_EQ(Run(text), Zem::kStateMachineDone);
    ASSERT_EQ(m_decoder.Parts.size(), 4u);
    const auto& parts = m_decoder.Parts;
    EXPECT_EQ(parts[0]->ContentType, "multipart/mixed");
    EXPECT_EQ(parts[0]->GetKind(), TMIMEPartKind::mpkOther);
    EXPECT_EQ(parts[0]->Body, "preamble text");
    EXPECT_EQ(parts[1]->GetText(), GetParam() ? u"first\r\n-- not a boundary\r\n--other"
                                              : u"first\n-- not a boundary\n--other");
    EXPECT_EQ(MimeParamValue(parts[1]->Params, "charset"), "us-ascii");
    EXPECT_EQ(parts[2]->ContentType, "application/pdf");
    EXPECT_EQ(parts[2]->TransferEncoding, "base64");
    EXPECT_TRUE(parts[2]->IsAttachment);
    EXPECT_EQ(MimeParamValue(parts[2]->Params, "name"), "a b.pdf");
    EXPECT_EQ(MimeParamValue(parts[2]->Params, "filename"), "a b.pdf");
    EXPECT_EQ(parts[2]->GetContent(), "%PDF-");
    // An empty body with a Content-Disposition still makes a part; one without does not.
    EXPECT_EQ(parts[3]->Body, "");
    EXPECT_EQ(MimeParamValue(parts[3]->Params, "filename"), "empty.txt");
    // The closing delimiter takes its boundary off the list, so none is open at the end.
    EXPECT_TRUE(m_decoder.Boundaries.empty());
}

// Each part starts from the defaults: a part without a Content-Type or a
// Content-Transfer-Encoding is plain text as it stands, whatever the part before it said.
TEST_P(MimeDecoderTest, APartWithoutContentHeadersTakesTheDefaultsNotThePreviousPart) {
    const std::string text = Lines(
        "Content-Type: multipart/mixed; boundary=\"b\"\n\n"
        "--b\n"
        "Content-Type: image/png\n"
        "Content-Transfer-Encoding: base64\n\n"
        "iVBORw0K\n"
        "--b\n\n"
        "plain words after the picture\n"
        "--b\n"
        "Content-Disposition: inline\n\n"
        "more plain words\n"
        "--b--\n");
    EXPECT_EQ(Run(text), Zem::kStateMachineDone);
    // Nothing stands before the first delimiter, so there is no preamble part and the picture is
    // at index 0. The loop then checks the two parts after it.
    ASSERT_EQ(m_decoder.Parts.size(), 3u);
    EXPECT_EQ(m_decoder.Parts[0]->TransferEncoding, "base64");
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(m_decoder.Parts[i]->ContentType, "text/plain") << i;
        EXPECT_EQ(m_decoder.Parts[i]->TransferEncoding, "") << i;
        EXPECT_EQ(m_decoder.Parts[i]->GetKind(), TMIMEPartKind::mpkText) << i;
    }
    EXPECT_EQ(m_decoder.Parts[1]->GetText(), u"plain words after the picture");
    EXPECT_EQ(m_decoder.Parts[2]->GetText(), u"more plain words");
}

TEST_P(MimeDecoderTest, ContentTypeNeedsABlankAfterItsColon) {
    Run(Lines("Content-Type:text/html\n\nbody\n"));
    ASSERT_EQ(m_decoder.Parts.size(), 1u);
    EXPECT_EQ(m_decoder.Parts[0]->ContentType, "text/plain");
}

TEST_P(MimeDecoderTest, TextAfterTheClosingDelimiterIsAHeaderBlockThenAPart) {
    Run(
        Lines("Content-Type: multipart/mixed; boundary=b\n\n--b\n\none\n--b--\n"
              "Epilogue: x\n\ntrailing text\n"));
    ASSERT_EQ(m_decoder.Parts.size(), 2u);
    EXPECT_EQ(m_decoder.Parts[0]->Body, "one");
    EXPECT_EQ(m_decoder.Parts[1]->Body, "trailing text");
    EXPECT_EQ(m_decoder.Parts[1]->Headers, std::vector<std::string>{"Epilogue: x"});
}

TEST_P(MimeDecoderTest, ClosingDelimiterAtTheEndOfInputEndsThePart) {
    // The closing delimiter has no line end after it; it must still end the part and not be added
    // to its body.
    Run(Lines("Content-Type: multipart/mixed; boundary=b\n\n--b\n\nlast part\n--b--"));
    ASSERT_EQ(m_decoder.Parts.size(), 1u);
    EXPECT_EQ(m_decoder.Parts[0]->Body, "last part");
}

TEST_P(MimeDecoderTest, InputEndingInsideAContentHeaderIsNotFinal) {
    // The input stops before the empty line that closes the header block, so the machine is left
    // in a state that is not final.
    EXPECT_EQ(Run(Lines("Subject: a\nContent-Type: text/plain\n")), Zem::kStateMachineNotFinal);
}

// Fault: base64 text parts were widened byte for byte whatever their charset said.
TEST_P(MimeDecoderTest, Base64TextIsDecodedByThePartsCharset) {
    // The bytes are encoded to base64 first, so GetText has to undo the transfer encoding and then
    // apply the charset from Params. The charset decides the length too: in ks_c_5601-1987 the
    // bytes B0 A1 are one character. An unknown name still yields text, with E9 read as é.
    struct Case {
        const char* charset;
        std::string bytes;
        std::u16string text;
    };
    const Case cases[] = {
        {"utf-8", "caf\xc3\xa9 \xe2\x82\xac", u"café €"},
        {"UTF-8", "\xc3\xbc", u"ü"},
        {"iso-8859-1", "caf\xe9", u"café"},
        {"windows-1251", "\xcf\xf0\xe8", u"При"},
        {"Windows-1252", "\x80", u"€"},
        {"ks_c_5601-1987", "a\xb0\xa1", u"a\uAC00"},
        {"x-unknown", "\xe9", u"\u00e9"},
    };
    for (const Case& c : cases) {
        TMIMEMessagePart part;
        part.TransferEncoding = "base64";
        part.Params = {{"charset", c.charset}};
        vcl::TMemoryStream raw;
        raw.WriteBuffer(c.bytes.data(), static_cast<std::int32_t>(c.bytes.size()));
        vcl::TMemoryStream encoded;
        TMimeBase64Encoder().Encode(raw, encoded);
        part.Body.assign(static_cast<const char*>(encoded.Memory()),
                         static_cast<std::size_t>(encoded.GetSize()));
        EXPECT_EQ(part.GetText(), c.text) << c.charset;
    }
}

TEST_P(MimeDecoderTest, MessageCharsetServesASinglePartMessage) {
    // There is no part header here, so the charset of the message header must reach the part;
    // without it the two bytes C3 B6 would not become one ö.
    Run(
        Lines("Content-Type: text/plain; charset=UTF-8\nContent-Transfer-Encoding: "
              "quoted-printable\n\nK=C3=B6ln\n"));
    ASSERT_EQ(m_decoder.Parts.size(), 1u);
    EXPECT_EQ(m_decoder.Parts[0]->Charset, "UTF-8");
    EXPECT_EQ(m_decoder.Parts[0]->GetText(), u"Köln");
}

TEST_P(MimeDecoderTest, PartsOfThePythonMboxFixture) {
    const std::string file =
        MailTest::ReadFixture(GetParam() ? "sample-crlf.mbox" : "sample-lf.mbox");
    const std::vector<std::string> messages = MailTest::SplitMbox(file);
    ASSERT_EQ(messages.size(), 5u);

    // One decoder serves all three messages: each Run replaces the parts of the one before, as the
    // counts 2, 4 and 2 show.
    Run(messages[1]);
    ASSERT_EQ(m_decoder.Parts.size(), 2u);
    EXPECT_EQ(m_decoder.Parts[0]->GetText(), u"Plain café text\n");
    EXPECT_EQ(m_decoder.Parts[1]->GetKind(), TMIMEPartKind::mpkHtml);
    EXPECT_EQ(m_decoder.Parts[1]->GetText(), u"<html><body><p>Rich café text</p></body></html>");

    // The oracle: text/plain 24 bytes, data.bin 1,024 bytes, notes.txt, dot.gif 14 bytes.
    Run(messages[2]);
    ASSERT_EQ(m_decoder.Parts.size(), 4u);
    std::string expected;
    // Four rounds of all 256 byte values make 1024 bytes, so zero bytes and line ends inside
    // binary data are covered as well.
    for (int round = 0; round < 4; ++round) {
        for (int b = 0; b < 256; ++b) {
            expected.push_back(static_cast<char>(b));
        }
    }
    EXPECT_EQ(m_decoder.Parts[1]->GetContent(), expected);
    EXPECT_EQ(MimeParamValue(m_decoder.Parts[1]->Params, "filename"), "data.bin");
    EXPECT_EQ(MimeParamValue(m_decoder.Parts[2]->Params, "filename"), "notes.txt");
    EXPECT_EQ(m_decoder.Parts[3]->GetKind(), TMIMEPartKind::mpkImage);
    EXPECT_EQ(m_decoder.Parts[3]->GetContent().size(), 14u);

    Run(messages[3]);
    ASSERT_EQ(m_decoder.Parts.size(), 2u);
    EXPECT_EQ(m_decoder.Parts[1]->GetKind(), TMIMEPartKind::mpkMessage);
}

TEST(QuotedPrintable, Decoding) {
    struct Case {
        std::string in;
        std::string out;
    };
    // An equals sign before a line end joins the lines. Blanks and tabs go when they stand before
    // a line end or at the end of the text, not in the middle. Hex digits may have either case:
    // =4a and =4A are both J. An escape that is cut short or not hex stays as text, while a lone
    // CR and bytes above 127 are dropped.
    const Case cases[] = {
        {"a=3Db", "a=b"},
        {"soft=\r\nbreak", "softbreak"},
        {"soft=\nbreak", "softbreak"},
        {"trail  \r\nnext", "trail\r\nnext"},
        {"trail \t\nnext", "trail\nnext"},
        {"in the middle", "in the middle"},
        {"end  ", "end"},
        {"=4a=4A", "JJ"},
        {"bad=ZZx", "bad=ZZx"},
        {"tail=4", "tail=4"},
        {"lone\rcr", "lonecr"},
        {"high\xe9", "high"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QuotedPrintableDecode(c.in), c.out) << c.in;
    }
}

TEST(MimeBase64, DecodeAndEncode) {
    std::string bytes;
    EXPECT_TRUE(TMimeBase64Encoder::DecodeText("SGVs\r\nbG8=", bytes));
    EXPECT_EQ(bytes, "Hello");
    EXPECT_TRUE(TMimeBase64Encoder::DecodeText("SGVsbG8", bytes));
    EXPECT_EQ(bytes, "Hel");  // the short last group is dropped
    // The character outside the alphabet fails the call and also empties the output, which still
    // held "Hel" from the call before.
    EXPECT_FALSE(TMimeBase64Encoder::DecodeText("SGVs*G8=", bytes));
    EXPECT_EQ(bytes, "");

    vcl::TMemoryStream source;
    source.WriteBuffer("abcdefghi", 9);
    vcl::TMemoryStream target;
    TMimeBase64Encoder encoder;
    // Nine bytes make twelve characters, so lines of four give three lines. CR LF stands between
    // them but not after the last.
    encoder.LineLength = 4;
    EXPECT_TRUE(encoder.Encode(source, target));
    const std::string text(static_cast<const char*>(target.Memory()),
                           static_cast<std::size_t>(target.GetSize()));
    EXPECT_EQ(text, "YWJj\r\nZGVm\r\nZ2hp");

    vcl::TMemoryStream decoded;
    EXPECT_FALSE(encoder.DecodeString("#", decoded));
    EXPECT_EQ(decoded.GetSize(), 0);
}

TEST(MimeHeaderWords, EightBitForm) {
    platform::SetAnsiCodePageOverride(1252);
    struct Case {
        std::string in;
        std::string out;
    };
    // This form keeps the underscore of a Q word, where the wide form below makes a blank. A word
    // without its end stays whole, but one that ends with a missing or unknown encoding shrinks to
    // "=". A language tag after * in the charset is ignored.
    const Case cases[] = {
        {"=?iso-8859-1?q?a_b?=", "a_b"},
        {"x =?UTF-8?B?R3LDvMOfZQ==?= y",
         "x Gr\xfc\xdf"
         "e y"},
        {"=?utf-8?q?K=C3=B6ln?=", "K\xf6ln"},
        {"=?x-unknown?q?=E9?=", "\xe9"},
        {"=?utf-8?b?unclosed", "=?utf-8?b?unclosed"},
        {"=?noquestion?=", "="},
        {"=?utf-8?x?data?=", "="},
        {"=?utf-8*en?q?hi?=", "hi"},
        {"plain text", "plain text"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Zem::TEscapeString::Convert<TEscapeStringMIMEHeader>(c.in), c.out) << c.in;
    }
}

TEST(MimeHeaderWords, WideForm) {
    platform::SetAnsiCodePageOverride(1252);
    struct Case {
        std::u16string in;
        std::u16string out;
    };
    // Here a word without the inner question marks stays whole, while one with an empty charset
    // becomes "=". Text without encoded words passes through, non-ASCII letters included.
    const Case cases[] = {
        {u"=?iso-8859-1?q?a_b?=", u"a b"},         {u"Re: =?utf-8?b?4oKs?=", u"Re: €"},
        {u"=?ks_c_5601-1987?B?sKE=?=", u"\uAC00"}, {u"=??B?sKE=?=", u"="},
        {u"=?noquestion?=", u"=?noquestion?="},    {u"K\u00f6ln", u"K\u00f6ln"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Zem::EscapeWideText<TEscapeWideStringMIMEHeader>(c.in), c.out);
    }
}

// Many openings without a closing "?=": each word is looked for within a bounded span.
TEST(MimeDecoderBadInput, UnclosedEncodedWordsStayText) {
    std::string text;
    for (int i = 0; i < 10000; ++i) {
        text += "=?a";
    }
    EXPECT_EQ(Zem::TEscapeString::Convert<TEscapeStringMIMEHeader>(text), text);
    std::string params = "Content-Type: text/plain;";
    for (int i = 0; i < 5000; ++i) {
        params += " p" + std::to_string(i) + "=v";
    }
    TMIMEDecoder decoder;
    decoder.Run(params + "\n\nbody\n");
    // Of the 5000 parameters in the header 256 are kept, so a long header cannot make the list
    // grow without limit.
    EXPECT_EQ(decoder.MessageParams.size(), 256u);
}

// Passes when no round crashes or throws. The fixed start value gives the same texts on every run,
// and a new decoder for each round keeps one damaged text from affecting the next.
TEST(MimeDecoderBadInput, RandomBytesNeverBreakTheDecoder) {
    std::mt19937 random(1234);
    const std::string seed = MailTest::ReadFixture("sample-lf.mbox");
    for (int round = 0; round < 200; ++round) {
        std::string text = seed.substr(0, random() % seed.size());
        for (int k = 0; k < 20 && !text.empty(); ++k) {
            // The literal has nine characters, so index 9 picks its closing zero byte and some
            // texts also get a NUL.
            text[random() % text.size()] = static_cast<char>("-\n\r=?\"C \t"[random() % 10]);
        }
        TMIMEDecoder decoder;
        decoder.Run(text);
        for (const auto& part : decoder.Parts) {
            part->GetText();
            part->GetContent();
        }
    }
}

}  // namespace
}  // namespace Readers
