// The report generator: template reading, value binding and writing.
//
// A template is cut into sections. Each section's body keeps a reference
// (section start + name + section end) where a nested section stood; the nested section becomes a
// child. Text around top-level sections becomes positional sections ("1", "2", ...), the first
// of which contains the following top-level sections as children.
#include "app/ReportGenerator.h"

#include <algorithm>

#include "Zem/StringHelpers.h"
#include "platform/Utf16.h"

namespace App {

namespace {

constexpr std::size_t kNone = std::string::npos;

// Folds ASCII a to z only. Every other byte, including those of UTF-8 sequences, stays as it is,
// so folding never changes a length and an offset found in folded text is also right in the
// original.
char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperText(const std::string& text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), Upper);
    return result;
}

// The needle has to be upper case already, because only the text side is folded here. An empty
// needle never matches, so a delimiter left empty behaves as absent instead of matching at every
// position. The size test subtracts after checking `at`, which keeps the unsigned arithmetic from
// wrapping.
bool StartsAt(const std::string& text, std::size_t at, const std::string& upperNeedle) {
    if (upperNeedle.empty() || at > text.size() || text.size() - at < upperNeedle.size()) {
        return false;
    }
    for (std::size_t k = 0; k < upperNeedle.size(); ++k) {
        if (Upper(text[at + k]) != upperNeedle[k]) {
            return false;
        }
    }
    return true;
}

// Case-blind search from `from` on, with the same upper-case needle rule as StartsAt. A start
// position past the end of the text gives kNone, so callers may pass the position just after a
// delimiter that closed the text.
std::size_t Find(const std::string& text, const std::string& upperNeedle, std::size_t from) {
    if (upperNeedle.empty()) {
        return kNone;
    }
    for (std::size_t at = from; at + upperNeedle.size() <= text.size(); ++at) {
        if (StartsAt(text, at, upperNeedle)) {
            return at;
        }
    }
    return kNone;
}

// Scans the original text and never the result, so a replacement that contains the pattern is not
// replaced again. With an empty pattern Find reports no hit and the text comes back unchanged.
std::string ReplaceAll(const std::string& text, const std::string& upperPattern,
                       const std::string& replacement) {
    std::string result;
    std::size_t at = 0;
    for (;;) {
        const std::size_t hit = Find(text, upperPattern, at);
        if (hit == kNone) {
            result.append(text, at, kNone);
            return result;
        }
        result.append(text, at, hit - at);
        result += replacement;
        at = hit + upperPattern.size();
    }
}

// The one form in which section and tag names are stored and compared: trimmed, then upper case. "
// ItemId " and "ITEMID" are therefore the same tag. Lookups that take an upperName expect it to
// have gone through here.
std::string NameOf(const std::string& text) {
    return UpperText(Zem::Trim(text));
}

void AppendEntity(std::string& out, std::uint32_t code) {
    out += "&#";
    out += std::to_string(code);
    out += ';';
}

}  // namespace

// ---- TTagList ---------------------------------------------------------------------------------

TTagValues* TTagList::Find(const std::string& upperName) {
    // The binary search relies on m_items being sorted by name, which Insert maintains.
    auto at = std::lower_bound(m_items.begin(), m_items.end(), upperName,
                               [](const std::unique_ptr<TTagValues>& item, const std::string& n) {
                                   return item->name < n;
                               });
    // lower_bound gives the first name that is not less than the wanted one, which may be a
    // different name, hence the equality test.
    if (at != m_items.end() && (*at)->name == upperName) {
        return at->get();
    }
    return nullptr;
}

// Repeated inserts of one name return the existing entry with its values untouched, so a
// placeholder used several times in a template makes one tag. Entries are held by pointer, so a
// returned pointer stays good when later inserts move the vector's elements.
TTagValues* TTagList::Insert(const std::string& upperName) {
    if (TTagValues* existing = Find(upperName)) {
        return existing;
    }
    // Inserting at the lower bound keeps the list sorted, without which Find would miss names.
    auto at = std::lower_bound(m_items.begin(), m_items.end(), upperName,
                               [](const std::unique_ptr<TTagValues>& item, const std::string& n) {
                                   return item->name < n;
                               });
    auto tag = std::make_unique<TTagValues>();
    tag->name = upperName;
    return m_items.insert(at, std::move(tag))->get();
}

// The number of records is the longest value list among the tags. A tag without values takes the
// length of the same-named tag in the fallback; one with values ignores it. With A holding 3
// values, B holding 1, and C empty here but 5 long in the fallback, the result is 5. Names known
// only to the fallback don't count.
std::int32_t TTagList::RecordCount(TTagList* fallback) {
    std::size_t count = 0;
    for (const auto& tag : m_items) {
        std::size_t n = tag->values.size();
        if (n == 0 && fallback != nullptr && fallback != this) {
            if (TTagValues* shared = fallback->Find(tag->name)) {
                n = shared->values.size();
            }
        }
        count = std::max(count, n);
    }
    return static_cast<std::int32_t>(count);
}

