/*
 * Checks the value list and the definition list of custom fields, then how a text value splits
 * into stored text and indexed words. Both lists keep their entries in order of field ID, whatever
 * the order of adding, and raise Zem::EZemListDuplicateError for an ID they already hold.
 */
#include "index/CustomFields.h"

#include <gtest/gtest.h>

#include "Zem/ZemList.h"

namespace IndexEngine {
namespace {

TEST(CustomFieldsTest, ValuesListIsSortedAndRefusesDuplicates) {
    TDesktopIndexCustomFieldsList list;
    list.AddValue(4001, kIntegerKind, std::int32_t{12});
    list.AddValue(6003, kTextKind, std::u16string(u"subject"));
    list.AddValue(0, kTextKind, std::u16string(u"folder"), true);
    EXPECT_EQ(list.GetItem(0).fieldID, 0);
    EXPECT_EQ(list.GetItem(2).fieldID, 6003);
    // The ID alone is the key: 4001 is refused although 13 differs from the 12 already held.
    EXPECT_THROW(list.AddValue(4001, kIntegerKind, std::int32_t{13}), Zem::EZemListDuplicateError);
    EXPECT_EQ(list.IndexOfID(6003), 2);
    EXPECT_EQ(list.IndexOfID(7), -1);

    TDesktopIndexCustomFieldInfo info;
    // Looking up an absent ID adds an empty entry for it, so this read changes the list: three
    // accepted values plus ID 7 give the count of 4 below.
    list.GetByID(7, info);
    EXPECT_EQ(info.fieldID, 7);
    EXPECT_EQ(info.kind, kNoKind);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(info.value));
    EXPECT_EQ(list.Count(), 4);
}

TEST(CustomFieldsTest, DefinitionNamesIgnoreAsciiCase) {
    TDesktopIndexCustomFieldsDefinitionsList defs;
    EXPECT_EQ(defs.GetFlags(), 1u);
    defs.AddDefinition(4000, "FileDate", kDateKind, 1, true, true, false);
    defs.AddDefinition(2, "DocLocation", kTextKind, 0x10001, true, true, false);
    EXPECT_EQ(defs.IDOfName("filedate"), 4000);
    EXPECT_EQ(defs.IDOfName("FILEDATE"), 4000);
    // Only whole names match; a leading part does not.
    EXPECT_EQ(defs.IDOfName("File"), -1);
    // ID 2 was added later but sorts before 4000, which moves to position 1.
    EXPECT_EQ(defs.IndexOf(4000), 1);
    EXPECT_THROW(defs.AddDefinition(2, "Other", kTextKind, 1, true, true, false),
                 Zem::EZemListDuplicateError);
}

TEST(CustomFieldsTest, StoredTextAndIndexedWordsOfTextValues) {
    vcl::IPtr<IDesktopIndexStringsAdapter> words(
        new TDesktopIndexWideStringListAdapter({u"a", u"b"}));
    vcl::IPtr<vcl::IInterface> field(new TDesktopIndexStringCustomField(u"a b", words));
    std::u16string text;
    EXPECT_TRUE(GetStoredText(TFieldValue(field), text));
    EXPECT_EQ(text, u"a b");
    EXPECT_EQ(GetIndexedStrings(TFieldValue(field))->GetCount(), 2);

    // A bare adapter is indexed but not stored; a plain string is stored but not indexed.
    vcl::IPtr<vcl::IInterface> bare(words.Get());
    EXPECT_FALSE(GetStoredText(TFieldValue(bare), text));
    EXPECT_TRUE(GetIndexedStrings(TFieldValue(bare)));
    EXPECT_FALSE(GetIndexedStrings(TFieldValue(std::u16string(u"plain"))));
}

}  // namespace
}  // namespace IndexEngine
