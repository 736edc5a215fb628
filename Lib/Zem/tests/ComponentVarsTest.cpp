/*
 * Checks the replacement of names between percent signs, first in plain strings and then in the
 * string properties of components read from a stream. TZemComponentReader takes the values from
 * the shared set behind GetComponentVars, while a plain vcl::TReader leaves the text alone.
 * TCaptioned is the component for this, with one narrow and one wide property, and ReadBack writes
 * it and reads it with either reader.
 */
#include "Zem/ComponentVars.h"

#include <gtest/gtest.h>

#include "vcl/Persistent.h"
#include "vcl/Stream.h"

namespace Zem {
namespace {

TEST(ComponentVarsTest, ExpandsKnownNamesBetweenPercentSigns) {
    TZemComponentVars vars;
    vars.SetValue("APPNAME", "Finder");
    vars.SetValue("appname", "Seeker");  // names ignore case: this replaces the value
    vars.SetValue("Ver", "2");
    // A percent sign that opens no known name is copied, and the search goes on behind it. In "50%
    // of %APPNAME%" the text " of " is no name, so the second sign can still open APPNAME; in
    // "%%APPNAME%" the first sign stays and the second one opens the name.
    const std::pair<std::string, std::string> rows[] = {
        {"About %APPNAME%", "About Seeker"},
        {"50% of %APPNAME%", "50% of Seeker"},
        {"%%APPNAME%", "%Seeker"},
        {"%UNKNOWN% stays", "%UNKNOWN% stays"},
        {"ends with %", "ends with %"},
        {"%appname% %VER%", "Seeker 2"},
        {"", ""},
    };
    for (const auto& [text, expanded] : rows) {
        EXPECT_EQ(vars.Expand(text), expanded) << text;
    }
    EXPECT_EQ(vars.ExpandWide(u"\u00DCber %APPNAME%"), u"\u00DCber Seeker");
    std::u16string wide;
    EXPECT_TRUE(vars.GetValue(u"ver", wide));
    EXPECT_EQ(wide, u"2");
    std::string narrow;
    EXPECT_FALSE(vars.GetValue("none", narrow));
}

// A form's component with a caption and a wide hint.
class TCaptioned : public vcl::TPersistent {
public:
    // The table makes both properties visible to the writer and the readers, which reach them by
    // name through the getters and setters.
    static vcl::TClass StaticClass() {
        static const vcl::TPropertyTable props{{
            vcl::StringProperty<TCaptioned>("Caption", &TCaptioned::GetCaption,
                                            &TCaptioned::SetCaption),
            vcl::WideStringProperty<TCaptioned>("Hint", &TCaptioned::GetHint, &TCaptioned::SetHint),
        }};
        static const vcl::TClassInfo info{"TCaptioned", vcl::TPersistent::StaticClass(),
                                          vcl::TConstructorKind::kVirtual,
                                          &vcl::ConstructVirtual<TCaptioned>, &props};
        return &info;
    }
    vcl::TClass ClassType() const override { return StaticClass(); }
    std::string GetCaption() const { return m_caption; }
    void SetCaption(const std::string& value) { m_caption = value; }
    std::u16string GetHint() const { return m_hint; }
    void SetHint(const std::u16string& value) { m_hint = value; }

private:
    std::string m_caption;
    std::u16string m_hint;
};

// Reader is the only difference between the two uses, so any difference in the result comes from
// it.
template <class Reader>
void ReadBack(TCaptioned& written, TCaptioned& read) {
    vcl::TMemoryStream stream;
    {
        // The inner block ends the writer before the stream is read, so that what it still buffers
        // reaches the stream.
        vcl::TWriter writer(stream, 4096);
        writer.WriteProperties(written);
        // Without the end mark the EndOfList loop below would not know where the properties stop.
        writer.WriteListEnd();
    }
    stream.SetPosition(0);
    Reader reader(stream, 4096);
    while (!reader.EndOfList()) {
        reader.ReadProperty(read);
    }
}

TEST(ComponentReaderTest, ExpandsTheStringsOfTheFormsItReads) {
    // The set is shared by the whole process, so the value stays in place for tests that run
    // later.
    GetComponentVars().SetValue("APPNAME", "Seeker");
    TCaptioned written;
    written.SetCaption("About %APPNAME%");
    written.SetHint(u"Close %APPNAME% \u00E9");

    TCaptioned expanded;
    ReadBack<TZemComponentReader>(written, expanded);
    EXPECT_EQ(expanded.GetCaption(), "About Seeker");
    EXPECT_EQ(expanded.GetHint(), u"Close Seeker \u00E9");

    // Forms read through another reader keep their texts.
    TCaptioned plain;
    ReadBack<vcl::TReader>(written, plain);
    EXPECT_EQ(plain.GetCaption(), "About %APPNAME%");
}

}  // namespace
}  // namespace Zem