// ---- TTemplateSection -------------------------------------------------------------------------

TTemplateSection::TTemplateSection() {
    // The first list exists from the start because it doubles as the pattern: ReadPlaceholders
    // fills in its tag names, and CurrentList and BindSection copy them into new lists. Code
    // elsewhere calls records.front() without a check.
    records.push_back(std::make_unique<TTagList>());
    // One switch per entry in `records`; CurrentList grows the two together.
    outputSwitches.push_back(true);
}

// Looks through the record lists, the bindings and then the whole subtree of children. RecordText
// uses it to avoid writing the "no record" block over children that do have values.
bool TTemplateSection::HoldsValue() const {
    for (const auto& list : records) {
        for (const auto& tag : list->Items()) {
            if (!tag->values.empty()) {
                return true;
            }
        }
    }
    for (const auto& binding : bindings) {
        for (const auto& tag : binding->tags.Items()) {
            if (!tag->values.empty()) {
                return true;
            }
        }
    }
    for (const auto& child : children) {
        if (child->HoldsValue()) {
            return true;
        }
    }
    return false;
}

// ---- TReportGenerator: set-up -----------------------------------------------------------------

TReportGenerator::TReportGenerator() : m_global(std::make_unique<TTemplateSection>()) {
    // Has to be in upper case, since FindSection compares it with a name that went through NameOf.
    m_global->name = "GLOBAL";
}

TReportGenerator::~TReportGenerator() = default;

std::string TReportGenerator::Escape(const std::string& text) const {
    return text;
}

// Delimiters are stored in upper case, as Find and StartsAt need. A condition outside the array is
// ignored. Set them before loading and keep them until the report is written: the template is cut
// up with them, and WriteText searches the bodies with them again.
void TReportGenerator::SetDelimiters(std::int32_t condition, const std::string& start,
                                     const std::string& end) {
    if (condition < 0 || condition >= static_cast<std::int32_t>(m_condStart.size())) {
        return;
    }
    m_condStart[condition] = UpperText(start);
    m_condEnd[condition] = UpperText(end);
}

// The references left in section bodies are built from these two strings, so changing them after
// loading would leave WriteText unable to recognise the nested sections.
void TReportGenerator::SetSectionDelimiters(const std::string& start, const std::string& end) {
    m_sectionStart = UpperText(start);
    m_sectionEnd = UpperText(end);
}

void TReportGenerator::SetPlaceholderDelimiters(const std::string& start, const std::string& end) {
    m_placeholderStart = UpperText(start);
    m_placeholderEnd = UpperText(end);
}

// The marker may begin with the placeholder start, as "<%ITEMINDEX%>" does with "<%".
// ReadPlaceholders therefore tests for it first.
void TReportGenerator::SetItemIndexMarker(const std::string& marker) {
    m_itemIndex = UpperText(marker);
}

// ---- Reading ----------------------------------------------------------------------------------

