// Class repository, persistence helpers, the persistent list, iterators and filters.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Zem/ClassRepository.h"
#include "Zem/FilterItem.h"
#include "Zem/ObjectIterator.h"
#include "Zem/PersistentList.h"
#include "vcl/Exception.h"
#include "vcl/Strings.h"

namespace Zem {
namespace {

// A persistent class with one text and one integer property, enough to see what is streamed, left
// out and copied.
class TTestItem : public TPersistentEx {
public:
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }
    std::string GetLabel() const { return m_label; }
    void SetLabel(const std::string& v) { m_label = v; }
    std::int32_t GetCount() const { return m_count; }
    void SetCount(std::int32_t v) { m_count = v; }
    void Assign(vcl::TPersistent* source) override {
        // The cast gives null for a null source or one of another class, and the base class then
        // decides what happens.
        auto* other = dynamic_cast<TTestItem*>(source);
        if (other == nullptr) {
            TPersistentEx::Assign(source);
            return;
        }
        m_label = other->m_label;
        m_count = other->m_count;
    }

private:
    std::string m_label;
    std::int32_t m_count = 0;
};

// Both tables are function statics, so they are built on first use and live until the program
// ends; the class info keeps the address of the property table, which must therefore be built
// first. The address of the info is the identity of the class, which is why tests compare
// StaticClass() results with ==. The last argument of Count is its default, 0: an item with that
// value has no Count in the stream.
vcl::TClass TTestItem::StaticClass() {
    static const vcl::TPropertyTable props{{
        vcl::StringProperty<TTestItem>("Label", &TTestItem::GetLabel, &TTestItem::SetLabel),
        vcl::IntegerProperty<TTestItem, std::int32_t>("Count", &TTestItem::GetCount,
                                                      &TTestItem::SetCount, 0),
    }};
    static const vcl::TClassInfo info{"TTestItem", TPersistentEx::StaticClass(),
                                      vcl::TConstructorKind::kVirtual,
                                      &vcl::ConstructVirtual<TTestItem>, &props};
    return &info;
}

// A class outside the persistent hierarchy.
class TPlain : public vcl::TObject {
public:
    static vcl::TClass StaticClass() {
        static const vcl::TClassInfo info{"TPlainRepositoryClass", vcl::TObject::StaticClass(),
                                          vcl::TConstructorKind::kVirtual,
                                          &vcl::ConstructVirtual<TPlain>, nullptr};
        return &info;
    }
    vcl::TClass ClassType() const override { return StaticClass(); }
};

// Copies the whole stream whatever its position. The explicit size keeps zero bytes, at which a
// plain C string would end.
std::string Bytes(vcl::TMemoryStream& stream) {
    return std::string(static_cast<const char*>(stream.Memory()),
                       static_cast<std::size_t>(stream.GetSize()));
}

// Returns a bare pointer that the caller must place: the list tests hand it to a list, the clone
// test to a unique_ptr.
TTestItem* MakeItem(const std::string& label, std::int32_t count) {
    auto* item = new TTestItem();
    item->SetLabel(label);
    item->SetCount(count);
    return item;
}

TEST(ClassRepositoryTest, RegistersPlainAndPersistentClassesOnce) {
    RegisterRepositoryClass(TPlain::StaticClass());
    // Registering the same class again is accepted and changes nothing.
    RegisterRepositoryClass(TPlain::StaticClass());
    EXPECT_EQ(FindRepositoryClass("TPlainRepositoryClass"), TPlain::StaticClass());
    EXPECT_EQ(vcl::GetClass("TPlainRepositoryClass"), nullptr);  // not in the run-time registry
    RegisterRepositoryClasses({TTestItem::StaticClass()});
    // A persistent class also lands in the run-time registry, unlike the plain one above.
    EXPECT_EQ(vcl::GetClass("TTestItem"), TTestItem::StaticClass());
    EXPECT_TRUE(IsRepositoryClassRegistered(TTestItem::StaticClass()));
    // The two lookups differ on an unknown name: GetRepositoryClass returns null and
    // FindRepositoryClass raises.
    EXPECT_EQ(GetRepositoryClass("TNothingOfThatName"), nullptr);
    EXPECT_THROW(FindRepositoryClass("TNothingOfThatName"), vcl::EClassNotFound);
}

TEST(PersistentListTest, EmptyListWritesNoObjectData) {
    TPersistentList list(nullptr);
    vcl::TMemoryStream stream;
    SavePersistentToStream(list, stream);
    // The length is given because the second byte is zero, and a string built from the literal
    // alone would stop after one byte.
    EXPECT_EQ(Bytes(stream), std::string("\x01\x00", 2));
}

TEST(PersistentListTest, ObjectDataFramingAndRoundTrip) {
    RegisterRepositoryClass(TTestItem::StaticClass());
    TPersistentList list(nullptr);
    // The first item has the default count and the second an empty label. Each writes only the
    // property that differs, so the expected bytes hold no Count for the first and no Label for
    // the second.
    list.Add(MakeItem("a", 0));
    list.Add(MakeItem("", 300));
    vcl::TMemoryStream stream;
    SavePersistentToStream(list, stream);
    // The lengths count the zero bytes too: 12 is 2 plus the ten letters of ObjectData. Literals
    // are split before "a" and "Count" because a hex escape takes in every hex digit that follows,
    // so "\x01a" would be the single byte 0x1A. The count 300 is 0x012C and appears as 2C 01, low
    // byte first.
    const std::string expected = std::string("\x01\x0AObjectData", 12) +
                                 std::string(
                                     "\x06\x09TTestItem\x01\x05Label\x06\x01"
                                     "a\x00",
                                     22) +
                                 std::string(
                                     "\x06\x09TTestItem\x01\x05"
                                     "Count\x03\x2C\x01\x00",
                                     22) +
                                 std::string("\x00\x00", 2);
    EXPECT_EQ(Bytes(stream), expected);

    TPersistentList loaded(nullptr);
    // The save leaves the stream behind its data and nothing rewinds it here; called with true,
    // the load still reads both items.
    LoadPersistentFromStream(loaded, stream, true);
    ASSERT_EQ(loaded.Count(), 2);
    auto* first = dynamic_cast<TTestItem*>(loaded.GetItem(0));
    auto* second = dynamic_cast<TTestItem*>(loaded.GetItem(1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetLabel(), "a");
    EXPECT_EQ(second->GetCount(), 300);

    TPersistentList copy(nullptr);
    // Assign makes new items instead of sharing pointers, so the two lists can be changed and
    // destroyed independently.
    copy.Assign(&loaded);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_NE(copy.GetItem(0), loaded.GetItem(0));
    EXPECT_EQ(dynamic_cast<TTestItem*>(copy.GetItem(1))->GetCount(), 300);
}

TEST(PersistentListTest, UnknownItemClassFailsTheLoad) {
    std::string bytes =
        std::string("\x01\x0AObjectData", 12) + std::string("\x06\x08TUnknown\x01\x00\x00\x00", 14);
    vcl::TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    TPersistentList list(nullptr);
    // The class name in the stream cannot be resolved, so the load raises, and no half-built item
    // stays in the list.
    EXPECT_THROW(LoadPersistentFromStream(list, stream, true), vcl::EClassNotFound);
    EXPECT_EQ(list.Count(), 0);
}

TEST(CloneObjectTest, ClonesRegisteredPersistentsAndStreams) {
    RegisterRepositoryClass(TTestItem::StaticClass());
    std::unique_ptr<TTestItem> item(MakeItem("x", 5));
    // The copy is a new object of the same class with the same property values, which requires the
    // class to be registered first.
    std::unique_ptr<vcl::TObject> clone(CloneObject(item.get()));
    auto* copy = dynamic_cast<TTestItem*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetLabel(), "x");
    EXPECT_EQ(copy->GetCount(), 5);

    vcl::TMemoryStream stream;
    stream.WriteBuffer("abc", 3);
    // A memory stream is cloned by its contents, without being registered here.
    std::unique_ptr<vcl::TObject> streamCopy(CloneObject(&stream));
    auto* memory = dynamic_cast<vcl::TMemoryStream*>(streamCopy.get());
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(Bytes(*memory), "abc");

    vcl::TObject plain;
    // An object that is neither persistent nor a stream gives null. A persistent object of an
    // unregistered class raises instead, as the next test shows.
    EXPECT_EQ(CloneObject(&plain), nullptr);
}

// Must stay out of the repository: registering it in a test would make the expected exception go
// away.
class TUnregistered : public TPersistentEx {
public:
    static vcl::TClass StaticClass() {
        static const vcl::TClassInfo info{"TUnregisteredPersistent", TPersistentEx::StaticClass(),
                                          vcl::TConstructorKind::kVirtual,
                                          &vcl::ConstructVirtual<TUnregistered>, nullptr};
        return &info;
    }
    vcl::TClass ClassType() const override { return StaticClass(); }
};

TEST(CloneObjectTest, UnregisteredClassRaisesClassNotFound) {
    TUnregistered object;
    EXPECT_THROW(CloneObject(&object), vcl::EClassNotFound);
}

// --- iterators and filters ---------------------------------------------------------------

class TRefuseFirst : public TFilterItem {
public:
    explicit TRefuseFirst(vcl::TList& list, std::int32_t refused)
        : m_list(list), m_refused(refused) {}
    // Accepts objects from index m_refused on. With five objects, 2 lets through indexes 2 to 4
    // and 5 lets through none. An object not in the list has index -1 and is refused.
    bool Matches(vcl::TObject* object) override { return m_list.IndexOf(object) >= m_refused; }

private:
    vcl::TList& m_list;
    std::int32_t m_refused;
};

// The list holds addresses of the array in the same struct, so a copy's list would still point at
// the original's objects. The struct must also outlive the iterators it hands out.
struct FiveObjects {
    vcl::TObject objects[5];
    vcl::TList list;
    FiveObjects() {
        for (auto& object : objects) {
            list.Add(&object);
        }
    }
    vcl::IPtr<ISequentialObjectIterator> Iterator() {
        return vcl::IPtr<ISequentialObjectIterator>(new TListIterator(&list, false, 0));
    }
};

TEST(FilteredIteratorTest, SkipsRefusedEntries) {
    FiveObjects five;
    vcl::IPtr<ISequentialObjectIterator> none(
        new TFilteredObjectIterator(five.Iterator(), new TRefuseFirst(five.list, 5)));
    // With every entry refused, the new iterator already stands after the last one, without a call
    // to First.
    EXPECT_TRUE(none->IsAfterLast());

    vcl::IPtr<ISequentialObjectIterator> it(
        new TFilteredObjectIterator(five.Iterator(), new TRefuseFirst(five.list, 2)));
    EXPECT_EQ(it->Current(), &five.objects[2]);
    it->Next();
    // First must stop at the first accepted entry, index 2, and not at index 0 of the inner
    // iterator.
    it->First();
    EXPECT_EQ(it->Current(), &five.objects[2]);
    it->Last();
    EXPECT_EQ(it->Current(), &five.objects[4]);
    // From index 4 the steps go to 3 and 2, and the third passes the refused 1 and 0 and ends
    // before the first.
    it->Prior();
    it->Prior();
    it->Prior();
    EXPECT_TRUE(it->IsBeforeFirst());
}

TEST(FilteredIteratorTest, CountFromTheCurrentPlace) {
    FiveObjects five;
    auto it = five.Iterator();
    it->Next();
    it->Next();
    // Two steps lead to index 2, so entries 2, 3 and 4 are counted, not all five.
    EXPECT_EQ(CountIteratorItems(*it), 3);
    vcl::IPtr<IOneWayObjectIterator> empty(new TNullObjectIterator());
    EXPECT_EQ(CountIteratorItems(*empty), 0);
}

TEST(FilterTest, CompositesAndClassTests) {
    vcl::TObject object;
    TOrFilter anyOf;
    TAndFilter allOf;
    // A composite without children accepts everything. For the "or" filter this is a rule of its
    // own, since an "or" over nothing would otherwise be false.
    EXPECT_TRUE(anyOf.Accepts(&object));
    EXPECT_TRUE(allOf.Accepts(&object));

    TNotFilter notPersistent(new TSubclassOfFilter(vcl::TPersistent::StaticClass()));
    TTestItem item;
    vcl::TStringList strings;
    EXPECT_FALSE(notPersistent.Accepts(&item));
    // TStringList descends from TPersistent too, so the test covers whole branches of the class
    // tree and not just the named class.
    EXPECT_FALSE(notPersistent.Accepts(&strings));
    EXPECT_TRUE(notPersistent.Accepts(&object));

    anyOf.AddChild(new TSubclassOfFilter(vcl::TStrings::StaticClass()));
    EXPECT_TRUE(anyOf.Accepts(&strings));
    // One child is enough to end the accept-everything rule.
    EXPECT_FALSE(anyOf.Accepts(&item));
    TOrFilter copy;
    copy.Assign(&anyOf);
    ASSERT_EQ(copy.ChildCount(), 1);
    // Children are copied as new objects, so each composite has its own.
    EXPECT_NE(copy.Child(0), anyOf.Child(0));
    EXPECT_TRUE(copy.Accepts(&strings));
}

TEST(FilterTest, SubclassFilterStreamsItsClassByName) {
    RegisterRepositoryClass(TTestItem::StaticClass());
    TSubclassOfFilter filter(TTestItem::StaticClass());
    vcl::TMemoryStream stream;
    SaveObjectWithClassName(filter, stream);
    // Loading starts at the current position, which the save has left at the end.
    stream.SetPosition(0);
    std::unique_ptr<vcl::TObject> loaded(
        LoadObjectWithClassName(stream, nullptr, nullptr, nullptr));
    auto* copy = dynamic_cast<TSubclassOfFilter*>(loaded.get());
    ASSERT_NE(copy, nullptr);
    // The class travels as its name and is looked up again on loading, so it must be registered by
    // then.
    EXPECT_EQ(copy->GetFilteredClassName(), "TTestItem");
    EXPECT_THROW(copy->SetFilteredClassName("TNoSuchClassAnywhere"), vcl::EClassNotFound);
}

}  // namespace
}  // namespace Zem
