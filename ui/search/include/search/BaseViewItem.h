// Result items: one TViewItem per index document, showing itself (title, detail lines, icon, tip
// mark-up) and carrying its actions out through its commander; the group headers of a grouped
// result list and the definition that makes them; the topic -> item class registry; the popup
// menu of an item's actions. UI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Zem/MD5.h"
#include "gui/Bitmap.h"
#include "gui/Graphics.h"
#include "gui/PopupMenu.h"
#include "search/ContextualCommanderOperation.h"
#include "search/SearchFrame.h"
#include "search/ViewItemContentExtractor.h"
#include "toolkit/viewbase/GroupedObjectList.h"
#include "vcl/Persistent.h"

namespace platform {
class TextCollation;
}

namespace search {

class TViewItem;
class TViewItemContentExtractor;
class TPreviewFrameClass;
class TDetailsFrameClass;

// Action ids shared by every category.
enum : std::int32_t { kActionOpen = 1, kActionOpenFolder = 2, kActionCopy = 3 };

using TActionArgs = std::vector<std::string>;
// An action's answer (a path, for the actions that save something); empty when none.
using TActionResult = std::string;
// Named values of an item, in order ("Type", "Title", "Url", ...).
using TItemPropertyList = std::vector<std::pair<std::string, std::string>>;

class TViewItemCommander {
public:
    explicit TViewItemCommander(TViewItem& item) : m_item(item) {}
    virtual ~TViewItemCommander() = default;
    TViewItem& Item() const { return m_item; }
    virtual bool CanExecute(std::int32_t actionId, const TActionArgs& args);
    virtual void Execute(std::int32_t actionId, TActionResult& result, const TActionArgs& args);
    // Opens the path with the desktop's default program; false when nothing could be started.
    static bool ShellOpen(const std::string& path);

private:
    TViewItem& m_item;
};

// What a result search frame does for its items: sets group identifier and sort keys for the
// current arrange-by code.
class IViewItemFieldsLoader {
public:
    virtual void LoadItemFields(TViewItem& item) = 0;

protected:
    ~IViewItemFieldsLoader() = default;
};

class TViewItem : public vcl::TPersistent {
public:
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    TViewItem() = default;
    ~TViewItem() override;

    virtual std::unique_ptr<TViewItemCommander> CreateCommander();
    virtual void GetTitle(std::string& text);
    virtual void GetDetails1(std::string& text);
    virtual void GetDetails2(std::string& text);
    virtual const TPreviewFrameClass* GetPreviewFrameClass() { return nullptr; }
    virtual const TDetailsFrameClass* GetDetailsFrameClass() { return nullptr; }
    virtual void Refresh() {}
    // Reads the item's fields (categories: from the index, then the inherited one).
    virtual void LoadFields() { m_loaded = true; }
    // Ctrl+C runs action 3 when it is available; Handled is left as it is.
    virtual void HandleKeyDown(TKeyMessage& msg, bool& handled);
    // The context menu of the item's file, or a one-entry "not found" menu.
    virtual void ShowPopupMenu(gui::TPoint screenPoint);
    // Drags the item's file (copy, move or link); false when there is no file to drag.
    virtual bool StartDrag();
    virtual void GetProperties(TItemPropertyList& list);
    virtual std::unique_ptr<TViewItemContentExtractor> CreateContentExtractor() { return nullptr; }
    // False, and the icon emptied, in the base.
    virtual bool GetIcon(gui::TIcon& icon, std::int32_t width, std::int32_t height);
    virtual void GetTableDefinition(std::string& text);
    virtual void GetActions(TContextualCommanderOperationList& list);
    // A result whose picture's thumbnail has been made (its row then draws it from the
    // thumbnail cache); false for results without thumbnails.
    virtual bool ThumbnailReady() const { return false; }

    void GetURL(std::string& text);
    std::string URL();
    void SetURL(const std::string& url) { m_url = url; }
    std::int32_t DocumentId() const { return m_documentId; }
    void SetDocumentId(std::int32_t id) { m_documentId = id; }
    bool Loaded() const { return m_loaded; }
    // The fields read on first use (the categories' property getters call it).
    void EnsureLoaded() const {
        if (!m_loaded) {
            const_cast<TViewItem*>(this)->LoadFields();
        }
    }