void TReportGenerator::LoadTemplate(vcl::TStream& stream) {
    std::int64_t size = 0;
    try {
        // Takes what lies between the current position and the end, so a template may follow other
        // data in the stream.
        size = stream.GetSize() - stream.GetPosition();
    } catch (const vcl::Exception& error) {
        throw EInvalidStream(
            vcl::FormatText("Cannot read the size of the template: %s", error.Message().c_str()));
    }
    // The upper bound is the largest 32-bit signed value, because Read takes its count as
    // std::int32_t and a larger size would not survive the cast.
    if (size < 0 || size > 0x7FFFFFFF) {
        throw EInvalidStream(std::string("Cannot read the size of the template: bad size"));
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    if (size > 0 && stream.Read(text.data(), static_cast<std::int32_t>(size)) != size) {
        throw EReadInvalidStream(std::string("Cannot read the whole template"));
    }
    LoadTemplateText(text);
}

// The old sections go first and the new ones are built in a local list. If parsing throws, the
// generator is left with no sections, not with half a template. The shared values in m_global are
// not touched.
void TReportGenerator::LoadTemplateText(const std::string& text) {
    m_sections.clear();
    std::vector<std::unique_ptr<TTemplateSection>> sections;
    ReadSections(text, sections, nullptr);
    m_sections = std::move(sections);
}

// The end of the section whose content starts at `from` (just after its start delimiter):
// the position of its matching end delimiter.
static std::size_t MatchingEnd(const std::string& text, std::size_t from, const std::string& start,
                               const std::string& end) {
    // Starts at 1 for the section already open. In "b<S>c</S>d</S>" with <S> and </S> as
    // delimiters, the inner start raises it to 2, the first end lowers it to 1, and the second
    // brings it to 0 and is returned.
    std::int32_t depth = 1;
    std::size_t at = from;
    while (at < text.size()) {
        const std::size_t nextStart = Find(text, start, at);
        const std::size_t nextEnd = Find(text, end, at);
        // Without a further end delimiter the open section can't close, however many starts
        // follow. Callers turn kNone into EMalformedSection.
        if (nextEnd == kNone) {
            return kNone;
        }
        if (nextStart != kNone && nextStart < nextEnd) {
            ++depth;
            at = nextStart + start.size();
            continue;
        }
        if (--depth == 0) {
            return nextEnd;
        }
        at = nextEnd + end.size();
    }
    return kNone;
}

// Cuts the top level of the template. Take "A<S>x</S>B": "A" becomes section "1" and the
// container, "x" becomes its child, also named "1", and the container's body grows to
// "A<S>1</S>B". A template that opens directly with a section has no container yet, so that
// section goes into the list itself.
void TReportGenerator::ReadSections(const std::string& text,
                                    std::vector<std::unique_ptr<TTemplateSection>>& list,
                                    TTemplateSection* container) {
    const std::string& start = m_sectionStart;
    const std::string& end = m_sectionEnd;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t hit = Find(text, start, pos);
        if (hit == kNone) {
            // No start is left, so an end found here has no partner.
            if (Find(text, end, pos) != kNone) {
                throw EMalformedSection(std::string("Starting and ending delimiters do not match"));
            }
            const std::string rest = text.substr(pos);
            // Trailing text of nothing but blanks, such as the line break after the last section,
            // makes no section. Text in front of a section is kept even when blank.
            if (!Zem::Trim(rest).empty()) {
                list.push_back(CreateSection(rest, std::to_string(list.size() + 1)));
            }
            return;
        }
        if (hit > pos) {
            const std::string before = text.substr(pos, hit - pos);
            if (Find(before, end, 0) != kNone) {
                throw EMalformedSection(std::string("Starting and ending delimiters do not match"));
            }
            list.push_back(CreateSection(before, std::to_string(list.size() + 1)));
            // From here on the sections that follow become children of this text section. The
            // pointer stays good when `list` grows, because the list holds pointers to the
            // sections.
            container = list.back().get();
        }
        const std::size_t contentStart = hit + start.size();
        const std::size_t contentEnd = MatchingEnd(text, contentStart, start, end);
        if (contentEnd == kNone) {
            throw EMalformedSection(std::string("Starting and ending delimiters do not match"));
        }
        pos = contentEnd + end.size();
        const std::string content = text.substr(contentStart, contentEnd - contentStart);
        // An empty section leaves neither a child nor a reference.
        if (content.empty()) {
            continue;
        }
        auto& into = container != nullptr ? container->children : list;
        auto section = CreateSection(content, std::to_string(into.size() + 1));
        // Copied before the move, since `section` is null after it and the name is still needed
        // for the reference.
        const std::string childName = section->name;
        into.push_back(std::move(section));
        if (container != nullptr) {
            std::size_t next = Find(text, start, pos);
            if (next == kNone) {
                next = text.size();
            }
            const std::string following = text.substr(pos, next - pos);
            if (Find(following, end, 0) != kNone) {
                throw EMalformedSection(std::string("Starting and ending delimiters do not match"));
            }
            // The reference marks where the child's output belongs, and the text after it stays in
            // the container. WriteText later finds the child by this name.
            container->body += start + childName + end + following;
            // `pos` now stands on the next start delimiter or at the end of the text. The next
            // round then finds no text in between, and a following section joins the same
            // container.
            pos = next;
        }
    }
}

std::unique_ptr<TTemplateSection> TReportGenerator::CreateSection(
    const std::string& content, const std::string& positionalName) {
    auto section = std::make_unique<TTemplateSection>();
    // Nested sections first, so that the name marker found below is this section's own.
    std::string body;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t hit = Find(content, m_sectionStart, pos);
        if (hit == kNone) {
            body.append(content, pos, kNone);
            break;
        }
        // Builds the body from the text between nested sections, with a reference where each
        // non-empty one stood. Nested content is handled by the recursive call and never enters
        // this body.
        body.append(content, pos, hit - pos);
        const std::size_t inner = hit + m_sectionStart.size();
        const std::size_t innerEnd = MatchingEnd(content, inner, m_sectionStart, m_sectionEnd);
        if (innerEnd == kNone) {
            throw EMalformedSection(std::string("Starting and ending delimiters do not match"));
        }
        pos = innerEnd + m_sectionEnd.size();
        const std::string childContent = content.substr(inner, innerEnd - inner);
        if (childContent.empty()) {
            continue;
        }
        auto child = CreateSection(childContent, std::to_string(section->children.size() + 1));
        body += m_sectionStart + child->name + m_sectionEnd;
        section->children.push_back(std::move(child));
    }
    // The position is only the default name; a name marker in the body overrides it.
    section->name = NameOf(positionalName);
    const std::string& nameStart = m_condStart[kCondSectionName];
    const std::size_t marker = Find(body, nameStart, 0);
    if (marker != kNone) {
        const std::size_t nameFrom = marker + nameStart.size();
        const std::size_t nameEnd = Find(body, m_condEnd[kCondSectionName], nameFrom);
        if (nameEnd != kNone) {
            section->name = NameOf(body.substr(nameFrom, nameEnd - nameFrom));
            // The marker has to be gone before ReadPlaceholders runs. With the XML delimiters
            // "<%sectionname%=" begins with the placeholder start "<%", and would be read as a tag
            // reaching to the next "%>".
            body.erase(marker, nameEnd + m_condEnd[kCondSectionName].size() - marker);
        }
    }
    section->body = std::move(body);
    // Must come before ReadBlocks, which cuts the conditional blocks out of the body. Read the
    // other way round, tags used only inside a block would never be registered.
    ReadPlaceholders(*section);
    ReadBlocks(*section);
    return section;
}

