// The graphical renderer: lays out and draws one small rich text in a rectangle. The text's
// positions (code points, 1-based) carry canvas states; it is cut into paragraphs and objects,
// wrapped into lines by a word-wrap state machine or laid out on one line with an ellipsis at
// its beginning or in its middle, aligned per paragraph and as a whole, hit tested and measured.
// Built lazily in stages. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gui/Bitmap.h"
#include "toolkit/render/GraphicalObject.h"
#include "toolkit/viewbase/CanvasState.h"
#include "toolkit/viewbase/RangeList.h"
#include "toolkit/viewbase/ZemTable.h"

namespace toolkit {

class TGraphicalRenderer;

enum class TBreakMode : std::uint8_t { bmWords = 0, bmCharacters = 2 };
enum class TParagraphAlign : std::uint8_t { paLeft = 0, paCenter = 1, paRight = 2, paJustify = 3 };

class TParagraphInformation : public TRangeObject {
public:
    explicit TParagraphInformation(TGraphicalRenderer* renderer = nullptr) : m_renderer(renderer) {}
    std::unique_ptr<TRangeObject> NewInstance() const override {
        return std::make_unique<TParagraphInformation>(m_renderer);
    }
    void Assign(const TRangeObject& source) override;
    TParagraphAlign Align() const { return m_align; }
    void SetAlign(TParagraphAlign align);
    std::int32_t ParagraphLeft() const;
    std::int32_t ParagraphRight() const;

private:
    TParagraphAlign m_align = TParagraphAlign::paLeft;
    TGraphicalRenderer* m_renderer;
};

class TLineInformation : public TRangeObject {
public:
    std::unique_ptr<TRangeObject> NewInstance() const override {
        return std::make_unique<TLineInformation>();
    }
    void Assign(const TRangeObject& source) override;
    std::int32_t top = 0;
    std::int64_t right = 0;
    std::int32_t height = 0;
    float spaceScale = 1.0f;
};

class TGraphicalRenderer {
public:
    explicit TGraphicalRenderer(const std::string& utf8Text = std::string());
    TGraphicalRenderer(const TGraphicalRenderer&) = delete;
    TGraphicalRenderer& operator=(const TGraphicalRenderer&) = delete;
    ~TGraphicalRenderer();

    // UTF-8 at the interface; positions count code points.
    void SetText(const std::string& utf8Text);
    void SetChars(std::u32string text);
    std::string Text() const;
    const std::u32string& Chars() const { return m_text; }
    void SetDefaultState(const TCanvasState& state);
    const TCanvasState& DefaultState() const { return m_defaultState; }
    void ApplyCanvasState(std::int32_t start, std::int32_t length, TCanvasStateFlags flags,
                          const TCanvasState& state);
    void ApplyCanvasStateToAll(const TCanvasState& state, TCanvasStateFlags flags);
    TGraphicalObject* InsertObject(std::int32_t position, const TGraphicalObjectClass& objectClass);
    template <typename T>
    T* InsertObject(std::int32_t position) {
        return static_cast<T*>(InsertObject(position, GraphicalObjectClass<T>()));
    }
    std::int32_t TextPosToPosition(std::int32_t textPos);
    TGraphicalObjectList& GetGraphicalObjects();
    TCanvasStates& GetStates();
    void SetMaxLines(std::int32_t count);
    std::int32_t MaxLines() const { return m_maxLines; }
    void SetBounds(const gui::TRect& rect);
    const gui::TRect& Bounds() const { return m_bounds; }
    std::int32_t GetParagraphCount();
    TParagraphInformation* GetParagraph(std::int32_t index);
    std::int32_t GetLineCount();
    TLineInformation* GetLine(std::int32_t index);
    const std::vector<TGraphicalObject*>& GetDrawList();
    void Draw(gui::TCanvas& canvas);
    TGraphicalObject* HitTest(std::int32_t x, std::int32_t y, std::int32_t& position);
    void GetContentRect(gui::TRect& rect);
    // The measuring canvas (one for all renderers of the UI thread); who asks for it may select
    // anything into it.
    gui::TCanvas& GetMeasureCanvas();
    const TTextGraphicalObject& Ellipsis() const { return *m_ellipsis; }

    TBreakMode breakMode = TBreakMode::bmWords;
    std::uint8_t valign = 0;  // 0 top, 1 middle, 2 bottom
    TEllipsisPos ellipsisPos = TEllipsisPos::epEnd;

    std::int32_t Stage() const { return m_stage; }
    void EnsureStage(std::int32_t stage);
    void SetStage(std::int32_t stage);
    void Invalidate(std::int32_t stage);

private:
    friend class TParagraphInformation;
    friend class TWrappedLayout;
    friend class TSingleLineLayouts;
    friend class TMiddleEllipsisFirstHalfObjectList;
    friend class TMiddleEllipsisSecondHalfObjectList;

    void BuildStates();
    void BuildObjects();
    void BuildLayout();
    void MergeObjects();
    void ComputeJustification();
    void ApplyVerticalAlignment();
    // The state that covers a position (the last state for positions past the end).
    TCanvasState* StateAt(std::int32_t position) const;
    TCanvasState* SelectStateFor(const TGraphicalObject& object);
    std::int32_t ParagraphIndexOfObject(std::int32_t objectIndex) const;
    // Splits object index after count positions and grows its paragraph by one.
    TGraphicalObject* SplitObjectInParagraph(std::int32_t index, std::int32_t count);
    std::int64_t LineStartX(const TLineInformation& line,
                            const TParagraphInformation& paragraph) const;
    TParagraphInformation* ParagraphForDrawIndex(std::int32_t index) const;

    gui::TCanvas* m_measureCanvas;
    std::u32string m_text;
    gui::TRect m_bounds;
    std::int32_t m_maxLines = 0;
    gui::TFont m_ellipsisFont;
    std::unique_ptr<TCanvasStates> m_states;
    TRangeList m_lines;
    TRangeList m_paragraphs;
    TGraphicalObjectList m_objects;
    std::int32_t m_stage = 0;
    std::vector<TGraphicalObject*> m_drawList;
    TCanvasState m_defaultState;
    std::u32string m_ellipsisText = U"...";
    std::unique_ptr<TTextGraphicalObject> m_ellipsis;
    const TCanvasState* m_selected = nullptr;
    bool m_ellipsisDue = false;
};

}  // namespace toolkit
