// INI files of sections and "key=value" lines, in place of the system's profile functions:
// TMemIniFile keeps the text in memory and writes it on UpdateFile; TIniFile reads its file
// before every call and writes it after every change, each time atomically (temporary file,
// sync, rename) and under a lock between processes. Section and key names compare without ASCII
// case; values are trimmed and lose one pair of enclosing quotes when read, as the profile
// functions do. Text is UTF-8. Not thread-safe: an INI object belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vcl/Strings.h"

namespace Zem {

class TCustomIniFile : public vcl::TObject {
public:
    explicit TCustomIniFile(std::string fileName) : m_fileName(std::move(fileName)) {}

    const std::string& GetFileName() const { return m_fileName; }

    virtual std::string ReadString(const std::string& section, const std::string& ident,
                                   const std::string& def);
    virtual void WriteString(const std::string& section, const std::string& ident,
                             const std::string& value);
    // Decimal, or hexadecimal after "$" or "0x"; def when the text does not convert.
    std::int32_t ReadInteger(const std::string& section, const std::string& ident,
                             std::int32_t def);
    void WriteInteger(const std::string& section, const std::string& ident, std::int32_t value);
    bool ReadBool(const std::string& section, const std::string& ident, bool def);
    void WriteBool(const std::string& section, const std::string& ident, bool value);
    virtual bool ValueExists(const std::string& section, const std::string& ident);
    virtual bool SectionExists(const std::string& section);
    virtual void DeleteKey(const std::string& section, const std::string& ident);
    virtual void ReadSection(const std::string& section, vcl::TStrings& keys);
    // Writes the text to the file (nothing for an object without a file name).
    virtual void UpdateFile();

    // The lines of the whole INI text.
    void GetStrings(vcl::TStrings& lines) const;
    void SetStrings(const vcl::TStrings& lines);

protected:
    struct Entry {
        std::string key;  // empty for a line that is no entry (comment, blank)
        std::string value;
        std::string raw;        // the line as read
        bool modified = false;  // written anew from key and value when saved
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    // Before every read and write; after every change.
    virtual void Refresh() {}
    virtual void Changed() {}
    void LoadText(const std::string& text);
    std::string SaveText() const;
    Section* FindSection(const std::string& name);
    Entry* FindEntry(const std::string& section, const std::string& ident);

    std::string m_fileName;
    std::vector<std::string> m_leading;  // lines before the first section
    std::vector<Section> m_sections;
};

class TMemIniFile : public TCustomIniFile {
public:
    // Loads the file when it exists.
    explicit TMemIniFile(const std::string& fileName);
};

// Every call holds a lock between processes on the file from its read to its write (the
// platform's FileLock: shared for the reading calls, exclusive for the others), so that two
// processes changing one file at once lose nothing.
class TIniFile : public TCustomIniFile {
public:
    explicit TIniFile(const std::string& fileName) : TCustomIniFile(fileName) {}

    std::string ReadString(const std::string& section, const std::string& ident,
                           const std::string& def) override;
    void WriteString(const std::string& section, const std::string& ident,
                     const std::string& value) override;
    bool ValueExists(const std::string& section, const std::string& ident) override;
    bool SectionExists(const std::string& section) override;
    void DeleteKey(const std::string& section, const std::string& ident) override;
    void ReadSection(const std::string& section, vcl::TStrings& keys) override;
    void UpdateFile() override;

protected:
    void Refresh() override;
    void Changed() override { UpdateFile(); }

private:
    // Runs the call under the lock; calls within it (the write of a change) hold it already.
    template <class Call>
    auto Locked(bool exclusive, Call call);
    int m_lockDepth = 0;
};

}  // namespace Zem
