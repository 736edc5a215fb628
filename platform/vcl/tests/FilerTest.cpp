/*
 * Checks the binary property stream in both directions: what TWriter emits is compared byte for
 * byte with fixture files, and what TReader takes in is compared with known values. TSample, with
 * a nested TInner and a collection of TSampleItem, publishes its properties through static tables
 * that the writer and reader walk. Save and Load are mirror images, so a change to the order of
 * calls in one needs the same change in the other and in the fixtures. Further tests feed cut,
 * damaged or hand-built bytes to the reader, and cover the 10-byte float encoding and the class
 * registry.
 */
#include "vcl/Filer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#include "vcl/Exception.h"

namespace vcl {
namespace {

// The classes of tools/testdata/filer/MakeFilerFixtures.pas, declared the same way.
enum class TShade { shRed, shGreen, shBlue };
// Names stand in the order of the TShade enumerators, so shBlue, with ordinal 2, is the third.
// Both the enum property Shade and the set property Shades use this table.
const TEnumInfo kShadeInfo{{"shRed", "shGreen", "shBlue"}};

// The object behind TSample's Inner property; its own properties are reached through that one, as
// in the path "Inner.Bogus" of the error test.
class TInner : public TPersistent {
public:
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }
    std::int32_t GetCount() const { return m_count; }
    void SetCount(std::int32_t v) { m_count = v; }
    std::string GetCaption() const { return m_caption; }
    void SetCaption(const std::string& v) { m_caption = v; }

private:
    std::int32_t m_count = 0;
    std::string m_caption;
};

// Both tables are function-local statics: they are built on the first call, which also fetches the
// parent's class record, and every later call returns the same address. The registry test compares
// those addresses.
TClass TInner::StaticClass() {
    static const TPropertyTable props{{
        IntegerProperty<TInner, std::int32_t>("Count", &TInner::GetCount, &TInner::SetCount, 0),
        StringProperty<TInner>("Caption", &TInner::GetCaption, &TInner::SetCaption),
    }};
    // Keeps a pointer to props, so props has to be static too and has to be declared first.
    static const TClassInfo info{"TInner", TPersistent::StaticClass(), TConstructorKind::kVirtual,
                                 &ConstructVirtual<TInner>, &props};
    return &info;
}

// Declares no constructor but takes over those of TCollectionItem. Its class record is kOwned and
// builds through ConstructCollectionItem, where TInner and TSample are kVirtual.
class TSampleItem : public TCollectionItem {
public:
    using TCollectionItem::TCollectionItem;
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }
    std::int32_t GetValue() const { return m_value; }
    void SetValue(std::int32_t v) { m_value = v; }

private:
    std::int32_t m_value = 0;
};

TClass TSampleItem::StaticClass() {
    static const TPropertyTable props{{
        IntegerProperty<TSampleItem, std::int32_t>("Value", &TSampleItem::GetValue,
                                                   &TSampleItem::SetValue),
    }};
    static const TClassInfo info{"TSampleItem", TCollectionItem::StaticClass(),
                                 TConstructorKind::kOwned, &ConstructCollectionItem<TSampleItem>,
                                 &props};
    return &info;
}

// Gathers integer, enum, set, boolean, float, string, object and collection properties in one
// class, so that a single Save or Load passes through all these property builders.
class TSample : public TPersistent {
public:
    // The collection is told its item class here; that is what makes the casts of Add() and Item()
    // results to TSampleItem valid.
    TSample() : m_items(TSampleItem::StaticClass()) {}
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

// Makes a Get and Set pair for a field held by value. The string and object properties below are
// written out, because they take references or pointers.
#define ACCESSORS(Type, Name, field) \
    Type Get##Name() const {         \
        return field;                \
    }                                \
    void Set##Name(Type v) {         \
        field = v;                   \
    }
    ACCESSORS(std::int32_t, Small, m_small)
    ACCESSORS(std::int32_t, Medium, m_medium)
    ACCESSORS(std::int32_t, Large, m_large)
    ACCESSORS(std::int32_t, Negative, m_negative)
    ACCESSORS(TShade, Shade, m_shade)
    ACCESSORS(std::uint32_t, Shades, m_shades)
    ACCESSORS(bool, Flag, m_flag)
    ACCESSORS(double, Ratio, m_ratio)
    ACCESSORS(double, When, m_when)