    TSearchFrm* SearchFrame() const { return m_searchFrame; }
    void SetSearchFrame(TSearchFrm* frame) { m_searchFrame = frame; }
    const std::string& GetGroupIdentifier() const { return m_groupIdentifier; }
    void SetGroupIdentifier(const std::string& text);
    const Zem::TMD5Digest& GetGroupHash() const { return m_groupHash; }
    std::int32_t GetSortedFieldInt() const { return sortedFieldInt; }
    std::int32_t GetSortedFieldInt2() const { return sortedFieldInt2; }
    const std::string& GetSortedFieldText() const { return sortedFieldText; }
    // SortedFieldText lower-cased as UTF-16, made again only when the text changed.
    const std::u16string& SortText() const;
    // The key of SortText in the user's collation (platform/Collation.h: the locale's rules,
    // case ignored; under the C locale the text itself), made once: lists sort by it without
    // converting at every comparison. Keys compare as code-unit strings, in the order that
    // CompareSortTexts gives their texts.
    const std::u16string& SortTextKey() const;
    // Appends what SortText makes of the text (for results that have no item yet, which are
    // ordered by CompareSortTexts: a key costs more to make than the comparisons of one pass).
    static void AppendSortTextKey(std::string_view text, std::u16string& out);
    // Two SortTexts in the order of their keys: negative, 0 or positive.
    static int CompareSortTexts(std::u16string_view a, std::u16string_view b);
    // Asks the search frame for the group identifier and sort keys.
    void LoadItemFields();

    TViewItemCommander& GetCommander();
    bool CanExecuteAction(std::int32_t actionId) {
        return CanExecuteActionWith(actionId, TActionArgs());
    }
    bool CanExecuteActionWith(std::int32_t actionId, const TActionArgs& args);
    void ExecuteAction(std::int32_t actionId, TActionResult& result, const TActionArgs& args);
    void RunAction(std::int32_t actionId, TActionResult& result) {
        ExecuteAction(actionId, result, TActionArgs());
    }
    bool CanOpen() { return CanExecuteAction(kActionOpen); }
    void Open();

    static void AddProperty(TItemPropertyList& list, const std::string& name,
                            const std::string& value) {
        list.emplace_back(name, value);
    }

    // Sort keys, written directly by the frames.
    std::int32_t sortedFieldInt = 0;
    std::int32_t sortedFieldInt2 = 0;
    std::string sortedFieldText;

    // Published getters (the row mark-up's property names).
    std::string PublishedTitle() const;
    std::string PublishedDetails1() const;
    std::string PublishedDetails2() const;
    std::string PublishedURL() const;
    std::string PublishedGroupIdentifier() const { return m_groupIdentifier; }
    std::string PublishedSortedFieldText() const { return sortedFieldText; }
    void SetPublishedSortedFieldText(const std::string& text) { sortedFieldText = text; }
    void SetPublishedURL(const std::string& text) { m_url = text; }
    void SetPublishedGroupIdentifier(const std::string& text) { SetGroupIdentifier(text); }
    std::int32_t PublishedSortedFieldInt() const { return sortedFieldInt; }
    void SetPublishedSortedFieldInt(std::int32_t v) { sortedFieldInt = v; }
    std::int32_t PublishedSortedFieldInt2() const { return sortedFieldInt2; }
    void SetPublishedSortedFieldInt2(std::int32_t v) { sortedFieldInt2 = v; }

private:
    std::unique_ptr<TViewItemCommander> m_commander;
    TSearchFrm* m_searchFrame = nullptr;
    std::string m_groupIdentifier;
    Zem::TMD5Digest m_groupHash{};
    std::string m_url;
    std::int32_t m_documentId = -1;
    bool m_loaded = false;
    mutable std::string m_sortKeySource;
    mutable std::u16string m_sortText;
    mutable std::u16string m_sortKey;
    // The collation m_sortKey was made in; none: not made.
    mutable const platform::TextCollation* m_sortKeyCollation = nullptr;
};

// The class registered for an index topic.
using TViewItemFactory = std::unique_ptr<TViewItem> (*)();
void RegisterViewItemClass(TViewItemFactory factory, std::int32_t topic);
bool IsViewItemClassRegistered(TViewItemFactory factory, std::int32_t topic);
// A new item of the class registered first for the topic; a plain TViewItem when none is.
std::unique_ptr<TViewItem> CreateViewItemForTopic(std::int32_t topic);
// For tests: forgets every registration.
void ClearViewItemRegistrationsForTesting();

class TViewGroupItem : public toolkit::TGroupItem {
public:
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    // Expands the group and takes the item's hash, identifier and sort keys.
    void InitFromItem(vcl::TObject* item) override;
    const std::string& GetGroupIdentifier() const { return m_groupIdentifier; }
    void SetGroupIdentifier(const std::string& text);
    const Zem::TMD5Digest& GetGroupHash() const { return m_groupHash; }
    // A folder group's identifier with its folder shortened; other identifiers as they are.
    std::string ShortGroupIdentifier() const;