// Registers the tag names and leaves the body as it is. For
// "<<%valuename%>><%value%></<%valuename%>>" the list ends up with two tags, VALUE and VALUENAME.
// In strict mode AddValue accepts only names registered this way, except for the shared values.
void TReportGenerator::ReadPlaceholders(TTemplateSection& section) {
    const std::string& text = section.body;
    const std::string& countStart = m_condStart[kCondRecordCount];
    std::size_t at = 0;
    for (;;) {
        const std::size_t hit = Find(text, m_placeholderStart, at);
        if (hit == kNone) {
            return;
        }
        // Index and count markers can share their opening characters with placeholders, so both
        // are skipped before the hit is taken as a tag.
        if (StartsAt(text, hit, m_itemIndex)) {
            at = hit + m_itemIndex.size();
            continue;
        }
        if (StartsAt(text, hit, countStart)) {
            const std::size_t close = Find(text, m_condEnd[kCondRecordCount], hit);
            at = close == kNone ? hit + countStart.size()
                                : close + m_condEnd[kCondRecordCount].size();
            continue;
        }
        const std::size_t from = hit + m_placeholderStart.size();
        const std::size_t close = Find(text, m_placeholderEnd, from);
        // A placeholder that is opened but not closed stops the whole load.
        if (close == kNone) {
            throw ETagNotFound(std::string("Missing end tag in document"));
        }
        section.records.front()->Insert(NameOf(text.substr(from, close - from)));
        at = close + m_placeholderEnd.size();
    }
}

// Moves the conditional blocks out of the body into `blocks`. "a<!FIRST!>x</!FIRST!>b" gives the
// first-record block "x" and the body "ab". If a condition occurs more than once, the last block
// is the one kept.
void TReportGenerator::ReadBlocks(TTemplateSection& section) {
    static constexpr std::int32_t kBlocks[] = {kCondFirst, kCondLast, kCondNoRecord, kCondAny,
                                               kCondUnique};
    for (std::int32_t condition : kBlocks) {
        const std::string& start = m_condStart[condition];
        const std::string& end = m_condEnd[condition];
        std::size_t at = 0;
        bool found = false;
        std::string last;
        for (;;) {
            const std::size_t hit = Find(section.body, start, at);
            if (hit == kNone) {
                break;
            }
            const std::size_t from = hit + start.size();
            const std::size_t close = Find(section.body, end, from);
            if (close == kNone) {
                throw EMalformedSection(std::string("Missing end tag in document"));
            }
            last = section.body.substr(from, close - from);
            found = true;
            at = close + end.size();
        }
        if (!found) {
            continue;
        }
        section.blocks[condition] = last;
        // The bit number is the condition's own value, so the flags that RecordText tests must
        // keep the same numbering.
        section.flags |= static_cast<std::uint16_t>(1u << condition);
        // The pattern is folded because the block's own text is in whatever case the template
        // used, and ReplaceAll expects upper case.
        section.body = ReplaceAll(section.body, UpperText(start + last + end), std::string());
    }
    if (Find(section.body, m_itemIndex, 0) != kNone) {
        section.flags |= TTemplateSection::kHasItemIndex;
    }
    if (Find(section.body, m_condStart[kCondRecordCount], 0) != kNone) {
        section.flags |= TTemplateSection::kHasRecordCount;
    }
}

// ---- Values -----------------------------------------------------------------------------------

TTemplateSection* TReportGenerator::FindIn(
    const std::vector<std::unique_ptr<TTemplateSection>>& list, const std::string& upperName) {
    // Depth first, each section before its children, so with duplicate names the first in template
    // order wins. Positional names do repeat between levels: "1" finds the top-level section, not
    // a child named "1".
    for (const auto& section : list) {
        if (section->name == upperName) {
            return section.get();
        }
        if (TTemplateSection* below = FindIn(section->children, upperName)) {
            return below;
        }
    }
    return nullptr;
}

// An empty name or "GLOBAL" means the shared values, and this comes before any section of the
// template. An unknown name throws in strict mode and otherwise gives null, which callers have to
// handle.
TTemplateSection* TReportGenerator::FindSection(const std::string& name) {
    const std::string upperName = NameOf(name);
    if (upperName.empty() || upperName == m_global->name) {
        return m_global.get();
    }
    TTemplateSection* section = FindIn(m_sections, upperName);
    if (section == nullptr && m_strict) {
        throw ESectionNotFound("Section does not exists: " + Zem::Trim(name));
    }
    return section;
}

