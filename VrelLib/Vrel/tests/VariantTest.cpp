/*
 * Pins down how Variant stores, converts, compares, copies, streams and exchanges values with the
 * platform's VARIANT. Much depends on the stored kind: the left operand's kind steers a
 * comparison, and narrow and wide text differ for bytes and dates. Later tests replace the
 * built-in behaviour with PairTraits, which records what a Variant passes to Copy and Free, and
 * call the scalar traits directly. Tests whose results could depend on local time set the zone
 * first.
 */
#include "Vrel/Variant.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "Vrel/VrelExceptions.h"
#include "Vrel/WideStream.h"
#include "VrelMem/MemoryPool.h"
#include "vrelbasetest/TestBuffers.h"
#include "vreltest/ZoneScope.h"

namespace {

using Vrel::AllocType;
using Vrel::DataType;
using Vrel::Variant;
using Vrel::WString;
using Invalid = Variant::InvalidConversionException;

TEST(VariantTest, KindsAndTextConversions) {
    EXPECT_EQ(Variant().GetType(), DataType::EMPTY);
    EXPECT_TRUE(Variant().IsNull());
    EXPECT_EQ(Variant(Vrel::Long{5}).GetType(), DataType::LONG);
    EXPECT_EQ(Variant(std::int32_t{5}).GetType(), DataType::INT);
    EXPECT_EQ(Variant(WString(u"42")).AsLong(), 42);
    // Text that is no number reads as 0 without an exception, and one that is too large stops at
    // the greatest 32-bit value.
    EXPECT_EQ(Variant(u"abc").AsLong(), 0);
    EXPECT_EQ(Variant("3.5").AsDouble(), 3.5);
    EXPECT_EQ(Variant("99999999999").AsLong(), 2147483647);
    EXPECT_EQ(Variant(std::uint32_t{4000000000u}).AsDouble(), 4000000000.0);
    EXPECT_EQ(Variant(std::uint32_t{4000000000u}).AsString(), "4000000000");
    EXPECT_EQ(Variant(std::uint16_t{1252}).AsWString(), u"1252");
    // An unsigned char is a number in wide text but a raw byte in narrow text: 200 becomes "200"
    // or the single byte 0xC8.
    EXPECT_EQ(Variant(static_cast<unsigned char>(200)).AsWString(), u"200");
    EXPECT_EQ(Variant(static_cast<unsigned char>(200)).AsString(), "\xC8");
    EXPECT_EQ(Variant(true).AsString(), "true");
    // A boolean does not survive a trip through text: true is written as "true", which reads back
    // as false, while "1" reads as true.
    EXPECT_FALSE(Variant("true").AsBool());
    EXPECT_TRUE(Variant("1").AsBool());
    // The fraction is cut off toward zero; rounding down would give -3.
    EXPECT_EQ(Variant(-2.75).AsLong(), -2);
    EXPECT_EQ(Variant(2.5f).AsString(), "2.5");
    EXPECT_EQ(Variant(u"\u00E9").AsString(), "\xC3\xA9");
    EXPECT_EQ(Variant("\xC3\xA9").AsWString(), u"\u00E9");
    // A null character pointer is null and still reads as the empty text, whereas the empty
    // Variant below throws when converted.
    EXPECT_EQ(Variant(static_cast<const char*>(nullptr)).AsString(), "");
    EXPECT_TRUE(Variant(static_cast<const char*>(nullptr)).IsNull());
    EXPECT_THROW(Variant().AsLong(), Variant::VariantException);
    EXPECT_THROW(Variant(static_cast<void*>(nullptr), AllocType::COPY).AsString(), Invalid);
    // AsCharP hands out stored characters and does not convert, so a number has none to give.
    EXPECT_THROW(Variant(5).AsCharP(), Invalid);
    EXPECT_STREQ(Variant(std::string("xy")).AsCharP(), "xy");
}

TEST(VariantTest, Dates) {
    VrelTest::ZoneScope zone("Europe/Berlin");
    // Months count from 0, so this is January, and the final true marks the time as UTC. Berlin is
    // one hour ahead in winter.
    const Vrel::DateTime date(2004, 0, 5, 10, 30, 0, true);
    // Narrow text gives local time and wide text gives UTC. Narrow text is also parsed as local
    // time, which is why the round trip below returns the same date.
    EXPECT_EQ(Variant(date).AsString(), "2004/01/05 11:30:00");
    EXPECT_EQ(Variant(date).AsWString(), u"2004/01/05 10:30:00");
    EXPECT_EQ(Variant("2004/01/05 11:30:00").AsDateTime(), date);
    EXPECT_EQ(Variant(Variant(date).AsString()).As(DataType::DATETIME).AsDateTime(), date);
    EXPECT_EQ(Variant(1073298600).AsDateTime(), date);
    // Text is accepted as a source but fails to parse, which raises the date exception; a double
    // is no source for a date and raises the conversion exception.
    EXPECT_THROW(Variant("not a date").AsDateTime(), Vrel::DateTimeException);
    EXPECT_THROW(Variant(1.5).AsDateTime(), Invalid);
}

TEST(VariantTest, Comparisons) {
    // The left kind decides how the right side is read, so swapping operands can change the
    // result. Here "5" is read as a number; with a character pointer on the left, 5 would have to
    // supply characters and throws. A std::string on the left accepts it as text.
    EXPECT_TRUE(Variant(5) == Variant("5"));
    EXPECT_THROW((void)(Variant("5") == Variant(5)), Invalid);
    EXPECT_TRUE(Variant(std::string("5")) == Variant(5));
    // An empty left side equals 1, but with 1 on the left the empty value has to be converted,
    // which throws.
    EXPECT_TRUE(Variant() == Variant(1));
    EXPECT_THROW((void)(Variant(1) == Variant()), Invalid);
    EXPECT_TRUE(Variant() == Variant());
    EXPECT_FALSE(Variant() < Variant());
    // Two empty values are equal, yet <= is false for them, so it cannot stand in for "less or
    // equal" here.
    EXPECT_FALSE(Variant() <= Variant());
    EXPECT_TRUE(Variant(std::string("ab")) < Variant(std::string("abc")));
    // Bytes compare as unsigned: 0xE9 is 233 and follows "z" at 122. As a signed char it would be
    // -23 and come first.
    EXPECT_TRUE(Variant(std::string("\xE9")) > Variant(std::string("z")));
    EXPECT_TRUE(Variant(WString(u"b")) >= Variant(WString(u"a")));
    EXPECT_TRUE(Variant(3) <= Variant(3.9));
    EXPECT_TRUE(Variant(-1) < Variant(2));
    EXPECT_TRUE(Variant(std::uint32_t{4000000000u}) > Variant(std::uint32_t{1}));
    // A null text is the empty text.
    EXPECT_TRUE(Variant(static_cast<const char*>(nullptr)) == Variant(""));
    EXPECT_TRUE(Variant(static_cast<const Vrel::WChar*>(nullptr)) < Variant(u"a"));
}

TEST(VariantTest, CopiesAndOwnership) {
    // The inner scope destroys all the Variants before the count is taken again, so a block left
    // behind or released wrongly shows as a difference.
    const std::int64_t before = MemoryPool::LiveBlocks();
    {
        Variant owned("text");
        Variant copy = owned;
        EXPECT_NE(owned.AsCharP(), copy.AsCharP());
        const std::string caller = "kept";
        // A reference points at the caller's characters, and so does its copy. The string is
        // declared first and therefore outlives both.
        Variant reference(caller, AllocType::REFERENCE);
        Variant referenceCopy(reference);
        EXPECT_EQ(referenceCopy.AsCharP(), caller.c_str());
        // An adopted block is released by the Variant, so it comes from the pool and the test
        // never frees it itself. The four bytes include the ending zero.
        auto* block = static_cast<char*>(MemoryPool::New(4));
        std::memcpy(block, "own", 4);
        Variant adopted(static_cast<const char*>(block), AllocType::ADOPT);
        Variant adoptedCopy = adopted;
        EXPECT_EQ(adopted.AsCharP(), block);
        EXPECT_STREQ(adoptedCopy.AsCharP(), "own");
        // Self-assignment must not release the text before it has been copied.
        copy = copy;
        EXPECT_STREQ(copy.AsCharP(), "text");
    }
    EXPECT_EQ(MemoryPool::LiveBlocks(), before);
}

TEST(VariantTest, BinaryRoundTrip) {
    VrelTest::ZoneScope zone("UTC");
    const Variant values[] = {
        Variant(true),
        Variant('x'),
        Variant(std::int16_t{-3}),
        Variant(-70000),
        Variant(Vrel::Long{-8}),
        Variant(1.5f),
        Variant(2.25),
        Variant(static_cast<unsigned char>(200)),
        Variant(std::uint16_t{60000}),
        Variant(std::uint32_t{4000000000u}),
        Variant(Vrel::ULong{7}),
        Variant(Vrel::DateTime(1073298600)),
        Variant(std::string("narrow")),
        Variant(WString(u"wide \u20AC")),
    };
    for (const Variant& value : values) {
        VrelTest::VectorBuffer buffer;
        Vrel::BinaryStream stream(buffer);
        value.Stream(stream);
        // The target starts out holding text, so reading has to replace both the old value and its
        // kind.
        Variant back(u"old");
        back.Unstream(stream);
        EXPECT_EQ(back.GetType(), value.GetType());
        EXPECT_TRUE(back == value) << value.GetType();
    }
    VrelTest::VectorBuffer buffer;
    Vrel::BinaryStream stream(buffer);
    Variant("zero-terminated").Stream(stream);
    // The bytes are a four-byte field, a two-byte length of 15 with the low byte first, and the
    // text without its ending zero: 4 + 2 + 15 = 21. The size is passed explicitly because the
    // literal contains zeros. A character pointer comes back as STRING, so its kind is not
    // preserved.
    EXPECT_EQ(buffer.Bytes(), std::string("\x0C\0\0\0\x0F\0zero-terminated", 21));
    Variant back;
    back.Unstream(stream);
    EXPECT_EQ(back.GetType(), DataType::STRING);
    EXPECT_EQ(back.AsString(), "zero-terminated");
}

TEST(VariantTest, Printing) {
    std::ostringstream narrow;
    // Printing differs from AsString for a boolean: "1" here, "true" there.
    Variant(true).Stream(narrow);
    Variant(static_cast<unsigned char>(200)).Stream(narrow);
    Variant(u"\u00E9").Stream(narrow);
    EXPECT_EQ(narrow.str(), "1\xC8\xC3\xA9");
    Vrel::WideOutStream wide;
    Variant(static_cast<unsigned char>(200)).Stream(wide);
    Variant('A').Stream(wide);
    Variant(0.1).Stream(wide);
    // The three outputs run together: "200", then "65" for the character 'A', then "0.1".
    EXPECT_EQ(wide.str(), u"200650.1");
}

TEST(VariantTest, WindowsVariants) {
    VrelTest::ZoneScope zone("Europe/Berlin");
    platform::VARIANT in;
    platform::VariantInit(&in);
    std::int32_t referenced = 100000;
    // The value is read through the pointer. 100000 does not fit in 16 bits, so a narrower read
    // would show.
    in.vt = platform::VT_BYREF | platform::VT_I4;
    in.plVal = &referenced;
    EXPECT_EQ(Variant(in).GetType(), DataType::LONG);
    EXPECT_EQ(Variant(in).AsLong(), 100000);
    in.vt = platform::VT_BSTR;
    in.bstrVal = platform::SysAllocString(u"text");
    EXPECT_EQ(Variant(in).AsWString(), u"text");
    // The string still belongs to the VARIANT after the conversion and is freed here, before the
    // structure is used for another kind.
    platform::VariantClear(&in);
    in.vt = platform::VT_BOOL;
    in.boolVal = 1;
    EXPECT_TRUE(Variant(in).AsBool());
    // A kind with no counterpart becomes an empty Variant and raises nothing.
    in.vt = platform::VT_CY;
    EXPECT_EQ(Variant(in).GetType(), DataType::EMPTY);
    in.vt = platform::VT_DATE;
    in.date = 37991.4375;  // 2004-01-05 10:30 local
    // The fraction is the time of day, 0.4375 * 24 = 10.5 hours, and it is taken as local time.
    EXPECT_EQ(Variant(in).AsDateTime().LocalHour(), 10);

    platform::VARIANT out = Variant(true).AsWindowsVariant();
    EXPECT_EQ(out.vt, platform::VT_BOOL);
    // The platform's true is -1, with all bits set, although 1 was accepted as input above.
    EXPECT_EQ(out.boolVal, -1);
    // Small integers widen to 32 bits and a float widens to a double on the way out.
    out = Variant(std::uint16_t{7}).AsWindowsVariant();
    EXPECT_EQ(out.vt, platform::VT_I4);
    out = Variant(2.5f).AsWindowsVariant();
    EXPECT_EQ(out.vt, platform::VT_R8);
    out = Variant("x\xC3\xA9").AsWindowsVariant();
    // The assertion stops the test before bstrVal is read from a union that holds something else.
    ASSERT_EQ(out.vt, platform::VT_BSTR);
    EXPECT_EQ(WString(out.bstrVal), u"x\u00E9");
    // The caller owns the returned string and must clear it before the next assignment, which
    // would overwrite the pointer without freeing it.
    platform::VariantClear(&out);
    out = Variant(Vrel::DateTime(2004, 0, 5, 10, 30, 0, false)).AsWindowsVariant();
    EXPECT_EQ(out.vt, platform::VT_DATE);
    EXPECT_DOUBLE_EQ(out.date, 37991.4375);
}

// A kind of the caller's own: the traits see the data pointer in Copy and the location of the
// stored pointer in Free.
class PairTraits : public Vrel::VariantTraits {
public:
    // The fields are mutable because the overrides that fill them are const.
    mutable const void* copied = nullptr;
    mutable void** freed = nullptr;
    mutable void* freedValue = nullptr;

