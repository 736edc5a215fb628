// The categories of the main window, registered once at start-up in order: each entry knows its
// frame class, makes the frame on first use and answers for the category's toolbar button
// (caption, icon name, group, whether the user may hide it, whether it is shown). UI thread
// only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "search/SearchFrame.h"

namespace search {

class TRegisteredSearchFrame {
public:
    TRegisteredSearchFrame(const TSearchFrameClass& frameClass, std::int32_t group);
    TRegisteredSearchFrame(const TRegisteredSearchFrame&) = delete;
    TRegisteredSearchFrame& operator=(const TRegisteredSearchFrame&) = delete;
    // Finalises and frees the frame when it was made.
    ~TRegisteredSearchFrame();

    const TSearchFrameClass& FrameClass() const { return m_frameClass; }
    // The frame, made and initialised on the first call; null when the class makes none.
    TSearchFrm* GetFrame();
    bool FrameCreated() const { return m_frame != nullptr; }
    // The class's tab caption, or the stored one when the class gives none.
    std::string GetCaption() const;
    void SetCaption(const std::string& caption) { m_caption = caption; }
    // A custom web category's visibility is kept per category name, others by their class.
    bool GetVisible() const;
    void SetVisible(bool visible);

    std::int32_t Group;
    std::string IconName;
    std::string CategoryName;
    bool Standard = true;

private:
    const TSearchFrameClass& m_frameClass;
    std::unique_ptr<TSearchFrm> m_frame;
    std::string m_caption;
};

class TRegisteredSearchFrameList {
public:
    std::int32_t Count() const { return static_cast<std::int32_t>(m_entries.size()); }
    TRegisteredSearchFrame& GetItem(std::int32_t index) {
        return *m_entries.at(static_cast<std::size_t>(index));
    }
    // The first entry whose frame class name equals the text, ignoring case.
    bool FindByClassName(const std::string& name, std::int32_t& index) const;
    // The first entry whose class's category name equals the text, ignoring case.
    bool FindByCategoryId(const std::string& category, std::int32_t& index) const;
    void Add(std::unique_ptr<TRegisteredSearchFrame> entry) {
        m_entries.push_back(std::move(entry));
    }
    // Frees the entries (and their frames), the last first.
    void Clear();

private:
    std::vector<std::unique_ptr<TRegisteredSearchFrame>> m_entries;
};

TRegisteredSearchFrameList& GetRegisteredSearchFrames();
void ClearRegisteredSearchFrames();

// Registers a category: caption and category name from the class when empty; standard from
// the class when standardNumber is negative, else standardNumber > 0.
TRegisteredSearchFrame& RegisterSearchFrame(const TSearchFrameClass& frameClass, std::int32_t group,
                                            const std::string& caption = std::string(),
                                            std::int32_t standardNumber = -1,
                                            const std::string& categoryName = std::string(),
                                            const std::string& iconName = std::string());

}  // namespace search