// Picks the list that values are added to and read from, and never returns null. In mode 1 it is
// the current binding, or the first list when nothing is bound. Otherwise it is the list at
// currentRecord, created on demand: with one list present and currentRecord 2, two are added.
// Reading can therefore grow a section as well.
TTagList* TReportGenerator::CurrentList(TTemplateSection& section) {
    if (m_mode == 1) {
        return section.currentBinding != nullptr ? section.currentBinding
                                                 : section.records.front().get();
    }
    const auto index = static_cast<std::size_t>(std::max(section.currentRecord, 0));
    while (section.records.size() <= index) {
        auto list = std::make_unique<TTagList>();
        // New lists start with the tag names of the first one, so the strict check in AddValue and
        // the fallback in RecordCount work alike for each record.
        for (const auto& tag : section.records.front()->Items()) {
            list->Insert(tag->name);
        }
        section.records.push_back(std::move(list));
        section.outputSwitches.push_back(true);
    }
    return section.records[index].get();
}

// Values are matched to records by position: the nth value added to a tag goes to record n.
// Skipping a tag for one record would shift its later values up. Escaping happens here, once, so
// stored values are ready to write.
void TReportGenerator::AddValue(const std::string& sectionName, const std::string& name,
                                const std::string& value) {
    TTemplateSection* section = FindSection(sectionName);
    if (section == nullptr) {
        return;
    }
    TTagList* list = CurrentList(*section);
    const std::string upperName = NameOf(name);
    TTagValues* tag = list->Find(upperName);
    if (tag == nullptr) {
        // The shared values have no template of their own to be checked against.
        if (m_strict && section != m_global.get()) {
            throw ETagNotFound("Tag not found: " + Zem::Trim(name));
        }
        tag = list->Insert(upperName);
    }
    tag->values.push_back(Escape(value));
    // The total against which WriteText measures progress.
    ++m_valueCount;
}

// Gives out a new id and notes it in the section. The place of an id in recordIds is the index of
// the record it stands for, so call this once per record and in record order. The id is what
// BindSection takes to tie child values to that record.
std::int32_t TReportGenerator::NewItem(const std::string& sectionName) {
    const std::int32_t id = m_nextRecordId++;
    if (TTemplateSection* section = FindSection(sectionName)) {
        if (std::find(section->recordIds.begin(), section->recordIds.end(), id) ==
            section->recordIds.end()) {
            section->recordIds.push_back(id);
        }
    }
    return id;
}

// Opens a new set of values belonging to one parent record. Repeating the last id does nothing, so
// further values gather in the same set. Bindings are written in the order they were made, which
// must therefore follow the order of the parent's records.
void TReportGenerator::BindSection(TTemplateSection* section, std::int32_t recordId) {
    if (section == nullptr || recordId == section->lastBindingId) {
        return;
    }
    auto binding = std::make_unique<TValuesForOneValueBinding>();
    binding->recordId = recordId;
    for (const auto& tag : section->records.front()->Items()) {
        binding->tags.Insert(tag->name);
    }
    // Points into the heap object, which stays where it is when the owning pointer is moved into
    // `bindings`.
    section->currentBinding = &binding->tags;
    section->bindings.push_back(std::move(binding));
    section->lastBindingId = recordId;
    // Binding once switches the whole generator, not just this section, to choosing values by
    // binding.
    m_mode = 1;
}

// ---- Writing ----------------------------------------------------------------------------------

static void ResetCounters(std::vector<std::unique_ptr<TTemplateSection>>& list) {
    for (auto& section : list) {
        // WriteSection uses this as its position in `bindings`; without the reset a second
        // Generate would start past the end of them.
        section->boundWritten = 0;
        ResetCounters(section->children);
    }
}

void TReportGenerator::Generate(vcl::TStream& stream) {
    ResetCounters(m_sections);
    m_valuesWritten = 0;
    for (auto& section : m_sections) {
        // A parent record of -1 marks a section that is not inside a record.
        WriteSection(section.get(), &stream, nullptr, -1);
    }
    if (m_onProgress) {
        // Values without a placeholder that shows them are never counted as written, so the last
        // step to 100 is reported here.
        m_onProgress(100);
    }
}

// A short write is an error and is not retried.
void TReportGenerator::Out(vcl::TStream& stream, const std::string& text) {
    if (text.empty()) {
        return;
    }
    if (stream.Write(text.data(), static_cast<std::int32_t>(text.size())) !=
        static_cast<std::int32_t>(text.size())) {
        throw EWriteInvalidStream(std::string("Cannot output to stream"));
    }
}

