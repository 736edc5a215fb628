/*
 * Checks configuration sections, whose published properties are the keys of a storage.
 * TSampleSection passes each getter and setter on to the base class by key number, and the base
 * class reads the storage or falls back to the default. Writing a default removes the stored
 * value, which the tests see by asking the in-memory INI storage behind the fixture. Other tests
 * use the registry, several threads, collections of TSampleItem and values that pass through an
 * encoder.
 */
#include "Zem/ConfigSection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ScratchFolder.h"
#include "Zem/IniConfigStorage.h"

namespace Zem {
namespace {

namespace reg = platform::registry;

// A section with one key of each simple type and a second string. The numbers in the accessors are
// positions in the property table of StaticClass, so the two must be changed together: moving
// Title in the table would make GetTitle read another key.
class TSampleSection : public TBaseConfigSection {
public:
    using TBaseConfigSection::TBaseConfigSection;
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::int32_t GetInterval() const { return GetInteger(0); }
    void SetInterval(std::int32_t v) { SetInteger(0, v); }
    bool GetEnabled() const { return GetBoolean(1); }
    void SetEnabled(bool v) { SetBoolean(1, v); }
    double GetRatio() const { return GetFloat(2); }
    void SetRatio(double v) { SetFloat(2, v); }
    std::string GetTitle() const { return GetString(3); }
    void SetTitle(const std::string& v) { SetString(3, v); }
    std::string GetNote() const { return GetString(4); }
    void SetNote(const std::string& v) { SetString(4, v); }

protected:
    // The string properties carry no default in the table, unlike Interval and Enabled, so the one
    // for Title is set here by name. Note gets none and defaults to the empty string.
    void InitDefaults() override { SetStringDefault("Title", u"Caf\u00E9"); }
};

// The order of this table gives the key numbers. The last arguments 5 and true are the defaults of
// Interval and Enabled; Ratio has none and counts as 0.
vcl::TClass TSampleSection::StaticClass() {
    static const vcl::TPropertyTable props{{
        vcl::IntegerProperty<TSampleSection, std::int32_t>("Interval", &TSampleSection::GetInterval,
                                                           &TSampleSection::SetInterval, 5),
        vcl::BooleanProperty<TSampleSection>("Enabled", &TSampleSection::GetEnabled,
                                             &TSampleSection::SetEnabled, true),
        vcl::FloatProperty<TSampleSection>("Ratio", &TSampleSection::GetRatio,
                                           &TSampleSection::SetRatio),
        vcl::StringProperty<TSampleSection>("Title", &TSampleSection::GetTitle,
                                            &TSampleSection::SetTitle),
        vcl::StringProperty<TSampleSection>("Note", &TSampleSection::GetNote,
                                            &TSampleSection::SetNote),
    }};
    // Sections are made directly with their storage, so the class has no constructor entry for
    // creation by class.
    static const vcl::TClassInfo info{"TSampleSection", TBaseConfigSection::StaticClass(),
                                      vcl::TConstructorKind::kNone, nullptr, &props};
    return &info;
}

class TSampleItem : public vcl::TCollectionItem {
public:
    using TCollectionItem::TCollectionItem;
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
    std::string GetText() const { return m_text; }
    void SetText(const std::string& v) { m_text = v; }

private:
    std::string m_text;
};

// Unlike the section, the item names a constructor, because the collection makes its items from
// the class alone, both in Add and when it is read back.
vcl::TClass TSampleItem::StaticClass() {
    static const vcl::TPropertyTable props{{
        vcl::StringProperty<TSampleItem>("Text", &TSampleItem::GetText, &TSampleItem::SetText),
    }};
    static const vcl::TClassInfo info{"TSampleItem", vcl::TCollectionItem::StaticClass(),
                                      vcl::TConstructorKind::kOwned,
                                      &vcl::ConstructCollectionItem<TSampleItem>, &props};
    return &info;
}

// An encoder that stores the bytes in reverse order, so that decoding is visible.
class TReverseEncoder : public TEncoder {
public:
    // Reversing twice gives the original, so Encode and Decode can share Copy.
    bool Encode(vcl::TStream& source, vcl::TStream& target) override {
        return Copy(source, target);
    }
    bool Decode(vcl::TStream& source, vcl::TStream& target) override {
        return Copy(source, target);
    }
    static std::unique_ptr<TEncoder> Make() { return std::make_unique<TReverseEncoder>(); }

private:
    static bool Copy(vcl::TStream& source, vcl::TStream& target) {
        // Reads from the start whatever position the caller left, and writes at the current
        // position of the target.
        source.SetPosition(0);
        std::string bytes(static_cast<std::size_t>(source.GetSize()), '\0');
        source.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        const std::string reversed(bytes.rbegin(), bytes.rend());
        target.WriteBuffer(reversed.data(), static_cast<std::int32_t>(reversed.size()));
        return true;
    }
};

class ConfigSectionTest : public Zem::testing::RegistryTest {
protected:
    // A section over the in-memory INI storage, whose text shows what is stored.
    TSampleSection m_section{new TMemIniFileConfigStorage("", "S")};
    // Asks the storage itself, past the defaults of the section. The cast holds because m_section
    // is built on an INI storage; it would not for a section over the registry.
    bool Stored(const std::string& name) {
        return static_cast<TCustomIniFileConfigStorage&>(m_section.Storage()).HasValue(name);
    }
};

TEST_F(ConfigSectionTest, KeysComeFromThePublishedPropertiesInOrder) {
    ASSERT_EQ(m_section.KeyCount(), 5);
    EXPECT_EQ(m_section.Key(0).name, "Interval");
    EXPECT_EQ(m_section.Key(4).name, "Note");
    EXPECT_EQ(m_section.GetPropertyDefault(0), 5);
    // The Boolean default true is kept as the number 1.
    EXPECT_EQ(m_section.GetPropertyDefault(1), 1);
}

TEST_F(ConfigSectionTest, DefaultsAreReadAndWritingThemRemovesTheValue) {
    EXPECT_EQ(m_section.GetInterval(), 5);
    m_section.SetInterval(9);
    EXPECT_TRUE(Stored("Interval"));
    EXPECT_EQ(m_section.GetInterval(), 9);
    m_section.SetInterval(5);
    // The value equals the default, so it is deleted rather than stored as 5. A later change of
    // the default then reaches users who never chose another value.
    EXPECT_FALSE(Stored("Interval"));

    EXPECT_TRUE(m_section.GetEnabled());
    m_section.SetEnabled(false);
    EXPECT_TRUE(Stored("Enabled"));
    // Reading through the storage shows that false was really stored, since GetEnabled alone could
    // not tell where its answer came from. raw starts as true so that the read must change it.
    bool raw = true;
    EXPECT_TRUE(m_section.Storage().ReadBool("Enabled", raw));
    EXPECT_FALSE(raw);
    m_section.SetEnabled(true);
    EXPECT_FALSE(Stored("Enabled"));

    m_section.SetRatio(0.25);
    EXPECT_EQ(m_section.GetRatio(), 0.25);
    m_section.SetRatio(0);
    EXPECT_FALSE(Stored("Ratio"));
}

TEST_F(ConfigSectionTest, StringDefaultsCompareByteByByte) {
    EXPECT_EQ(m_section.GetTitle(), "Caf\xC3\xA9");
    // The text differs from the default only in the case of its letters. A comparison that ignored
    // case would take it for the default and drop the value.
    m_section.SetTitle("CAF\xC3\x89");
    EXPECT_TRUE(Stored("Title"));
    m_section.SetTitle("Caf\xC3\xA9");
    EXPECT_FALSE(Stored("Title"));
    m_section.SetNote("x");
    EXPECT_TRUE(Stored("Note"));
    // Note has no default, so the empty string is its default and clears the value.
    m_section.SetNote("");
    EXPECT_FALSE(Stored("Note"));
}

// The keys and defaults of a section were made lazily without a lock: threads using a new
// section at once made them together (a leaked and torn defaults map).
TEST_F(ConfigSectionTest, KeysAreMadeOnceWhenThreadsStartTogether) {
    // A new section in each round gives the threads another first use to meet in; one section
    // would offer only one chance.
    for (int round = 0; round < 20; ++round) {
        TSampleSection section(
            new TRegistryConfigStorage(reg::HKEY_CURRENT_USER, true, "Software\\Zem\\Threads"));
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        std::atomic<int> right{0};
        for (int i = 0; i < 8; ++i) {
            threads.emplace_back([&] {
                // The threads spin until all eight have been started, so that their first calls
                // fall as close together as possible.
                while (!go.load()) {
                }
                // A thread counts as right only if it sees all five keys and the default set by
                // InitDefaults, so a half-made state lowers the sum below 8.
                right += section.KeyCount() == 5 && section.GetTitle() == "Caf\xC3\xA9" ? 1 : 0;
            });
        }
        go = true;
        // The threads use section and the counters by reference and must be joined before the
        // round ends.
        for (std::thread& t : threads) {
            t.join();
        }
        EXPECT_EQ(right.load(), 8) << round;
    }
}

TEST_F(ConfigSectionTest, RoundTripsOverTheRegistry) {
    {
        TSampleSection section(
            new TRegistryConfigStorage(reg::HKEY_CURRENT_USER, true, "Software\\Zem\\Section"));
        section.SetInterval(-3);
        section.SetEnabled(false);
        section.SetRatio(1e-9);
        section.SetTitle("T\xC3\xADtulo");
        section.SetNote("n");
    }
    // The first section and its storage are gone by now, so the values can only come from the
    // registry. The false means that this storage does not create the key, which therefore must
    // exist already.
    TSampleSection section(
        new TRegistryConfigStorage(reg::HKEY_CURRENT_USER, false, "Software\\Zem\\Section"));
    EXPECT_EQ(section.GetInterval(), -3);
    EXPECT_FALSE(section.GetEnabled());
    EXPECT_EQ(section.GetRatio(), 1e-9);
    EXPECT_EQ(section.GetTitle(), "T\xC3\xADtulo");
    EXPECT_EQ(section.GetNote(), "n");
}

TEST_F(ConfigSectionTest, CollectionsRoundTripAndNilRemovesThem) {
    vcl::TCollection items(TSampleItem::StaticClass());
    static_cast<TSampleItem*>(items.Add())->SetText("one");
    static_cast<TSampleItem*>(items.Add())->SetText("two");
    EXPECT_TRUE(m_section.WriteCollection("Items", &items));
    vcl::TCollection back(TSampleItem::StaticClass());
    // back starts empty and must get its two items from the stored value.
    ASSERT_TRUE(m_section.ReadCollection("Items", back));
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(static_cast<TSampleItem*>(back.Item(1))->GetText(), "two");
    // A null collection deletes the value, and a later read then reports false.
    EXPECT_TRUE(m_section.WriteCollection("Items", nullptr));
    EXPECT_FALSE(Stored("Items"));
    EXPECT_FALSE(m_section.ReadCollection("Items", back));
}

TEST_F(ConfigSectionTest, ADamagedCollectionValueReadsAsFalse) {
    vcl::TMemoryStream junk;
    junk.WriteBuffer("\x0E\x01\x04Text\x06\xFFzz", 11);
    // The bytes are stored under the name as they are, without passing through WriteCollection, so
    // that reading meets data no collection wrote.
    m_section.WriteStream("Items", &junk);
    vcl::TCollection back(TSampleItem::StaticClass());
    // The error met while parsing has to end inside ReadCollection; an exception here would fail
    // the test.
    EXPECT_FALSE(m_section.ReadCollection("Items", back));
}

TEST_F(ConfigSectionTest, EncodedValuesGoThroughTheEncoderClass) {
    // The section gets a function that makes encoders, not an encoder object.
    m_section.SetEncoderClass(&TReverseEncoder::Make);
    vcl::TMemoryStream plain;
    plain.WriteBuffer("abc", 3);
    EXPECT_TRUE(m_section.WriteEncodedStream("Secret", plain));
    vcl::TMemoryStream stored;
    // The plain read shows the form in storage: "abc" was encoded to "cba" before it was written.
    ASSERT_TRUE(m_section.ReadStream("Secret", stored));
    EXPECT_EQ(std::string(static_cast<const char*>(stored.Memory()), 3), "cba");
    vcl::TMemoryStream back;
    EXPECT_TRUE(m_section.ReadEncodedStream("Secret", back));
    EXPECT_EQ(std::string(static_cast<const char*>(back.Memory()), 3), "abc");
    vcl::TMemoryStream none;
    none.WriteBuffer("old", 3);
    // A missing value counts as success here and empties the target, so "old" must be gone. A
    // plain ReadStream of a missing value returns false instead, so callers cannot use this result
    // to learn whether the value exists.
    EXPECT_TRUE(m_section.ReadEncodedStream("Never", none));
    EXPECT_EQ(none.GetSize(), 0);

    vcl::TCollection items(TSampleItem::StaticClass());
    static_cast<TSampleItem*>(items.Add())->SetText("hidden");
    // The collection is turned into bytes first and then encoded as a whole, so the read must
    // decode before it parses.
    EXPECT_TRUE(m_section.WriteEncodedCollection("Coded", &items));
    vcl::TCollection backItems(TSampleItem::StaticClass());
    ASSERT_TRUE(m_section.ReadEncodedCollection("Coded", backItems));
    ASSERT_EQ(backItems.Count(), 1);
    EXPECT_EQ(static_cast<TSampleItem*>(backItems.Item(0))->GetText(), "hidden");
}

}  // namespace
}  // namespace Zem
