// One folder of a browser's favorites as read from a bookmarks file: its caption, its links as
// "name=URL" lines in document order, and its sub-folders; it streams itself with them.
// Not thread-safe: a folder tree belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Filer.h"
#include "vcl/Strings.h"

namespace Readers {

// Folders nested deeper than this are not kept apart (the parser files their links under the
// deepest kept folder) and a stream nesting deeper is refused as damaged.
constexpr std::int32_t kMaxBookmarkFolderDepth = 128;

class TBookmarkItem : public vcl::TStringList {
public:
    TBookmarkItem() = default;
    ~TBookmarkItem() override;
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    std::string GetCaption() const { return m_caption; }
    void SetCaption(const std::string& caption) { m_caption = caption; }
    // The enclosing folder; null for a root and for copies.
    TBookmarkItem* GetParent() const { return m_parent; }

    // From another folder: the lines, the caption and deep copies of the sub-folders (whose
    // parent is null); from anything else, the string list's own assignment.
    void Assign(vcl::TPersistent* source) override;

    std::string GetLinkName(std::int32_t index) const;
    // The text after the first "=", empty when the line has none.
    std::string GetLinkURL(std::int32_t index) const;
    // The name/value assignment: replaces the line of that name (compared without case), adds
    // one, or removes it when url is empty.
    void SetLinkURL(const std::string& name, const std::string& url);

    std::int32_t GetSubFolderCount() const {
        return static_cast<std::int32_t>(m_subFolders.size());
    }
    TBookmarkItem* GetSubFolder(std::int32_t index) const;
    // Appends a folder whose parent becomes this one; returns it.
    TBookmarkItem* AddSubFolder(std::unique_ptr<TBookmarkItem> folder);
    // Removes the folder at index from the list and hands it to the caller.
    std::unique_ptr<TBookmarkItem> ExtractSubFolder(std::int32_t index);
    void ClearSubFolders() { m_subFolders.clear(); }

    // "Strings" (the lines) and "SubGroups" (an integer, then each sub-folder's properties in
    // a list).
    void DefineProperties(vcl::TFiler& filer) override;

private:
    void ReadLines(vcl::TReader& reader);
    void WriteLines(vcl::TWriter& writer);
    void ReadSubGroups(vcl::TStream& stream);
    void WriteSubGroups(vcl::TStream& stream);

    std::string m_caption;
    TBookmarkItem* m_parent = nullptr;
    std::vector<std::unique_ptr<TBookmarkItem>> m_subFolders;
};

// Registers TBookmarkItem by name for the queue file's streaming; once at start-up.
void RegisterBookmarkClasses();

}  // namespace Readers