// Finds how many records apply, writes the text for each, and calls itself through WriteText for
// nested sections. In the XML template the outer text has no tags, so it is written once with
// index -1 and Items again sees -1. With two items, ItemsValues is then called with parent records
// 0 and 1.
void TReportGenerator::WriteSection(TTemplateSection* section, vcl::TStream* stream,
                                    TTemplateSection* parent, std::int32_t parentRecord) {
    if (section == nullptr || stream == nullptr) {
        throw ECannotOutputToFile(std::string("No section or no stream to write"));
    }
    try {
        std::int32_t count = 0;
        bool countBound = false;
        TTagList* restore = section->currentBinding;
        if (m_mode == 0) {
            // Outside binding mode, a child's list number is the parent's record number: under
            // parent record 2 the values come from records[2].
            section->currentRecord = std::max(parentRecord, 0);
            count = CurrentList(*section)->RecordCount(CurrentList(*m_global));
        } else if (parentRecord != -1 && !section->bindings.empty()) {
            // Bindings are used up in order, and the next one is taken only if it belongs to this
            // parent record. With parent ids 1, 2, 3 and bindings for 1 and 3, the second parent
            // finds the binding for 3, gets a count of 0 and leaves it in place for the third.
            const auto position = static_cast<std::size_t>(section->boundWritten);
            if (position < section->bindings.size()) {
                TValuesForOneValueBinding& binding = *section->bindings[position];
                // The binding belongs to the parent's record being written.
                const bool applies =
                    parent != nullptr && parentRecord >= 0 &&
                    static_cast<std::size_t>(parentRecord) < parent->recordIds.size() &&
                    parent->recordIds[static_cast<std::size_t>(parentRecord)] == binding.recordId;
                if (applies) {
                    section->currentBinding = &binding.tags;
                    count = binding.tags.RecordCount(CurrentList(*m_global));
                    countBound = true;
                }
            }
        } else {
            count = CurrentList(*section)->RecordCount(CurrentList(*m_global));
            countBound = true;
        }
        if (count > 0) {
            for (std::int32_t i = 0; i < count; ++i) {
                WriteText(*section, RecordText(*section, i, count), i, *stream, true);
            }
        } else {
            // Without records the section is still written once, with the parent's index, so that
            // children get their turn and placeholders can take a shared value at that index.
            WriteText(*section, RecordText(*section, -1, 0), parentRecord, *stream,
                      parentRecord == -1);
        }
        // Left unchanged when the binding did not apply, so a later parent record can still claim
        // it.
        if (countBound) {
            ++section->boundWritten;
        }
        section->currentBinding = restore;
    } catch (const EReportGenerator& error) {
        // An EReportGenerator raised while writing reaches the caller under this type, with its
        // message kept.
        throw EIterationSkipped(error.Message());
    }
}

// Chooses the text for one record, or for the case without records when `count` is 0. Of three
// records with First and Any blocks, record 0 gets First and the other two get Any. A single
// record prefers Unique, then First, then Last.
std::string TReportGenerator::RecordText(TTemplateSection& section, std::int32_t index,
                                         std::int32_t count) {
    using S = TTemplateSection;
    std::string text;
    if (count > 0) {
        if (count == 1 && section.Has(S::kHasUnique)) {
            text = section.blocks[kCondUnique];
        } else if (index == 0 && section.Has(S::kHasFirst)) {
            text = section.blocks[kCondFirst];
        } else if (index == count - 1 && section.Has(S::kHasLast)) {
            text = section.blocks[kCondLast];
        } else if (section.Has(S::kHasAny)) {
            text = section.blocks[kCondAny];
        } else if (section.Has(S::kHasFirst) || section.Has(S::kHasLast) ||
                   section.Has(S::kHasUnique)) {
            // The section is written through its blocks but none fits this record, so nothing is
            // put out for it. With just a First block, that holds for every record after the
            // first.
            text.clear();
        } else {
            text = section.body;
        }
        const std::size_t marker = Find(text, m_itemIndex, 0);
        if (marker != kNone) {
            // Indexes count from 0 inside and from 1 in the report.
            text.replace(marker, m_itemIndex.size(), std::to_string(index + 1));
        }
        return text;
    }
    // Values in a child outweigh the "no record" block: returning that block would replace the
    // body, and with it the reference through which the child gets written.
    bool childValues = false;
    for (const auto& child : section.children) {
        childValues = childValues || child->HoldsValue();
    }
    if (section.Has(S::kHasNoRecord) && !childValues) {
        return section.blocks[kCondNoRecord];
    }
    if (section.Has(S::kHasFirst) || section.Has(S::kHasLast) || section.Has(S::kHasAny) ||
        section.Has(S::kHasUnique)) {
        return std::string();
    }
    return section.body;
}