    DataType::Type GetType() const override { return DataType::CUSTOM; }
    void Stream(Vrel::BinaryStream&, const void*) const override {}
    void Stream(Vrel::WideOutStream&, const void*) const override {}
    void Stream(std::ostream& s, const void* v) const override { s << *static_cast<const int*>(v); }
    void Unstream(Vrel::BinaryStream&, void*) const override {}
    void Copy(const void* source, void** destination, AllocType::Type) const override {
        // The pointer is shared and nothing is allocated, so Free has nothing to release and only
        // records its arguments.
        copied = source;
        *destination = const_cast<void*>(source);
    }
    void Free(void** value, AllocType::Type) const override {
        freed = value;
        // The value is saved during the call, because the location it is read from may be gone
        // afterwards.
        freedValue = *value;
    }
    bool Equal(const void* a, const void* b) const override {
        return *static_cast<const int*>(a) == *static_cast<const int*>(b);
    }
    bool Less(const void*, const void*) const override { return false; }
    bool Greater(const void*, const void*) const override { return false; }
};

TEST(VariantTest, CallersTraits) {
    // The traits are declared outside the inner scope because the Variant still calls Free on them
    // when it is destroyed.
    PairTraits traits;
    int data = 7;
    {
        Variant custom(&data, &traits, AllocType::REFERENCE);
        EXPECT_EQ(traits.copied, &data);
        EXPECT_EQ(custom.GetType(), DataType::CUSTOM);
        EXPECT_EQ(custom.AsPointer(), &data);
        std::ostringstream text;
        custom.Stream(text);
        EXPECT_EQ(text.str(), "7");
        EXPECT_THROW(custom.AsLong(), Invalid);
    }
    // The recorded location lay inside the destroyed Variant, so it is only compared with null and
    // never followed.
    EXPECT_NE(traits.freed, nullptr);
    EXPECT_EQ(traits.freedValue, &data);
}

TEST(VariantTraitsTest, ScalarsCannotBeCopiedOrFreed) {
    void* slot = nullptr;
    try {
        Vrel::g_VariantTraitsIntType.Copy(&slot, &slot, AllocType::COPY);
        // Catching the exception by hand allows its text to be checked; FAIL covers the case where
        // Copy returns normally.
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "VariantTraitsT<T>::Copy not specialized!");
    }
    EXPECT_THROW(Vrel::g_VariantTraitsDateTimeType.Free(&slot, AllocType::COPY), std::exception);
    EXPECT_EQ(Vrel::g_VariantTraitsULongType.GetType(), DataType::ULONG);
}

}  // namespace
