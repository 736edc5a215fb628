#include "readers/BookmarkItem.h"

#include <algorithm>

#include "Zem/ClassRepository.h"
#include "vcl/Exception.h"

namespace Readers {

namespace {

// The nesting of "SubGroups" being read on this thread: a damaged queue entry cannot recurse
// without bound.
thread_local std::int32_t t_readDepth = 0;

class TDepthGuard {
public:
    TDepthGuard() {
        if (++t_readDepth > kMaxBookmarkFolderDepth) {
            --t_readDepth;
            throw vcl::EReadError(std::string("Bookmark folders nested too deeply"));
        }
    }
    ~TDepthGuard() { --t_readDepth; }
    TDepthGuard(const TDepthGuard&) = delete;
    TDepthGuard& operator=(const TDepthGuard&) = delete;
};

}  // namespace

TBookmarkItem::~TBookmarkItem() = default;

vcl::TClass TBookmarkItem::StaticClass() {
    using B = TBookmarkItem;
    static const vcl::TPropertyTable props{{
        vcl::StringProperty<B>("Caption", &B::GetCaption, &B::SetCaption),
    }};
    static const vcl::TClassInfo info{"TBookmarkItem", vcl::TStringList::StaticClass(),
                                      vcl::TConstructorKind::kVirtual,
                                      &vcl::ConstructVirtual<TBookmarkItem>, &props};
    return &info;
}

void TBookmarkItem::Assign(vcl::TPersistent* source) {
    auto* other = dynamic_cast<TBookmarkItem*>(source);
    if (other == nullptr) {
        vcl::TStringList::Assign(source);
        return;
    }
    if (other == this) {
        return;
    }
    BeginUpdate();
    Clear();
    for (std::int32_t i = 0; i < other->GetCount(); ++i) {
        Add(other->Get(i));
    }
    EndUpdate();
    m_caption = other->m_caption;
    std::vector<std::unique_ptr<TBookmarkItem>> copies;
    copies.reserve(other->m_subFolders.size());
    for (const auto& sub : other->m_subFolders) {
        auto copy = std::make_unique<TBookmarkItem>();
        copy->Assign(sub.get());
        copies.push_back(std::move(copy));
    }
    m_subFolders = std::move(copies);
}

std::string TBookmarkItem::GetLinkName(std::int32_t index) const {
    return GetName(index);
}

std::string TBookmarkItem::GetLinkURL(std::int32_t index) const {
    const std::string line = Get(index);
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) {
        return {};
    }
    return line.substr(equals + 1);
}

void TBookmarkItem::SetLinkURL(const std::string& name, const std::string& url) {
    std::int32_t index = IndexOfName(name);
    if (url.empty()) {
        if (index >= 0) {
            Delete(index);
        }
        return;
    }
    if (index < 0) {
        index = Add(std::string());
    }
    Put(index, name + "=" + url);
}

TBookmarkItem* TBookmarkItem::GetSubFolder(std::int32_t index) const {
    if (index < 0 || index >= GetSubFolderCount()) {
        IndexError(index);
    }
    return m_subFolders[static_cast<std::size_t>(index)].get();
}

TBookmarkItem* TBookmarkItem::AddSubFolder(std::unique_ptr<TBookmarkItem> folder) {
    folder->m_parent = this;
    m_subFolders.push_back(std::move(folder));
    return m_subFolders.back().get();
}

std::unique_ptr<TBookmarkItem> TBookmarkItem::ExtractSubFolder(std::int32_t index) {
    if (index < 0 || index >= GetSubFolderCount()) {
        IndexError(index);
    }
    auto at = m_subFolders.begin() + index;
    std::unique_ptr<TBookmarkItem> folder = std::move(*at);
    m_subFolders.erase(at);
    folder->m_parent = nullptr;
    return folder;
}

void TBookmarkItem::DefineProperties(vcl::TFiler& filer) {
    vcl::TStringList::DefineProperties(filer);
    filer.DefineProperty(
        "Strings", [this](vcl::TReader& reader) { ReadLines(reader); },
        [this](vcl::TWriter& writer) { WriteLines(writer); }, GetCount() > 0);
    filer.DefineBinaryProperty(
        "SubGroups", [this](vcl::TStream& stream) { ReadSubGroups(stream); },
        [this](vcl::TStream& stream) { WriteSubGroups(stream); }, !m_subFolders.empty());
}

void TBookmarkItem::ReadLines(vcl::TReader& reader) {
    reader.ReadListBegin();
    BeginUpdate();
    Clear();
    while (!reader.EndOfList()) {
        Add(reader.ReadString());
    }
    EndUpdate();
    reader.ReadListEnd();
}

void TBookmarkItem::WriteLines(vcl::TWriter& writer) {
    writer.WriteListBegin();
    for (std::int32_t i = 0; i < GetCount(); ++i) {
        writer.WriteString(Get(i));
    }
    writer.WriteListEnd();
}

void TBookmarkItem::ReadSubGroups(vcl::TStream& stream) {
    TDepthGuard depth;
    m_subFolders.clear();
    Zem::TPersistentReader reader(stream);
    const std::int32_t count = reader.ReadInteger();
    // The count only reserves room, and never more than the bytes could hold.
    const std::int64_t room = std::min<std::int64_t>(std::max(count, 0), stream.GetSize());
    m_subFolders.reserve(static_cast<std::size_t>(room));
    reader.ReadListBegin();
    while (!reader.EndOfList()) {
        auto sub = std::make_unique<TBookmarkItem>();
        Zem::ReadPersistentProperties(reader, *sub);
        AddSubFolder(std::move(sub));
    }
    reader.ReadListEnd();
}

void TBookmarkItem::WriteSubGroups(vcl::TStream& stream) {
    Zem::TPersistentWriter writer(stream);
    writer.WriteInteger(GetSubFolderCount());
    writer.WriteListBegin();
    for (const auto& sub : m_subFolders) {
        Zem::WritePersistentProperties(writer, *sub);
    }
    writer.WriteListEnd();
    writer.FlushBuffer();
}

void RegisterBookmarkClasses() {
    Zem::RegisterRepositoryClass(TBookmarkItem::StaticClass());
}

}  // namespace Readers