#undef ACCESSORS
    std::int32_t GetFixed() const {
        // Fixed has no setter, and its table entry passes nullptr for it;
        // PropertyErrorsNameTheProperty relies on that to get the read-only error.
        return 0;
    }
    std::string GetName() const {
        return m_name;
    }
    void SetName(const std::string& v) {
        m_name = v;
    }
    std::string GetLongText() const {
        return m_longText;
    }
    void SetLongText(const std::string& v) {
        m_longText = v;
    }
    TInner* GetInner() const {
        return &m_inner;
    }
    void SetInner(TInner* v) {
        // Passes v to Assign instead of storing the pointer, so m_inner stays the same object for
        // the life of the sample.
        m_inner.Assign(v);
    }
    TCollection* GetItems() const {
        return &m_items;
    }
    void SetItems(TCollection* v) {
        m_items.Assign(v);
    }

private:
    std::int32_t m_small = 0, m_medium = 0, m_large = 0, m_negative = 0;
    TShade m_shade = TShade::shRed;
    std::uint32_t m_shades = 0;
    bool m_flag = false;
    double m_ratio = 0, m_when = 0;
    std::string m_name, m_longText;
    // Mutable because the const getters hand out non-const pointers to the two members.
    mutable TInner m_inner;
    mutable TCollection m_items;
};

TClass TSample::StaticClass() {
    using S = TSample;
    // Where a builder takes a last argument such as 0, shRed or false, it is the default value.
    // Small at 0 therefore has no entry in defaults.bin, which ReadsTheReferenceBytes depends on.
    static const TPropertyTable props{{
        IntegerProperty<S, std::int32_t>("Small", &S::GetSmall, &S::SetSmall, 0),
        IntegerProperty<S, std::int32_t>("Medium", &S::GetMedium, &S::SetMedium, 0),
        IntegerProperty<S, std::int32_t>("Large", &S::GetLarge, &S::SetLarge, 0),
        IntegerProperty<S, std::int32_t>("Negative", &S::GetNegative, &S::SetNegative),
        IntegerProperty<S, std::int32_t>("Fixed", &S::GetFixed, nullptr),
        EnumProperty<S, TShade>("Shade", kShadeInfo, &S::GetShade, &S::SetShade, TShade::shRed),
        SetProperty<S>("Shades", kShadeInfo, &S::GetShades, &S::SetShades),
        BooleanProperty<S>("Flag", &S::GetFlag, &S::SetFlag, false),
        FloatProperty<S>("Ratio", &S::GetRatio, &S::SetRatio),
        FloatProperty<S>("When", &S::GetWhen, &S::SetWhen),
        StringProperty<S>("Name", &S::GetName, &S::SetName),
        StringProperty<S>("LongText", &S::GetLongText, &S::SetLongText),
        ObjectProperty<S, TInner>("Inner", &S::GetInner, &S::SetInner),
        ObjectProperty<S, TCollection>("Items", &S::GetItems, &S::SetItems),
    }};
    static const TClassInfo info{"TSample", TPersistent::StaticClass(), TConstructorKind::kVirtual,
                                 &ConstructVirtual<TSample>, &props};
    return &info;
}

