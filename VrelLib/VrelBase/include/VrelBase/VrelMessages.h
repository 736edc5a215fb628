// The process-wide message database: texts of the libraries' messages by module, number and
// language, with English as the fall-back, filled from message tables (the binary format below).
// No lock: it is filled while libraries load, one at a time, and only read afterwards.
//
// Message table, integers unsigned 32-bit little-endian, no padding:
//   entry count (4), then per entry: module length n (4), module name (n bytes), message id (4),
//   language count k (4, at most 7), then k language records for languages 0 .. k-1:
//   present (1: 1 or 0), and when present: text length m in bytes (4), text (m bytes UTF-16LE).
#pragma once

#include <iosfwd>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "VrelBase/WString.h"

class VrelMessagesInit;
class VrelMessagesIterator;

class VrelMessages {
public:
    enum Language : int {
        Current = -1,
        English = 0,
        French = 1,
        Spanish = 2,
        German = 3,
        Italian = 4,
        Dutch = 5,
        Portugese = 6,
    };

    static Language CurrentLanguage();
    static void CurrentLanguage(Language language);
    static int GetMaxLanguage();
    static const std::string& GetLanguageName(Language language);

    static const Vrel::WString& ReadMessage(const std::string& module, int messageId,
                                            Language language);
    static void AddMessage(const Vrel::WString& text, const std::string& module, int messageId,
                           Language language);
    static void AddMessage(const std::string& text, const std::string& module, int messageId,
                           Language language);
    static void DeleteMessage(const std::string& module, int messageId, Language language);
    static void Clear();
    static bool IsLoaded(const std::string& name);

    static void Save(std::ostream& stream);
    static void Save(const std::string& fileName);
    static void Load(std::istream& stream);
    static void Load(const std::string& fileName);
    static void Load(const unsigned char* data, unsigned size, const char* key);

private:
    friend class VrelMessagesInit;
    friend class VrelMessagesIterator;

    struct KeyLess {
        bool operator()(const std::pair<std::string, int>& a,
                        const std::pair<std::string, int>& b) const;
    };
    using Key = std::pair<std::string, int>;
    using MessageMap = std::map<Key, std::vector<Vrel::WString>, KeyLess>;

    static void Init();
    static void Free();

    static void WriteString(std::ostream& stream, const std::string& text);
    static std::string ReadString(std::istream& stream);
    static void WriteWString(std::ostream& stream, const Vrel::WString& text);
    static Vrel::WString ReadWString(std::istream& stream);

    static MessageMap*& Map();
    static std::vector<std::string>*& Languages();
    static Language& CurrentLanguageRef();
    static std::set<std::string>& Filenames();
};

// The counted initialiser that every library with messages keeps as a static object: the first
// in the process creates the database, the last one frees it.
class VrelMessagesInit {
public:
    VrelMessagesInit();
    VrelMessagesInit(const unsigned char* data, unsigned size, const char* key);
    ~VrelMessagesInit();
    VrelMessagesInit(const VrelMessagesInit&) = delete;
    VrelMessagesInit& operator=(const VrelMessagesInit&) = delete;

    static int Count();

private:
    static int ms_Cnt;
};

// Walks every non-empty text of the database, in key order and, within an entry, by language.
class VrelMessagesIterator {
public:
    VrelMessagesIterator();
    bool NextMessage();
    const std::string& GetModule() const;
    int GetMessageId() const;
    const Vrel::WString& GetMessageString() const;
    VrelMessages::Language GetLanguage() const;

private:
    void Check() const;

    bool m_started;
    VrelMessages::MessageMap::const_iterator m_entry;
    int m_language;
};
