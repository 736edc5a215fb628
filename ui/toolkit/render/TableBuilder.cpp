#include "toolkit/render/TableBuilder.h"

#include <algorithm>
#include <optional>

#include "toolkit/viewbase/Drawing.h"

namespace toolkit {

namespace {

std::string Trim(const std::string& text) {
    std::size_t from = 0;
    std::size_t to = text.size();
    while (from < to && static_cast<unsigned char>(text[from]) <= 32) {
        ++from;
    }
    while (to > from && static_cast<unsigned char>(text[to - 1]) <= 32) {
        --to;
    }
    return text.substr(from, to - from);
}

}  // namespace

const vcl::TEnumInfo& FontStylesInfo() {
    static const vcl::TEnumInfo info{{"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}};
    return info;
}

bool StringToColorValue(const std::string& text, gui::TColor& color) {
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
        const std::string inner = text.substr(1, text.size() - 2);
        std::int64_t r = 0;
        std::int64_t g = 0;
        std::int64_t b = 0;
        std::int64_t count = 0;
        std::size_t start = 0;
        while (start <= inner.size()) {
            std::size_t comma = inner.find(',', start);
            if (comma == std::string::npos) {
                comma = inner.size();
            }
            const std::optional<gui::TColor> entry =
                gui::StringToColor(Trim(inner.substr(start, comma - start)));
            if (!entry) {
                return false;
            }
            const gui::TColor rgb = ColorToRGB(*entry);
            r += gui::GetRValue(rgb);
            g += gui::GetGValue(rgb);
            b += gui::GetBValue(rgb);
            ++count;
            start = comma + 1;
        }
        if (count == 0) {
            return false;
        }
        color = gui::RGB(static_cast<int>(r / count), static_cast<int>(g / count),
                         static_cast<int>(b / count));
        return true;
    }
    const std::optional<gui::TColor> single = gui::StringToColor(text);
    if (!single) {
        return false;
    }
    color = *single;
    return true;
}

void StringToSetValue(const std::string& text, const vcl::TEnumInfo& setType,
                      std::uint32_t& value) {
    if (text.size() <= 1) {
        return;
    }
    const std::string inner = text.substr(1, text.size() - 2);
    std::size_t start = 0;
    while (start <= inner.size()) {
        std::size_t comma = inner.find(',', start);
        if (comma == std::string::npos) {
            comma = inner.size();
        }
        const std::string piece = inner.substr(start, comma - start);
        if (piece.empty()) {
            break;
        }
        const std::int32_t ordinal = setType.OrdinalOf(piece);
        if (ordinal >= 0 && ordinal <= 31) {
            value |= 1u << ordinal;
        }
        start = comma + 1;
    }
}

TStyleObject::TStyleObject() : state(std::make_unique<TCanvasState>()) {}

void TStyleObject::Assign(const TStyleObject& source) {
    attributes = source.attributes;
    flags = source.flags;
    state->Assign(*source.state);
}

void TStyleObject::Reset() {
    attributes.clear();
    state = std::make_unique<TCanvasState>();
    flags = 0;
}

void TStyleObject::ApplyAttributes(const std::string& prefix) {
    std::string value;
    auto present = [&](const char* name) {
        return FindAttribute(attributes, prefix + name, value) && !value.empty();
    };
    if (present("face")) {
        state->font.name = value;
        flags |= csfFontName;
    }
    if (present("style")) {
        std::uint32_t styles = 0;
        StringToSetValue(value, FontStylesInfo(), styles);
        state->font.style |= styles;
        flags |= csfFontStyleAdd;
    }
    if (present("size")) {
        std::int32_t size = 0;
        if (TryParseInt(value, size)) {
            state->font.size = std::clamp(size, 1, 1000);
        }
        flags |= csfFontSize;
    }
    gui::TColor color = 0;
    if (present("color") && StringToColorValue(value, color)) {
        state->font.color = color;
        state->pen.color = color;
        flags |= csfFontColor | csfPenColor;
    }
    if (present("bgcolor") && StringToColorValue(value, color)) {
        state->brush.SetColor(color);
        flags |= csfBrushColor;
    }
}

TZemTableBuilder::TZemTableBuilder(TZemTable* table) : m_table(table) {}

TZemTableBuilder::~TZemTableBuilder() = default;

bool TZemTableBuilder::SetupCellRenderer(TBuilderCallbackObject& callback) {
    TGraphicalRenderer& r = *callback.renderer;
    r.SetMaxLines(callback.cell->maxLines);
    r.ellipsisPos = callback.cell->ellipsisPos;
    switch (callback.cell->valign) {
        case TZemTableVerticalAlign::vaMiddle:
            r.valign = 1;
            break;
        case TZemTableVerticalAlign::vaBottom:
        case TZemTableVerticalAlign::vaBaseLine:
            r.valign = 2;
            break;
        default:
            r.valign = 0;
            break;
    }
    return true;
}

bool TZemTableBuilder::AcceptElement(TBuilderCallbackObject&) {
    return true;
}

void TZemTableBuilder::GetElementText(TBuilderCallbackObject& callback, std::string& text) {
    if (callback.contentObject != nullptr && callback.contentObject->tag == "br") {
        text = "\r\n";
    }
}

void TZemTableBuilder::SetupContentObject(TBuilderCallbackObject&) {}
void TZemTableBuilder::GetCellStyle(TBuilderCallbackObject&, TStyleObject&) {}
void TZemTableBuilder::GetTagStyle(TBuilderCallbackObject&, TStyleObject&) {}

void TZemTableBuilder::FinishCell(TBuilderCallbackObject& callback) {
    TParagraphAlign align = TParagraphAlign::paLeft;
    switch (callback.cell->align) {
        case TZemTableHorizontalAlign::haCenter:
            align = TParagraphAlign::paCenter;
            break;
        case TZemTableHorizontalAlign::haRight:
            align = TParagraphAlign::paRight;
            break;
        case TZemTableHorizontalAlign::haJustify:
            align = TParagraphAlign::paJustify;
            break;
        default:
            break;
    }
    TGraphicalRenderer& r = *callback.renderer;
    for (std::int32_t i = 0; i < r.GetParagraphCount(); ++i) {
        r.GetParagraph(i)->SetAlign(align);
    }
}

void TZemTableBuilder::GetBaseText(std::string& text) {
    text.clear();
}

void TZemTableBuilder::SetTable(TZemTable* table) {
    if (table != m_table) {
        m_table = table;
        ClearCells();
    }
}

void TZemTableBuilder::ClearCells() {
    m_records.clear();
}

TGraphicalRenderer* TZemTableBuilder::GetCellRenderer(const TZemTableCell* cell) const {
    auto it = m_records.find(cell);
    return it == m_records.end() ? nullptr : it->second.renderer.get();
}

const TRangeList* TZemTableBuilder::GetCellRanges(const TZemTableCell* cell) const {
    auto it = m_records.find(cell);
    return it == m_records.end() ? nullptr : it->second.ranges.get();
}

TGraphicalObject* TZemTableBuilder::GetBuilderGraphicalObject(
    TBuilderCallbackObject& callback, const TGraphicalObjectClass& objectClass) {
    return callback.renderer->InsertObject(callback.position, objectClass);
}

bool TZemTableBuilder::DoSetupCellRenderer(TBuilderCallbackObject& callback) {
    bool result = SetupCellRenderer(callback);
    if (onCellPrepare) {
        onCellPrepare(*this, callback, result);
    }
    return result;
}

bool TZemTableBuilder::DoAcceptElement(TBuilderCallbackObject& callback) {
    bool result = AcceptElement(callback);
    if (onTagPrepare) {
        onTagPrepare(*this, callback, result);
    }
    return result;
}

void TZemTableBuilder::Build() {
    ClearCells();
    m_style.Reset();
    if (m_table == nullptr) {
        return;
    }
    m_style.attributes = m_table->AttributeStrings();
    m_style.ApplyAttributes("");
    for (auto& row : m_table->Rows()) {
        for (auto& cell : row->cells) {
            BuildCell(*cell);
        }
    }
}

void TZemTableBuilder::BuildCell(TZemTableCell& cell) {
    CellRecord record;
    record.renderer = std::make_unique<TGraphicalRenderer>();
    record.ranges = std::make_unique<TRangeList>();
    TGraphicalRenderer& renderer = *record.renderer;
    renderer.SetDefaultState(*m_style.state);
    TBuilderCallbackObject callback;
    callback.builder = this;
    callback.cell = &cell;
    callback.renderer = &renderer;
    auto fill = [&](TZemTableCellContentObject* element, std::int32_t position) {
        callback.contentObject = element;
        callback.position = position;
    };
    fill(nullptr, -1);
    if (DoSetupCellRenderer(callback)) {
        // 1. The text: the cell's content (leading controls and blanks removed), then each
        //    accepted element's text and content. Marks and positions count code points.
        auto chars = [](const std::string& utf8) { return Utf8ToChars(utf8); };
        std::u32string text = chars(cell.content);
        std::size_t lead = 0;
        while (lead < text.size() && text[lead] <= 32) {
            ++lead;
        }
        text.erase(0, lead);
        const std::size_t elementCount = cell.contentObjects.size();
        std::vector<std::int32_t> marks(elementCount);
        for (std::size_t i = 0; i < elementCount; ++i) {
            marks[i] = static_cast<std::int32_t>(text.size()) + 1;
            fill(&cell.contentObjects[i], -1);
            if (!DoAcceptElement(callback)) {
                continue;
            }
            std::string elementText;
            GetElementText(callback, elementText);
            if (onGetTagText) {
                onGetTagText(*this, callback, elementText);
            }
            text += chars(elementText);
            std::size_t breaks = 0;
            while (breaks < text.size() && (text[breaks] == U'\r' || text[breaks] == U'\n')) {
                ++breaks;
            }
            text.erase(0, breaks);
            text += chars(cell.contentObjects[i].content);
        }
        // 2. Trailing blanks go.
        while (!text.empty() && text.back() == U' ') {
            text.pop_back();
        }
        const auto textLength = static_cast<std::int32_t>(text.size());
        renderer.SetChars(std::move(text));
        // 3. Objects for the elements, at their renderer positions.
        std::vector<std::int32_t> starts(elementCount);
        auto endPosition = [&renderer]() {
            TGraphicalObjectList& objects = renderer.GetGraphicalObjects();
            return objects.GetCount() == 0 ? 1
                                           : objects.GetObject(objects.GetCount() - 1)->GetLast();
        };
        for (std::size_t i = 0; i < elementCount; ++i) {
            const std::int32_t position =
                marks[i] > textLength ? endPosition() : renderer.TextPosToPosition(marks[i]);
            starts[i] = position;
            fill(&cell.contentObjects[i], -1);
            if (!DoAcceptElement(callback)) {
                continue;
            }
            fill(&cell.contentObjects[i], position);
            SetupContentObject(callback);
            if (onGetTagObject) {
                onGetTagObject(*this, callback);
            }
        }
        // 4. The ranges: the cell's own text, then one per element.
        const std::int32_t end = endPosition();
        std::int32_t previousEnd = 0;
        for (std::size_t i = 0; i <= elementCount; ++i) {
            const std::int32_t last =
                i < elementCount ? std::max(previousEnd, starts[i] - 1) : end - 1;
            record.ranges->Add(
                std::make_unique<TRangeObject>(previousEnd + 1, std::max(0, last - previousEnd)));
            previousEnd = std::max(previousEnd, last);
        }
        // 5. The styles: the cell's over the whole text, each element's over its range.
        TStyleObject cellStyle;
        cellStyle.Assign(m_style);
        cellStyle.attributes = cell.attributeStrings;
        cellStyle.ApplyAttributes("");
        fill(nullptr, -1);
        DoSetupCellRenderer(callback);
        GetCellStyle(callback, cellStyle);
        if (onGetCellStyle) {
            onGetCellStyle(*this, callback, cellStyle);
        }
        if (cellStyle.flags != 0) {
            renderer.ApplyCanvasStateToAll(*cellStyle.state, cellStyle.flags);
        }
        for (std::size_t i = 0; i < elementCount; ++i) {
            const TRangeObject* range = record.ranges->GetItem(static_cast<std::int32_t>(i) + 1);
            if (range->Length() <= 0) {
                continue;
            }
            TStyleObject elementStyle;
            elementStyle.Assign(cellStyle);
            elementStyle.attributes = cell.contentObjects[i].attributes;
            elementStyle.ApplyAttributes("");
            fill(&cell.contentObjects[i], -1);
            DoAcceptElement(callback);
            GetTagStyle(callback, elementStyle);
            if (onGetTagStyle) {
                onGetTagStyle(*this, callback, elementStyle);
            }
            if (elementStyle.flags != 0) {
                renderer.ApplyCanvasState(range->Start(), range->Length(), elementStyle.flags,
                                          *elementStyle.state);
            }
        }
        // 6. The cell is ready.
        fill(nullptr, -1);
        FinishCell(callback);
        if (onCellReady) {
            onCellReady(*this, callback);
        }
    }
    m_records[&cell] = std::move(record);
}

}  // namespace toolkit