// Opens in binary mode so that no byte is translated. A file that cannot be opened records a
// failure and yields an empty string; ASSERT_TRUE is not possible here, since it returns without a
// value.
std::string ReadFixture(const std::string& name) {
    std::ifstream file(std::string(VREL_TESTDATA_DIR) + "/filer/" + name, std::ios::binary);
    EXPECT_TRUE(file.good()) << name;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Copies the whole memory of the stream whatever its position, with an explicit size because the
// bytes contain zeros.
std::string Bytes(TMemoryStream& stream) {
    return std::string(static_cast<const char*>(stream.Memory()),
                       static_cast<std::size_t>(stream.GetSize()));
}

// These values must agree with values.bin and with the checks in ReadsTheReferenceBytes. They
// reach different encodings: -5 fits one byte, 1000 needs two, 100000 and -40000 need four, and
// 300 characters exceed a one-byte string length. The floats 0.375 and 45000.5 are exact in
// binary, so they can be compared with ==.
void FillValues(TSample& sample) {
    sample.SetSmall(-5);
    sample.SetMedium(1000);
    sample.SetLarge(100000);
    sample.SetNegative(-40000);
    sample.SetShade(TShade::shBlue);
    // Bits 0 and 2 are set: the set of shRed and shBlue.
    sample.SetShades(0b101);
    sample.SetFlag(true);
    sample.SetRatio(0.375);
    sample.SetWhen(45000.5);
    sample.SetName("caf\xE9");
    sample.SetLongText(std::string(300, 'x'));
    sample.GetInner()->SetCount(7);
    sample.GetInner()->SetCaption("in");
    static_cast<TSampleItem*>(sample.GetItems()->Add())->SetValue(1);
    static_cast<TSampleItem*>(sample.GetItems()->Add())->SetValue(0);
}

// The stream of the fixture program: signature, class name, properties as a list, then a
// trailer of loose values.
std::string Save(TSample& sample) {
    TMemoryStream stream;
    {
        // The writer buffers its output, so the inner block destroys it, and thereby flushes it,
        // before Bytes looks at the stream.
        TWriter writer(stream, 4096);
        writer.WriteSignature();
        writer.WriteString("TSample");
        // The list marks let Load read properties until EndOfList instead of knowing their number
        // in advance.
        writer.WriteListBegin();
        writer.WriteProperties(sample);
        writer.WriteListEnd();
        writer.WriteFloat(1.5);
        writer.WriteFloat(0.1);
        writer.WriteDate(39448.75);
        writer.WriteInteger(-200);
    }
    return Bytes(stream);
}

// Reads exactly what Save writes, in the same order. Bytes that run out raise EReadError out of
// this function, while a wrong value is only recorded as a failure and reading goes on.
void Load(const std::string& bytes, TSample& sample) {
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    // Writing left the position at the end, where the reader would find nothing.
    stream.SetPosition(0);
    TReader reader(stream, 4096);
    reader.ReadSignature();
    EXPECT_EQ(reader.ReadString(), "TSample");
    reader.ReadListBegin();
    // Each pass takes one name with its value. EndOfList looks at the end mark without consuming
    // it, so ReadListEnd still has to follow.
    while (!reader.EndOfList()) {
        reader.ReadProperty(sample);
    }
    reader.ReadListEnd();
    EXPECT_EQ(reader.ReadFloat(), 1.5);
    EXPECT_EQ(reader.ReadFloat(), 0.1);  // the extended value rounds to the nearest double
    EXPECT_EQ(reader.ReadDate(), 39448.75);
    EXPECT_EQ(reader.ReadInteger(), -200);
}

// An untouched sample must give the bytes of the fixture, apart from the single float that the two
// sides derive from different precisions.
TEST(FilerTest, WritesTheReferenceBytesOfDefaults) {
    TSample sample;
    std::string reference = ReadFixture("defaults.bin");
    std::string ours = Save(sample);
    // The reference writes 0.1 from an extended literal; ours comes from the double 0.1.
    ASSERT_EQ(ours.size(), reference.size());
    // Finds the float tag followed by the two lowest bytes of the extended 0.1. The double 0.1,
    // widened, ends in other low bytes, so this value is cut out of the comparison.
    std::size_t tenth = reference.find("\x05\xcd\xcc", 0, 3);
    ASSERT_NE(tenth, std::string::npos);
    EXPECT_EQ(ours.substr(0, tenth), reference.substr(0, tenth));
    // Skips 11 bytes: one for the tag and ten for the extended value.
    EXPECT_EQ(ours.substr(tenth + 11), reference.substr(tenth + 11));
}

// The same comparison with every writable property of the sample set away from its default.
TEST(FilerTest, WritesTheReferenceBytesOfValues) {
    TSample sample;
    FillValues(sample);
    std::string reference = ReadFixture("values.bin");
    std::string ours = Save(sample);
    ASSERT_EQ(ours.size(), reference.size());
    // Searches from the end, because the loose 0.1 lies in the trailer, behind all the property
    // values.
    std::size_t tenth = reference.rfind("\x05\xcd\xcc");
    EXPECT_EQ(ours.substr(0, tenth), reference.substr(0, tenth));
    EXPECT_EQ(ours.substr(tenth + 11), reference.substr(tenth + 11));
}

TEST(FilerTest, ReadsTheReferenceBytes) {
    TSample sample;
    Load(ReadFixture("values.bin"), sample);
    EXPECT_EQ(sample.GetSmall(), -5);
    EXPECT_EQ(sample.GetMedium(), 1000);
    EXPECT_EQ(sample.GetLarge(), 100000);
    EXPECT_EQ(sample.GetNegative(), -40000);
    EXPECT_EQ(sample.GetShade(), TShade::shBlue);
    EXPECT_EQ(sample.GetShades(), 0b101u);
    EXPECT_TRUE(sample.GetFlag());
    EXPECT_EQ(sample.GetRatio(), 0.375);
    EXPECT_EQ(sample.GetWhen(), 45000.5);
    EXPECT_EQ(sample.GetName(), "caf\xE9");
    EXPECT_EQ(sample.GetLongText(), std::string(300, 'x'));
    EXPECT_EQ(sample.GetInner()->GetCount(), 7);
    EXPECT_EQ(sample.GetInner()->GetCaption(), "in");
    ASSERT_EQ(sample.GetItems()->Count(), 2);
    EXPECT_EQ(static_cast<TSampleItem*>(sample.GetItems()->Item(0))->GetValue(), 1);
    EXPECT_EQ(static_cast<TSampleItem*>(sample.GetItems()->Item(1))->GetValue(), 0);

    TSample defaults;
    // A value other than the default shows the difference between an absent entry, which keeps 9,
    // and a stored zero, which would overwrite it.
    defaults.SetSmall(9);
    Load(ReadFixture("defaults.bin"), defaults);
    EXPECT_EQ(defaults.GetSmall(), 9);  // absent entries leave the property as it was
    EXPECT_EQ(defaults.GetItems()->Count(), 0);
}

// Cuts the stream at every length from 0 to one byte short of complete. Load reads through to the
// last byte of the trailing integer, so even the longest cut must throw, and EReadError is the one
// type accepted.
TEST(FilerTest, EveryTruncationFailsAsAReadError) {
    std::string bytes = ReadFixture("values.bin");
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        TSample sample;
        EXPECT_THROW(Load(bytes.substr(0, length), sample), EReadError) << length;
    }
}