// Resolves a count marker. It searches with FindIn, not FindSection, so an unknown name counts as
// 0 even in strict mode. In binding mode the count is that of the set bound to the record being
// written, if there is one.
std::int32_t TReportGenerator::CountOf(const std::string& upperName, TTemplateSection& current,
                                       std::int32_t index) {
    if (upperName.empty()) {
        return 0;
    }
    TTemplateSection* counted = FindIn(m_sections, upperName);
    if (counted == nullptr) {
        return 0;
    }
    if (m_mode == 1 && index >= 0 && static_cast<std::size_t>(index) < current.recordIds.size()) {
        const std::int32_t id = current.recordIds[static_cast<std::size_t>(index)];
        for (const auto& binding : counted->bindings) {
            if (binding->recordId == id) {
                return binding->tags.RecordCount(CurrentList(*m_global));
            }
        }
    }
    return CurrentList(*counted)->RecordCount(CurrentList(*m_global));
}

// Walks the text once, copying characters, filling placeholders and descending into children.
void TReportGenerator::WriteText(TTemplateSection& section, const std::string& source,
                                 std::int32_t index, vcl::TStream& stream, bool topOrRecord) {
    // When this is false the section's own text is held back, but the walk still takes place, so
    // children are visited and decide for themselves.
    const bool writes =
        m_mode == 1 || topOrRecord ||
        (index >= 0 && static_cast<std::size_t>(index) < section.outputSwitches.size() &&
         section.outputSwitches[static_cast<std::size_t>(index)] && !source.empty());
    std::string text = source;
    // Done before the walk, because with the XML delimiters a count marker begins like a
    // placeholder and would be swallowed as an unknown tag. "<%SECTIONITEMCOUNT[Items]%>" becomes
    // "4" when Items has four records.
    if (section.Has(TTemplateSection::kHasRecordCount)) {
        const std::string& start = m_condStart[kCondRecordCount];
        const std::string& end = m_condEnd[kCondRecordCount];
        std::string lastName;
        std::string lastMarker;
        for (std::size_t at = Find(text, start, 0); at != kNone; at = Find(text, start, at + 1)) {
            const std::size_t close = Find(text, end, at + start.size());
            if (close == kNone) {
                break;
            }
            lastMarker = text.substr(at, close + end.size() - at);
            lastName = NameOf(text.substr(at + start.size(), close - at - start.size()));
        }
        if (!lastMarker.empty()) {
            text = ReplaceAll(text, UpperText(lastMarker),
                              std::to_string(CountOf(lastName, section, index)));
        }
    }
    // Collects output up to the next nested section. It has to be flushed before the child writes
    // to the same stream, or the child's text would come out ahead of it.
    std::string literal;
    std::size_t at = 0;
    while (at < text.size()) {
        if (StartsAt(text, at, m_sectionStart)) {
            const std::size_t from = at + m_sectionStart.size();
            const std::size_t close = Find(text, m_sectionEnd, from);
            // A delimiter that is never closed is not special and is copied like other text; the
            // same goes for placeholders below.
            if (close != kNone) {
                if (writes) {
                    Out(stream, literal);
                }
                literal.clear();
                const std::string childName = NameOf(text.substr(from, close - from));
                // Only direct children are searched, and a reference to a name that isn't among
                // them writes nothing.
                for (auto& child : section.children) {
                    if (child->name == childName) {
                        WriteSection(child.get(), &stream, &section, index);
                        break;
                    }
                }
                at = close + m_sectionEnd.size();
                continue;
            }
        }
        if (StartsAt(text, at, m_placeholderStart)) {
            const std::size_t from = at + m_placeholderStart.size();
            const std::size_t close = Find(text, m_placeholderEnd, from);
            if (close != kNone) {
                const std::string name = NameOf(text.substr(from, close - from));
                TTagValues* tag = CurrentList(section)->Find(name);
                // The section's own value comes first. If the tag is unknown here or has no value
                // at this index, the shared tag is tried at the same index: with two values of its
                // own, record 2 takes the third shared value.
                if (tag == nullptr || index < 0 ||
                    tag->values.size() < static_cast<std::size_t>(index) + 1) {
                    tag = CurrentList(*m_global)->Find(name);
                }
                // With no value in either place, or no record at all, the placeholder vanishes
                // from the output.
                if (tag != nullptr && index >= 0 &&
                    static_cast<std::size_t>(index) < tag->values.size()) {
                    // The value goes to `literal` and not back into `text`, so delimiters that
                    // happen to be inside a value are not expanded.
                    literal += tag->values[static_cast<std::size_t>(index)];
                    ++m_valuesWritten;
                }
                if (m_onProgress && m_valueCount > 0) {
                    // A value written under several placeholders counts each time: capped.
                    m_onProgress(static_cast<std::int32_t>(
                        std::min<std::int64_t>(m_valuesWritten * 100 / m_valueCount, 100)));
                }
                at = close + m_placeholderEnd.size();
                continue;
            }
        }
        literal += text[at];
        ++at;
    }
    if (writes) {
        Out(stream, literal);
    }
}

// ---- XML --------------------------------------------------------------------------------------