    std::string groupSortField;
    std::int32_t groupSortFieldInt = 0;
    std::int32_t groupSortFieldInt2 = 0;

    // Published accessors.
    std::string PublishedGroupIdentifier() const { return m_groupIdentifier; }
    void SetPublishedGroupIdentifier(const std::string& text) { SetGroupIdentifier(text); }
    std::string PublishedGroupSortField() const { return groupSortField; }
    void SetPublishedGroupSortField(const std::string& text) { groupSortField = text; }
    std::int32_t PublishedGroupSortFieldInt() const { return groupSortFieldInt; }
    void SetPublishedGroupSortFieldInt(std::int32_t v) { groupSortFieldInt = v; }
    std::int32_t PublishedGroupSortFieldInt2() const { return groupSortFieldInt2; }
    void SetPublishedGroupSortFieldInt2(std::int32_t v) { groupSortFieldInt2 = v; }
    bool PublishedExpanded() const { return GetExpanded(); }
    void SetPublishedExpanded(bool v) { SetExpanded(v); }
    std::int32_t Level() const;
    std::int32_t SubGroupCount() const {
        return static_cast<std::int32_t>(GetChildIterator().size());
    }

private:
    friend class TViewGroupDefinition;
    std::string m_groupIdentifier;
    Zem::TMD5Digest m_groupHash{};
};

// Groups items by their group identifier compared ignoring case (by its hash); the header
// shows the identifier and sort keys of the first item that made it. Headers order by the
// larger GroupSortFieldInt, then the identifier ignoring case, then the larger
// GroupSortFieldInt2, then GroupSortField ignoring case.
class TViewGroupDefinition : public toolkit::TGroupDefinition {
public:
    std::unique_ptr<toolkit::TGroupItem> CreateGroupItem(vcl::TObject* item,
                                                         toolkit::TGroupItem* parent) override;
    int CompareGroups(const toolkit::TGroupItem& a, const toolkit::TGroupItem& b) override;
    // Forgets the groups made so far (the list was cleared).
    void Reset() { m_firstOfGroup.clear(); }

private:
    struct TGroupKeys {
        std::string identifier;
        std::string sortField;
        std::int32_t sortInt = 0;
        std::int32_t sortInt2 = 0;
    };
    std::map<Zem::TMD5Digest, TGroupKeys> m_firstOfGroup;
};

// Shortens a folder path that lies in one of the user's folders (pictures, music, videos,
// documents, desktop): the path from that folder's own name on; other paths unchanged.
std::string ShortenFolderPath(const std::string& path);

// Case-insensitive comparison and lower-casing of UTF-8 text (Latin letters, as the run-time
// layer's wide comparison does).
std::int32_t CompareTextUtf8(const std::string& a, const std::string& b);
std::string LowerCaseUtf8(const std::string& text);
// Comparison of UTF-8 texts by the user's collation, case ignored (as SortTextKey orders).
int CompareCollatedUtf8(const std::string& a, const std::string& b);

// A menu of an item's actions: each entry is enabled exactly when the item can run its action.
class TViewItemCommanderPopupMenu {
public:
    explicit TViewItemCommanderPopupMenu(TViewItem& item) : m_item(item) {}
    void AddAction(std::int32_t actionId, const std::string& caption);
    void AddSeparator();
    // Shows the menu at the screen point and runs the chosen action; the chosen id, 0 for none.
    std::int32_t Popup(gui::TPoint screenPoint);

private:
    TViewItem& m_item;
    std::vector<gui::TPopupEntry> m_entries;
};

}  // namespace search
