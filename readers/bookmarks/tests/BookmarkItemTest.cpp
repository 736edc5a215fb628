#include "readers/BookmarkItem.h"

#include <gtest/gtest.h>

#include "Zem/ClassRepository.h"
#include "vcl/Exception.h"

namespace Readers {
namespace {

std::unique_ptr<TBookmarkItem> Folder(const std::string& caption,
                                      std::initializer_list<std::string> lines) {
    auto folder = std::make_unique<TBookmarkItem>();
    folder->SetCaption(caption);
    for (const std::string& line : lines) {
        folder->Add(line);
    }
    return folder;
}

// root [Root]: a=1; sub [One]: b=2 with sub [Two]: c=3 d=; sub [Empty]
std::unique_ptr<TBookmarkItem> SampleTree() {
    auto root = Folder("Root", {"a=http://1/"});
    TBookmarkItem* one = root->AddSubFolder(Folder("One", {"b=http://2/?x=y"}));
    one->AddSubFolder(Folder("Two", {"c=http://3/", "no value"}));
    root->AddSubFolder(Folder("", {}));
    return root;
}

void ExpectSameTree(const TBookmarkItem& a, const TBookmarkItem& b) {
    EXPECT_EQ(a.GetCaption(), b.GetCaption());
    EXPECT_EQ(a.GetTextStr(), b.GetTextStr());
    ASSERT_EQ(a.GetSubFolderCount(), b.GetSubFolderCount()) << a.GetCaption();
    for (std::int32_t i = 0; i < a.GetSubFolderCount(); ++i) {
        ExpectSameTree(*a.GetSubFolder(i), *b.GetSubFolder(i));
    }
}

std::unique_ptr<TBookmarkItem> RoundTrip(TBookmarkItem& item) {
    RegisterBookmarkClasses();
    vcl::TMemoryStream stream;
    Zem::SaveObjectWithClassName(item, stream);
    stream.SetPosition(0);
    std::unique_ptr<vcl::TObject> loaded(
        Zem::LoadObjectWithClassName(stream, nullptr, nullptr, nullptr));
    auto* folder = dynamic_cast<TBookmarkItem*>(loaded.get());
    EXPECT_NE(folder, nullptr);
    loaded.release();
    return std::unique_ptr<TBookmarkItem>(folder);
}

TEST(BookmarkItemTest, StreamsCaptionLinesAndSubFoldersByClassName) {
    auto tree = SampleTree();
    auto copy = RoundTrip(*tree);
    ASSERT_NE(copy, nullptr);
    ExpectSameTree(*tree, *copy);
    EXPECT_EQ(copy->GetSubFolder(0)->GetSubFolder(0)->GetParent(), copy->GetSubFolder(0));
    EXPECT_EQ(copy->GetSubFolder(0)->GetLinkURL(0), "http://2/?x=y");
}

TEST(BookmarkItemTest, AssignCopiesDeeplyWithoutParents) {
    auto tree = SampleTree();
    TBookmarkItem copy;
    copy.Add("stale=line");
    copy.Assign(tree.get());
    ExpectSameTree(*tree, copy);
    tree->GetSubFolder(0)->SetCaption("changed");
    EXPECT_EQ(copy.GetSubFolder(0)->GetCaption(), "One");
    EXPECT_EQ(copy.GetSubFolder(0)->GetParent(), nullptr);

    vcl::TStringList plain;
    plain.Add("x=y");
    TBookmarkItem fromList;
    fromList.Assign(&plain);
    EXPECT_EQ(fromList.GetTextStr(), "x=y\r\n");
}

TEST(BookmarkItemTest, LinksAndExtraction) {
    auto tree = SampleTree();
    TBookmarkItem& two = *tree->GetSubFolder(0)->GetSubFolder(0);
    EXPECT_EQ(two.GetLinkName(0), "c");
    EXPECT_EQ(two.GetLinkURL(1), "");
    two.SetLinkURL("C", "http://new/");
    EXPECT_EQ(two.Get(0), "C=http://new/");
    two.SetLinkURL("c", "");
    EXPECT_EQ(two.GetCount(), 1);

    std::unique_ptr<TBookmarkItem> one = tree->ExtractSubFolder(0);
    EXPECT_EQ(one->GetCaption(), "One");
    EXPECT_EQ(one->GetParent(), nullptr);
    EXPECT_EQ(tree->GetSubFolderCount(), 1);
    EXPECT_THROW(tree->ExtractSubFolder(1), vcl::Exception);
}

TEST(BookmarkItemTest, DamagedStreamsRaiseReadErrors) {
    auto tree = SampleTree();
    RegisterBookmarkClasses();
    vcl::TMemoryStream stream;
    Zem::SaveObjectWithClassName(*tree, stream);
    const std::string bytes(static_cast<const char*>(stream.Memory()),
                            static_cast<std::size_t>(stream.GetSize()));
    // Every truncation fails with an error and leaks nothing.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        vcl::TMemoryStream cut;
        cut.WriteBuffer(bytes.data(), static_cast<std::int32_t>(size));
        cut.SetPosition(0);
        EXPECT_THROW(delete Zem::LoadObjectWithClassName(cut, nullptr, nullptr, nullptr),
                     vcl::Exception)
            << size;
    }
}

// A queue entry nesting folders past the limit would recurse once per level while reading.
TEST(BookmarkItemTest, NestingPastTheLimitIsRefused) {
    for (const std::int32_t depth : {kMaxBookmarkFolderDepth - 1, kMaxBookmarkFolderDepth + 1}) {
        auto root = std::make_unique<TBookmarkItem>();
        TBookmarkItem* at = root.get();
        for (std::int32_t i = 0; i < depth; ++i) {
            at = at->AddSubFolder(Folder("level", {}));
        }
        if (depth < kMaxBookmarkFolderDepth) {
            auto copy = RoundTrip(*root);
            ExpectSameTree(*root, *copy);
        } else {
            EXPECT_THROW(RoundTrip(*root), vcl::EReadError);
        }
    }
}

}  // namespace
}  // namespace Readers