TEST(FilerTest, DamagedInputIsRefusedWithoutAllocatingItsLength) {
    struct Case {
        std::string bytes;
        bool wide;
        const char* message;
    };
    // Sizes are given explicitly because a plain literal would end at its first zero: 9 is four
    // signature bytes, one tag and a four-byte length. The lengths tried are 0x7FFFFFFF,
    // 0xFFFFFFFF and a single wide character with no data behind it. The last two rows give
    // ReadString a wide-string tag and a tag it does not accept.
    const Case cases[] = {
        {std::string("TPF1", 4), false, "Invalid stream format"},
        {std::string("TPF0\x0C\xFF\xFF\xFF\x7F", 9), false, "Stream read error"},
        {std::string("TPF0\x12\xFF\xFF\xFF\xFF", 9), true, "Stream read error"},
        {std::string("TPF0\x12\x01\x00\x00\x00", 9), true, "Stream read error"},
        {std::string("TPF0\x12", 5), false, "Invalid property value"},
        {std::string("TPF0\x63", 5), false, "Invalid property value"},
    };
    for (const Case& c : cases) {
        TMemoryStream stream;
        stream.WriteBuffer(c.bytes.data(), static_cast<std::int32_t>(c.bytes.size()));
        stream.SetPosition(0);
        TReader reader(stream, 4096);
        try {
            reader.ReadSignature();
            if (c.wide) {
                reader.ReadWideString();
            } else {
                reader.ReadString();
            }
            // Reached when nothing was thrown. FAIL returns from the whole test, whereas a wrong
            // message in the handler lets the remaining cases run.
            FAIL() << c.message;
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST(FilerTest, PropertyErrorsNameTheProperty) {
    struct Case {
        std::string entry;
        const char* message;
    };
    // An entry is a length byte, the name, a value tag and the value, so Bogus takes 1 + 5 + 2 = 8
    // bytes. Bogus and Fixed are split off from "\x05" because B and F are hex digits and would be
    // drawn into the escape. The last two rows name an enum value that kShadeInfo lacks and offer
    // a string to an integer property.
    const Case cases[] = {
        {std::string("\x05"
                     "Bogus\x02\x01",
                     8),
         "Property Bogus does not exist"},
        {std::string("\x0BInner.Bogus\x02\x01", 14), "Property Inner.Bogus does not exist"},
        {std::string("\x05"
                     "Fixed\x02\x01",
                     8),
         "Property Fixed is read-only"},
        {std::string("\x05Shade\x07\x03shX", 11), "Invalid property value"},
        {std::string("\x05Small\x06\x01x", 9), "Invalid property value"},
    };
    for (const Case& c : cases) {
        TMemoryStream stream;
        stream.WriteBuffer(c.entry.data(), static_cast<std::int32_t>(c.entry.size()));
        stream.SetPosition(0);
        TReader reader(stream, 16);
        TSample sample;
        try {
            // Reads a single entry, so the input needs neither signature nor list marks.
            reader.ReadProperty(sample);
            FAIL() << c.message;
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

// Covers both sides of the limit of the short string form: 255 characters still fit a one-byte
// length, 256 do not.
TEST(FilerTest, WideStringsAndLongStringsRoundTrip) {
    TMemoryStream stream;
    {
        // A buffer of 16 is far smaller than the strings, so they have to pass through it in
        // several pieces.
        TWriter writer(stream, 16);
        writer.WriteWideString(u"A\u20AC");
        writer.WriteString(std::string(255, 'a'));
        writer.WriteString(std::string(256, 'b'));
    }
    std::string bytes = Bytes(stream);
    // The wide form counts characters, not bytes: tag, length 2 in four bytes, then two
    // little-endian units, 1 + 4 + 4 = 9 bytes in all.
    EXPECT_EQ(bytes.substr(0, 9), std::string("\x12\x02\x00\x00\x00\x41\x00\xAC\x20", 9));
    EXPECT_EQ(bytes.substr(9, 2), std::string("\x06\xFF", 2));
    // The third string starts after 9 bytes of wide string and 2 + 255 of the first narrow one;
    // its length 256 is stored as 00 01 00 00.
    EXPECT_EQ(bytes.substr(9 + 2 + 255, 5), std::string("\x0C\x00\x01\x00\x00", 5));
    stream.SetPosition(0);
    TReader reader(stream, 16);
    EXPECT_EQ(reader.ReadWideString(), u"A\u20AC");
    EXPECT_EQ(reader.ReadString(), std::string(255, 'a'));
    EXPECT_EQ(reader.ReadString(), std::string(256, 'b'));
}

// The buffer has room for all eight bytes, so the reader may fetch more than the one integer asked
// for. When destroyed it must put the stream back to 2, just behind that integer.
TEST(FilerTest, ReaderLeavesTheStreamAfterTheLastByteItRead) {
    TMemoryStream stream;
    stream.WriteBuffer("\x02\x05\x02\x06zzzz", 8);
    stream.SetPosition(0);
    {
        TReader reader(stream, 4096);
        EXPECT_EQ(reader.ReadInteger(), 5);
    }
    EXPECT_EQ(stream.GetPosition(), 2);
}

TEST(FilerTest, IntegersTakeTheSmallestTag) {
    // Values at the edges of the ranges: 127 and -128 are the last to fit one byte, 128 needs two
    // because 0x80 alone would read as -128, and -32769 is the first below the 16-bit range.
    const std::pair<std::int32_t, std::string> cases[] = {
        {127, std::string("\x02\x7F", 2)},
        {-128, std::string("\x02\x80", 2)},
        {128, std::string("\x03\x80\x00", 3)},
        {-32769, std::string("\x04\xFF\x7F\xFF\xFF", 5)},
    };
    for (const auto& [value, expected] : cases) {
        TMemoryStream stream;
        {
            TWriter writer(stream, 16);
            writer.WriteInteger(value);
        }
        EXPECT_EQ(Bytes(stream), expected) << value;
        stream.SetPosition(0);
        TReader reader(stream, 16);
        EXPECT_EQ(reader.ReadInteger(), value);
    }
}

TEST(ExtendedTest, EncodesAndDecodesExactValues) {
    // Little-endian: eight mantissa bytes with an explicit leading one, then the sign and an
    // exponent biased by 16383. 1.5 has mantissa C0... and exponent 0x3FFF. The smallest double,
    // 2^-1074, becomes a normal number with exponent 16383 - 1074 = 0x3BCD.
    const std::pair<double, const char*> cases[] = {
        {1.5, "\x00\x00\x00\x00\x00\x00\x00\xC0\xFF\x3F"},
        {-2.0, "\x00\x00\x00\x00\x00\x00\x00\x80\x00\xC0"},
        {0.0, "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"},
        {std::numeric_limits<double>::infinity(), "\x00\x00\x00\x00\x00\x00\x00\x80\xFF\x7F"},
        {std::numeric_limits<double>::denorm_min(), "\x00\x00\x00\x00\x00\x00\x00\x80\xCD\x3B"},
    };
    for (const auto& [value, expected] : cases) {
        std::uint8_t bytes[10];
        EncodeExtended(value, bytes);
        EXPECT_EQ(std::memcmp(bytes, expected, 10), 0) << value;
        EXPECT_EQ(DecodeExtended(bytes), value);
    }
    std::uint8_t nan[10];
    EncodeExtended(std::nan(""), nan);
    // NaN is unequal to itself, so it cannot join the table above.
    EXPECT_TRUE(std::isnan(DecodeExtended(nan)));
    // Beyond the range of doubles.
    const std::uint8_t huge[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFE, 0x7F};
    // Exponent 0x7FFE is still finite as an extended value, about 2^16383, but must decode to
    // infinity.
    EXPECT_TRUE(std::isinf(DecodeExtended(huge)));
}

// Registering the same class twice is accepted, and one UnRegisterClass removes it again. For an
// unknown name FindClass throws, while GetClass returns nullptr.
TEST(ClassRegistryTest, FindsRegisteredClassesByNameWithoutCase) {
    RegisterClass(TSample::StaticClass());
    RegisterClass(TSample::StaticClass());
    EXPECT_EQ(FindClass("tsample"), TSample::StaticClass());
    EXPECT_EQ(GetClass("TNoSuchClass"), nullptr);
    try {
        FindClass("TNoSuchClass");
        FAIL();
    } catch (const EClassNotFound& e) {
        EXPECT_EQ(e.Message(), "Class TNoSuchClass not found");
    }
    UnRegisterClass(TSample::StaticClass());
    EXPECT_EQ(GetClass("TSample"), nullptr);
}

}  // namespace
}  // namespace vcl
