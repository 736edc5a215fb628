// The renderer's layouts: the wrapped layout (the word-wrap state machine with the end ellipsis)
// and the single-line layouts with the ellipsis at the beginning or in the middle. Internal to
// the renderer. UI thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/render/GraphicalRenderer.h"

namespace toolkit {

// Breaks a renderer's text into lines, either wrapped or as one line shortened by an ellipsis.
// Each layout works on a renderer it holds by reference. The wrapped layout carries its current
// line, paragraph and x position from one private step to the next, while the middle ellipsis sees
// the text as two halves that answer the same two virtual calls.
class TWrappedLayout {
public:
    explicit TWrappedLayout(TGraphicalRenderer& renderer) : m_r(renderer) {}
    void Run();

private:
    TGraphicalObject* Obj(std::int32_t i) const { return m_r.m_objects.GetObject(i); }
    TLineInformation* Line() const { return m_line; }
    // One past the line's last position: start 5 and length 3 give 8. It reads m_line unchecked,
    // so a line must be current; the pointer is null at construction.
    std::int32_t LineEnd() const { return m_line->Start() + m_line->Length(); }
    void Select(const TGraphicalObject& object);
    // Each returns false when the layout stopped.
    bool Take(std::int32_t count);
    bool NewLine(std::int32_t at);
    bool FitsVertically(const TLineInformation& line) const;
    bool SplitToFit(std::int32_t index, std::int64_t limit);
    void EndEllipsis();
    std::int64_t WidthOf(std::int32_t from, std::int32_t to) const;

    TGraphicalRenderer& m_r;
    TLineInformation* m_line = nullptr;
    TParagraphInformation* m_paragraph = nullptr;
    // 64-bit like WidthOf's result and SplitToFit's limit, so the three combine without narrowing.
    std::int64_t m_x = 0;
    bool m_makingEllipsis = false;
};

class TSingleLineLayouts {
public:
    explicit TSingleLineLayouts(TGraphicalRenderer& renderer) : m_r(renderer) {}
    void BeginEllipsis();
    void MiddleEllipsis();

private:
    TLineInformation& StartLine();
    void FinishLine(TLineInformation& line);
    TGraphicalRenderer& m_r;
};

// One character of a half of the text in the middle-ellipsis layout.
struct TMiddleEllipsisGraphObjectInfos {
    TGraphicalObject* graphicalObject = nullptr;
    std::int32_t objectIndex = 0;
    std::int32_t objectOffset = 0;
    std::int32_t charIndex = 0;
    std::int32_t charRight = -1;
};

class TMiddleEllipsisHalfObjectList {
public:
    virtual ~TMiddleEllipsisHalfObjectList() = default;
    void AddObject(TGraphicalObject* object);
    // Only stores the number; entries already in the list are not renumbered.
    void SetBaseIndex(std::int32_t index) { baseIndex = index; }
    virtual std::int32_t GetWidthUpTo(TGraphicalRenderer& renderer, std::int32_t i) = 0;
    virtual std::int32_t SelectChars(TGraphicalRenderer& renderer, std::int32_t i,
                                     std::vector<TGraphicalObject*>& out) = 0;

    // The counts and width below are separate fields, so code changing this vector directly must
    // keep them in step.
    std::vector<TMiddleEllipsisGraphObjectInfos> entries;
    std::int32_t objectCount = 0;
    std::int32_t charCount = 0;
    std::int32_t baseIndex = 0;
    std::int32_t totalWidth = 0;
};

class TMiddleEllipsisFirstHalfObjectList : public TMiddleEllipsisHalfObjectList {
public:
    std::int32_t GetWidthUpTo(TGraphicalRenderer& renderer, std::int32_t i) override;
    std::int32_t SelectChars(TGraphicalRenderer& renderer, std::int32_t i,
                             std::vector<TGraphicalObject*>& out) override;
};

// Derives from the first half but overrides both virtual calls, so a change to the first half's
// versions takes effect here only where they are called explicitly.
class TMiddleEllipsisSecondHalfObjectList : public TMiddleEllipsisFirstHalfObjectList {
public:
    std::int32_t GetWidthUpTo(TGraphicalRenderer& renderer, std::int32_t i) override;
    std::int32_t SelectChars(TGraphicalRenderer& renderer, std::int32_t i,
                             std::vector<TGraphicalObject*>& out) override;
};

}  // namespace toolkit
