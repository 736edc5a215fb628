#include "services/update/ComponentArchive.h"

#include <cstring>

#include "Zem/FileHelpers.h"
#include "Zem/ZlibStream.h"
#include "platform/AtomicFile.h"
#include "platform/ProgramFolders.h"
#include "vcl/StringCompare.h"

namespace Services::Update {

namespace {

// {C8F185F7-01C2-48E7-BAD0-4BEEA406FF8B} in its 16-byte form.
const std::uint8_t kArchiveMagic[16] = {0xF7, 0x85, 0xF1, 0xC8, 0xC2, 0x01, 0xE7, 0x48,
                                        0xBA, 0xD0, 0x4B, 0xEE, 0xA4, 0x06, 0xFF, 0x8B};

std::uint64_t ReadLE(const std::string& s, std::size_t at, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        v |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(s[at + i])) << (8 * i);
    }
    return v;
}

void WriteLE(std::string& s, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}

}  // namespace

std::string TGZipByFileArchive::SafeRelativePath(const std::string& name) {
    std::string path;
    std::size_t start = 0;
    if (name.empty()) {
        return std::string();
    }
    for (;;) {
        const std::size_t sep = name.find_first_of("/\\", start);
        const std::string segment =
            name.substr(start, sep == std::string::npos ? sep : sep - start);
        if (segment.empty() || segment == "." || segment == ".." ||
            segment.find(':') != std::string::npos || segment.find('\0') != std::string::npos) {
            return std::string();
        }
        path += (path.empty() ? "" : "/") + segment;
        if (sep == std::string::npos) {
            return path;
        }
        start = sep + 1;
    }
}

void TGZipByFileArchive::SetBaseFolder(const std::string& folder) {
    BaseFolder = Zem::ExcludeTrailingPathDelimiter(folder);
}

void TGZipByFileArchive::BuildFromFiles(const std::vector<std::string>& names) {
    m_data.assign(reinterpret_cast<const char*>(kArchiveMagic), 16);
    WriteLE(m_data, names.size(), 4);
    try {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (OnProgress) {
                OnProgress(static_cast<std::int32_t>((i + 1) * 100 / names.size()));
            }
            vcl::TMemoryStream compressed;
            if (!Zem::ZlibCompressFile(BaseFolder + "/" + names[i], compressed)) {
                throw EInvalidArchive("Cannot compress " + names[i]);
            }
            WriteLE(m_data, names[i].size(), 4);
            WriteLE(m_data, static_cast<std::uint64_t>(compressed.GetSize()), 8);
            m_data += names[i];
            m_data.append(static_cast<const char*>(compressed.Memory()),
                          static_cast<std::size_t>(compressed.GetSize()));
        }
    } catch (...) {
        State = 2;
        throw;
    }
    State = 2;
}

void TGZipByFileArchive::SaveToFile(const std::string& fileName) const {
    if (!platform::WriteFileAtomically(fileName, m_data, 0644)) {
        throw EInvalidArchive("Cannot write " + fileName);
    }
}

bool TGZipByFileArchive::LoadFromFile(const std::string& fileName) {
    std::string bytes;
    if (!platform::ReadWholeFile(fileName, bytes)) {
        return false;
    }
    LoadFromBytes(std::move(bytes));
    return m_data.size() >= 16 && std::memcmp(m_data.data(), kArchiveMagic, 16) == 0;
}

void TGZipByFileArchive::LoadFromBytes(std::string bytes) {
    m_data = std::move(bytes);
    State = 0;
}

std::vector<TGZipByFileArchive::TEntry> TGZipByFileArchive::Entries() const {
    if (m_data.size() < 20 || std::memcmp(m_data.data(), kArchiveMagic, 16) != 0) {
        throw EInvalidArchive("The compressed file is not valid");
    }
    const auto count = static_cast<std::int32_t>(ReadLE(m_data, 16, 4));
    // Each entry takes at least 12 bytes: a count beyond that cannot be right.
    if (count < 0 || static_cast<std::uint64_t>(count) > (m_data.size() - 20) / 12) {
        throw EInvalidArchive("The compressed file is not valid");
    }
    std::vector<TEntry> entries;
    std::size_t at = 20;
    for (std::int32_t i = 0; i < count; ++i) {
        if (m_data.size() - at < 12) {
            throw EInvalidArchive("The compressed file is not valid");
        }
        const auto nameLength = static_cast<std::int32_t>(ReadLE(m_data, at, 4));
        const auto dataLength = static_cast<std::int64_t>(ReadLE(m_data, at + 4, 8));
        at += 12;
        if (nameLength <= 0 || dataLength < 0 ||
            static_cast<std::uint64_t>(nameLength) > m_data.size() - at ||
            static_cast<std::uint64_t>(dataLength) >
                m_data.size() - at - static_cast<std::size_t>(nameLength)) {
            throw EInvalidArchive("The compressed file is not valid");
        }
        TEntry entry;
        entry.name = m_data.substr(at, static_cast<std::size_t>(nameLength));
        if (SafeRelativePath(entry.name).empty()) {
            throw EInvalidArchive("The compressed file is not valid: the entry \"" + entry.name +
                                  "\" lies outside the destination folder");
        }
        at += static_cast<std::size_t>(nameLength);
        entry.dataOffset = at;
        entry.dataSize = static_cast<std::size_t>(dataLength);
        at += entry.dataSize;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<std::string> TGZipByFileArchive::ListFiles() const {
    std::vector<std::string> names;
    for (const TEntry& e : Entries()) {
        names.push_back(e.name);
    }
    return names;
}

void TGZipByFileArchive::ExtractFiles(const std::vector<std::string>& names) {
    Extract(&names);
}

void TGZipByFileArchive::ExtractAll() {
    Extract(nullptr);
}

void TGZipByFileArchive::ExtractFile(const std::string& name) {
    const std::vector<std::string> names{name};
    Extract(&names);
}

void TGZipByFileArchive::Extract(const std::vector<std::string>* names) {
    const std::vector<TEntry> entries = Entries();  // checks every entry before writing any
    platform::CreateFolders(BaseFolder + "/");
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const TEntry& e = entries[i];
        if (OnProgress) {
            OnProgress(static_cast<std::int32_t>((i + 1) * 100 / entries.size()));
        }
        if (names != nullptr) {
            bool wanted = false;
            for (const std::string& n : *names) {
                wanted = wanted || vcl::AnsiCompareText(n, e.name) == 0;
            }
            if (!wanted) {
                continue;
            }
        }
        const std::string relative = SafeRelativePath(e.name);
        const std::size_t slash = relative.rfind('/');
        std::string target;
        if (KeepPaths) {
            const std::string folder = slash == std::string::npos
                                           ? BaseFolder
                                           : BaseFolder + "/" + relative.substr(0, slash);
            platform::CreateFolders(folder + "/");
            target = folder + "/" + relative.substr(slash == std::string::npos ? 0 : slash + 1);
        } else {
            target = BaseFolder + "/" + relative.substr(slash == std::string::npos ? 0 : slash + 1);
        }
        const std::string data = m_data.substr(e.dataOffset, e.dataSize);
        bool ok = false;
        try {
            vcl::TMemoryStream source;
            source.WriteBuffer(data.data(), static_cast<std::int32_t>(data.size()));
            source.SetPosition(0);
            ok = Zem::ZlibDecompressToFile(source, target);
        } catch (const vcl::Exception&) {
            ok = false;
        }
        if (!ok) {
            if (!OnExtractError) {
                throw EInvalidArchive("Cannot extract " + e.name);
            }
            OnExtractError(data, target);
        }
    }
}

}  // namespace Services::Update