// Not Zem::EscapeMarkup, which copies every other byte as it is: a report goes to other programs
// as XML 1.0, where control bytes below 32 but TAB, LF and CR are not allowed even as references
// (they are dropped); TAB, LF, CR, DEL and every character past ASCII become numeric references,
// the latter decoded from UTF-8 (a damaged sequence as U+FFFD), so that the report is well-formed
// and pure ASCII whatever reads it.
std::string TReportGeneratorXml::Escape(const std::string& text) const {
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    std::size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at]);
        // Single-byte characters are handled one by one; anything from 0x80 up is passed to the
        // UTF-8 decoder as a sequence.
        if (byte < 0x80) {
            ++at;
            switch (byte) {
                case '&':
                    out += "&amp;";
                    break;
                case '<':
                    out += "&lt;";
                    break;
                case '>':
                    out += "&gt;";
                    break;
                case '"':
                    out += "&quot;";
                    break;
                // Written raw, these could be changed by an XML parser, which turns CR LF into LF
                // and line breaks in attributes into spaces. A reference such as "&#10;" comes
                // through intact.
                case 9:
                case 10:
                case 13:
                    AppendEntity(out, byte);
                    break;
                case 127:
                    AppendEntity(out, byte);
                    break;
                default:
                    // Drops the remaining control bytes. An apostrophe passes through here
                    // unchanged, so an escaped value suits element text and attributes in double
                    // quotes.
                    if (byte >= 32) {
                        out += static_cast<char>(byte);
                    }
                    break;
            }
            continue;
        }
        const platform::Utf8Sequence sequence = platform::DecodeUtf8Sequence(
            reinterpret_cast<const unsigned char*>(text.data()) + at, text.size() - at);
        // U+FFFE and U+FFFF are no characters of XML: a reference to either is not well-formed.
        const auto code = static_cast<std::uint32_t>(sequence.code);
        // The bytes C3 A9 decode to 233 and are written as "&#233;".
        AppendEntity(out, sequence.valid && code != 0xFFFEu && code != 0xFFFFu ? code : 0xFFFDu);
        // Moves on by at least one byte, so the loop ends even if the decoder reports a length of
        // 0.
        at += std::max<std::size_t>(sequence.length, 1);
    }
    return out;
}

// Returns a generator with the delimiters XmlReportTemplate is written in, but with no template
// loaded yet. The mixed case below doesn't matter, as the setters fold it.
std::unique_ptr<TReportGeneratorXml> CreateXmlReportGenerator() {
    auto generator = std::make_unique<TReportGeneratorXml>();
    generator->SetSectionDelimiters("<!SECTION!>", "</!SECTION!>");
    generator->SetPlaceholderDelimiters("<%", "%>");
    generator->SetItemIndexMarker("<%ITEMINDEX%>");
    // The name ends at the first ">", so a section name can't contain that character.
    generator->SetDelimiters(kCondSectionName, "<%sectionname%=", ">");
    generator->SetDelimiters(kCondFirst, "<!FIRST!>", "</!FIRST!>");
    generator->SetDelimiters(kCondLast, "<!LAST!>", "</!LAST!>");
    generator->SetDelimiters(kCondEven, "<!EVEN!>", "</!EVEN!>");
    generator->SetDelimiters(kCondOdd, "<!ODD!>", "</!ODD!>");
    generator->SetDelimiters(kCondNoRecord, "<!NORECORD!>", "</!NORECORD!>");
    generator->SetDelimiters(kCondAny, "<!ANY!>", "</!ANY!>");
    generator->SetDelimiters(kCondUnique, "<!UNIQUE!>", "</!UNIQUE!>");
    generator->SetDelimiters(kCondRecordCount, "<%SECTIONITEMCOUNT[", "]%>");
    // A misspelled section or tag name then throws when a value is added, where it would otherwise
    // be ignored or stored without ever showing.
    generator->SetStrict(true);
    generator->SetBindingMode(0);
    return generator;
}

// Gives an outer text section holding ITEMS, which in turn holds ITEMSVALUES. Without any items or
// values the report contains a single "<Item/>". The valuename values become element names, so
// they must be valid XML names: Escape takes care of character data, not of names.
const std::string& XmlReportTemplate() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::string text =
        "<?xml version=\"1.0\" ?>\r\n"
        "<Talvoren:RQM xmlns:Talvoren=\"http://talvoren.example/ns\" "
        "xmlns:xsi=\"http://www.w3.org/2000/10/XMLSchema-instance\">\r\n"
        "  <!SECTION!><%sectionname%=Items><!NORECORD!><Item/></!NORECORD!>\r\n"
        "  <Item>\r\n"
        "    <ItemId><%ItemId%></ItemId>\r\n"
        "    <!SECTION!><%sectionname%=ItemsValues><<%valuename%>><%value%></<%valuename%>>\r\n"
        "    </!SECTION!>\r\n"
        "  </Item>\r\n"
        "  </!SECTION!>\r\n"
        "</Talvoren:RQM>\r\n";
    return text;
}

}  // namespace App
