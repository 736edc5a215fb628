/*
 * Keeps the process-wide list of search frame registrations. RegisterSearchFrame builds an entry,
 * asking the frame class for what the caller left open, and adds it to the list. The frame itself
 * is created at the first GetFrame and finalized when its entry is destroyed.
 */
#include "search/RegisteredSearchFrames.h"

#include "search/BaseViewItem.h"
#include "search/WebSearchFrames.h"

namespace search {

TRegisteredSearchFrame::TRegisteredSearchFrame(const TSearchFrameClass& frameClass,
                                               std::int32_t group)
    : Group(group), m_frameClass(frameClass) {}

TRegisteredSearchFrame::~TRegisteredSearchFrame() {
    if (m_frame) {
        // An entry whose frame was never asked for has nothing to finalize.
        m_frame->FinalizeFrame();
        m_frame.reset();
    }
}

TSearchFrm* TRegisteredSearchFrame::GetFrame() {
    // If Create yields null, nothing is remembered, and the next call tries again.
    if (!m_frame) {
        m_frame = m_frameClass.Create(nullptr);
        if (m_frame) {
            m_frame->InitializeFrame();
        }
    }
    return m_frame.get();
}

bool TRegisteredSearchFrame::GetVisible() const {
    // Custom categories share one class object, recognised by its address, so their visibility is
    // kept per CategoryName and not per class.
    if (&m_frameClass == &CustomCategoryWebFrameClass()) {
        return GetCustomWebCategoryVisible(CategoryName);
    }
    return m_frameClass.GetTabVisible();
}

void TRegisteredSearchFrame::SetVisible(bool visible) {
    if (&m_frameClass == &CustomCategoryWebFrameClass()) {
        SetCustomWebCategoryVisible(CategoryName, visible);
    } else {
        m_frameClass.SetTabVisible(visible);
    }
}

std::string TRegisteredSearchFrame::GetCaption() const {
    std::string caption;
    m_frameClass.GetTabCaption(caption);
    // The class's current caption wins; the one stored at registration is the fallback.
    return caption.empty() ? m_caption : caption;
}

bool TRegisteredSearchFrameList::FindByClassName(const std::string& name,
                                                 std::int32_t& index) const {
    // The first match wins, and index is left untouched when there is none.
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (CompareTextUtf8(m_entries[i]->FrameClass().ClassName(), name) == 0) {
            index = static_cast<std::int32_t>(i);
            return true;
        }
    }
    return false;
}

bool TRegisteredSearchFrameList::FindByCategoryId(const std::string& category,
                                                  std::int32_t& index) const {
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        std::string name;
        m_entries[i]->FrameClass().GetCategoryName(name);
        // Classes without a category name are skipped, so looking for an empty category finds
        // nothing.
        if (!name.empty() && CompareTextUtf8(name, category) == 0) {
            index = static_cast<std::int32_t>(i);
            return true;
        }
    }
    return false;
}

void TRegisteredSearchFrameList::Clear() {
    // Destroys the entries one by one from the back, which finalizes their frames in a fixed
    // order; vector::clear would leave that order open.
    while (!m_entries.empty()) {
        m_entries.pop_back();
    }
}

TRegisteredSearchFrameList& GetRegisteredSearchFrames() {
    static TRegisteredSearchFrameList list;
    return list;
}

void ClearRegisteredSearchFrames() {
    GetRegisteredSearchFrames().Clear();
}

TRegisteredSearchFrame& RegisterSearchFrame(const TSearchFrameClass& frameClass, std::int32_t group,
                                            const std::string& caption, std::int32_t standardNumber,
                                            const std::string& categoryName,
                                            const std::string& iconName) {
    auto entry = std::make_unique<TRegisteredSearchFrame>(frameClass, group);
    std::string text = caption;
    if (text.empty()) {
        frameClass.GetTabCaption(text);
    }
    entry->SetCaption(text);
    entry->CategoryName = categoryName;
    if (entry->CategoryName.empty()) {
        frameClass.GetCategoryName(entry->CategoryName);
    }
    // A negative number leaves the answer to the class, 0 means not standard and a positive one
    // means standard: -1 asks IsStandardFrame, 0 gives false, 2 gives true.
    entry->Standard = standardNumber < 0 ? frameClass.IsStandardFrame() : standardNumber > 0;
    entry->IconName = iconName;
    // Taken before the move empties the pointer. The entry itself does not move, so the reference
    // holds for as long as the list keeps it.
    TRegisteredSearchFrame& added = *entry;
    GetRegisteredSearchFrames().Add(std::move(entry));
    return added;
}

}  // namespace search
