// The message database, its message table format, the initialiser and the iterator.
#include "VrelBase/VrelMessages.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <streambuf>

#include "VrelBase/BaseException.h"
#include "VrelBase/StringUtil.h"

using Vrel::MessageException;
using Vrel::WString;

namespace {

// Number of text slots in an entry. It has to match the name lists in Init and GetLanguageName,
// which are indexed by language after a check against this value.
constexpr int kLanguageCount = 7;
// Texts and names are read in steps of this size, so that a damaged length never makes the
// reader allocate more than the data that is really there.
constexpr std::uint32_t kReadStep = 64 * 1024;

const WString kEmptyText;

[[noreturn]] void ThrowMessageError(const char16_t* text) {
    throw MessageException(text);
}

// A count above zero means that Init has run, so callers can use Map() after this without a null
// test of their own.
void CheckDatabase() {
    if (VrelMessagesInit::Count() == 0) {
        ThrowMessageError(u"VrelMessages Error: The message database is not initialised.");
    }
}

// Has to run before CheckLanguage, so that the check and the index after it see the language
// really meant.
VrelMessages::Language Resolve(VrelMessages::Language language) {
    return language == VrelMessages::Current ? VrelMessages::CurrentLanguage() : language;
}

// Accepts 0 to 6. The callers then index the text vector without a further bounds test.
void CheckLanguage(VrelMessages::Language language) {
    if (language < 0 || language >= kLanguageCount) {
        ThrowMessageError(u"VrelMessages Error: Invalid language.");
    }
}

// Puts the number together with the lowest byte first, whatever the byte order of the machine: 2C
// 01 00 00 reads as 300. A short read throws, so a cut-off table is not taken for zeros.
std::uint32_t ReadU32(std::istream& stream) {
    unsigned char bytes[4];
    if (!stream.read(reinterpret_cast<char*>(bytes), 4)) {
        ThrowMessageError(u"VrelMessages: Unexpected end of the message table!");
    }
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) |
           (static_cast<std::uint32_t>(bytes[3]) << 24);
}

void WriteU32(std::ostream& stream, std::uint32_t value) {
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
        static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    stream.write(reinterpret_cast<const char*>(bytes), 4);
}

// Returns exactly length bytes or throws. A length of 150000 is read as 65536, 65536 and 18928
// bytes; zero reads nothing and gives an empty string.
std::string ReadBytes(std::istream& stream, std::uint32_t length) {
    std::string bytes;
    while (bytes.size() < length) {
        const std::uint32_t step =
            std::min<std::uint32_t>(kReadStep, length - static_cast<std::uint32_t>(bytes.size()));
        const std::size_t at = bytes.size();
        bytes.resize(at + step);
        if (!stream.read(&bytes[at], step)) {
            ThrowMessageError(u"VrelMessages: Unexpected end of the message table!");
        }
    }
    return bytes;
}

// An input stream over a block of memory, without copying it.
class MemoryStreamBuf : public std::streambuf {
public:
    // The const_cast is needed because setg takes char pointers; the class sets up no area for
    // writing. The block is used in place and must outlive the buffer. At its end the stream
    // reports end of file.
    MemoryStreamBuf(const unsigned char* data, unsigned size) {
        char* begin = const_cast<char*>(reinterpret_cast<const char*>(data));
        setg(begin, begin, begin + size);
    }
};

}  // namespace

// Number of living VrelMessagesInit objects. It has its zero before constructors of static objects
// run, so such objects in other source files can count themselves in.
int VrelMessagesInit::ms_Cnt = 0;

// Orders by the bytes of the module name, then by its length, then by the id, so ("ab", 9) comes
// before ("abc", 1). Save and the iterator walk the entries in this order.
bool VrelMessages::KeyLess::operator()(const Key& a, const Key& b) const {
    const std::size_t common = std::min(a.first.size(), b.first.size());
    // Compares the common length alone, so neither name is read past its end; the length test
    // below settles names where one begins the other.
    const int order = std::memcmp(a.first.data(), b.first.data(), common);
    if (order != 0) {
        return order < 0;
    }
    if (a.first.size() != b.first.size()) {
        return a.first.size() < b.first.size();
    }
    return a.second < b.second;
}

// Returns a reference so that Init and Free can replace the pointer itself. Null means that there
// is no database, a state the readers test for.
VrelMessages::MessageMap*& VrelMessages::Map() {
    static MessageMap* map = nullptr;
    return map;
}

std::vector<std::string>*& VrelMessages::Languages() {
    static std::vector<std::string>* languages = nullptr;
    return languages;
}

VrelMessages::Language& VrelMessages::CurrentLanguageRef() {
    static Language current = English;
    return current;
}

std::set<std::string>& VrelMessages::Filenames() {
    // Kept for the life of the process: a table is loaded once even across Init and Free.
    static std::set<std::string>* names = new std::set<std::string>();
    return *names;
}

// Starts from an empty database and puts the current language back to English. Deleting the old
// objects first is harmless when they are null, and references into an earlier map end here.
void VrelMessages::Init() {
    CurrentLanguageRef() = English;
    delete Map();
    Map() = new MessageMap();
    delete Languages();
    Languages() = new std::vector<std::string>{"English", "French", "Spanish",  "German",
                                               "Italian", "Dutch",  "Portugese"};
}

void VrelMessages::Free() {
    delete Map();
    // The null is what ReadMessage, Clear and the iterator look for after the database is gone.
    Map() = nullptr;
    delete Languages();
    Languages() = nullptr;
}

VrelMessages::Language VrelMessages::CurrentLanguage() {
    return CurrentLanguageRef();
}

void VrelMessages::CurrentLanguage(Language language) {
    CheckLanguage(language);
    CurrentLanguageRef() = language;
}

int VrelMessages::GetMaxLanguage() {
    return kLanguageCount;
}

// Does not resolve Current, and reports a bad index with std::out_of_range rather than
// MessageException.
const std::string& VrelMessages::GetLanguageName(Language language) {
    static const std::vector<std::string> names{"English", "French", "Spanish",  "German",
                                                "Italian", "Dutch",  "Portugese"};
    if (language < 0 || language >= kLanguageCount) {
        throw std::out_of_range("VrelMessages: language index out of range");
    }
    // The static list serves calls made while no database exists. A name taken from Languages() is
    // valid until the next Init or Free.
    return Languages() != nullptr ? (*Languages())[language] : names[language];
}

// Returns a reference into the database, so it must not be held across a deletion of the message,
// Clear or Free.
const WString& VrelMessages::ReadMessage(const std::string& module, int messageId,
                                         Language language) {
    language = Resolve(language);
    CheckLanguage(language);
    if (Map() == nullptr) {
        ThrowMessageError(u"VrelMessages Error: Message not found in database.");
    }
    auto it = Map()->find(Key(module, messageId));
    if (it == Map()->end()) {
        ThrowMessageError(u"VrelMessages Error: Message not found in database.");
    }
    const WString& text = it->second[language];
    // An empty slot means that no translation exists, so the English text stands in. If that is
    // missing too, the caller gets an empty text and no exception.
    if (text.empty() && language != English) {
        return it->second[English];
    }
    return text;
}

// A text that is present is not overwritten; it has to be deleted first. An empty text counts as
// absent, so adding one leaves the slot free for a later call.
void VrelMessages::AddMessage(const WString& text, const std::string& module, int messageId,
                              Language language) {
    language = Resolve(language);
    CheckLanguage(language);
    CheckDatabase();
    auto it = Map()->find(Key(module, messageId));
    if (it == Map()->end()) {
        // A new entry gets its seven slots at once, so the language index below is in range and
        // other languages can be added later.
        it = Map()->emplace(Key(module, messageId), std::vector<WString>(kLanguageCount)).first;
    }
    if (!it->second[language].empty()) {
        ThrowMessageError(u"VrelMessages Error: The message already exists in the database.");
    }
    it->second[language] = text;
}

// The bytes are widened one by one, so a text with characters above 0x7F must be in Latin-1 to
// come out right.
void VrelMessages::AddMessage(const std::string& text, const std::string& module, int messageId,
                              Language language) {
    AddMessage(Vrel::WidenBytes(text), module, messageId, language);
}

// Current has a special meaning here: it removes the whole entry, not the text in the chosen
// language.
void VrelMessages::DeleteMessage(const std::string& module, int messageId, Language language) {
    CheckDatabase();
    auto it = Map()->find(Key(module, messageId));
    if (it == Map()->end()) {
        ThrowMessageError(u"VrelMessages Error: Message not found in database.");
    }
    if (language == Current) {
        Map()->erase(it);
        return;
    }
    CheckLanguage(language);
    // The entry remains, even with its last text gone, and Save still writes it with its slots
    // marked empty.
    it->second[language].clear();
}

// Does nothing without a database. The names of loaded tables are kept, so IsLoaded still answers
// true for them.
void VrelMessages::Clear() {
    if (Map() != nullptr) {
        Map()->clear();
    }
}

bool VrelMessages::IsLoaded(const std::string& name) {
    return Filenames().count(name) != 0;
}

void VrelMessages::WriteString(std::ostream& stream, const std::string& text) {
    WriteU32(stream, static_cast<std::uint32_t>(text.size()));
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// The full length is taken from the stream before the text is cut at its first zero, so the stream
// stands at the next field either way.
std::string VrelMessages::ReadString(std::istream& stream) {
    std::string text = ReadBytes(stream, ReadU32(stream));
    const std::size_t zero = text.find('\0');
    if (zero != std::string::npos) {
        text.resize(zero);
    }
    return text;
}

// The length counts bytes, not units, and the low byte goes first: "Hi" is written as 04 00 00 00
// 48 00 69 00.
void VrelMessages::WriteWString(std::ostream& stream, const WString& text) {
    WriteU32(stream, static_cast<std::uint32_t>(text.size() * 2));
    for (char16_t unit : text) {
        const char bytes[2] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
        stream.write(bytes, 2);
    }
}

WString VrelMessages::ReadWString(std::istream& stream) {
    const std::string bytes = ReadBytes(stream, ReadU32(stream));
    WString text;
    text.reserve(bytes.size() / 2);
    // i + 1 in the test leaves out the last byte of an odd length, which has no partner.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = static_cast<char16_t>(
            static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
        if (unit == 0) {
            break;
        }
        text += unit;
    }
    return text;
}

// Writes the entry count, then for an entry the module, the id, the slot count, and for a slot a
// byte 0, or a byte 1 with the text. Load reads the same fields in the same order, so the two must
// change together.
void VrelMessages::Save(std::ostream& stream) {
    CheckDatabase();
    WriteU32(stream, static_cast<std::uint32_t>(Map()->size()));
    for (const auto& [key, texts] : *Map()) {
        WriteString(stream, key.first);
        WriteU32(stream, static_cast<std::uint32_t>(key.second));
        WriteU32(stream, static_cast<std::uint32_t>(texts.size()));
        for (const WString& text : texts) {
            if (text.empty()) {
                stream.put(0);
            } else {
                stream.put(1);
                WriteWString(stream, text);
            }
        }
    }
}

void VrelMessages::Save(const std::string& fileName) {
    std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
    if (!file) {
        ThrowMessageError(u"VrelMessages: Unable to open file to save the messages!");
    }
    Save(file);
    // Pushes buffered data out before the test below, so that a full disk, for example, is noticed
    // here and not lost in the destructor.
    file.flush();
    if (!file) {
        ThrowMessageError(u"VrelMessages: Unable to open file to save the messages!");
    }
}

// Adds to what the database already holds. A text that is already present throws through
// AddMessage, and what was added before an exception stays.
void VrelMessages::Load(std::istream& stream) {
    if (!stream.good()) {
        throw std::runtime_error("VrelMessages: Invalid input stream!");
    }
    const std::uint32_t entries = ReadU32(stream);
    for (std::uint32_t e = 0; e < entries; ++e) {
        const std::string module = ReadString(stream);
        // The id was written as an unsigned number, and the cast brings negative ids back: FF FF
        // FF FF reads as -1.
        const int messageId = static_cast<int>(ReadU32(stream));
        const std::uint32_t languages = ReadU32(stream);
        // Fewer languages than seven are accepted, and the other slots stay empty. More would give
        // AddMessage an index outside the entry.
        if (languages > static_cast<std::uint32_t>(kLanguageCount)) {
            ThrowMessageError(u"VrelMessages: Too many languages in the message table!");
        }
        for (std::uint32_t language = 0; language < languages; ++language) {
            // Kept as an int, so that a byte of 0xFF can be told from the end of the stream. A
            // value other than 1 means that no text follows.
            const int present = stream.get();
            if (present == std::char_traits<char>::eof()) {
                ThrowMessageError(u"VrelMessages: Unexpected end of the message table!");
            }
            if (present == 1) {
                AddMessage(ReadWString(stream), module, messageId, static_cast<Language>(language));
            }
        }
    }
}

// A second load of the same name throws. Names are compared as text, so two spellings of one path
// count as two files.
void VrelMessages::Load(const std::string& fileName) {
    if (fileName.empty()) {
        ThrowMessageError(u"VrelMessages: Invalid file name!");
    }
    if (IsLoaded(fileName)) {
        ThrowMessageError(u"VrelMessages: File already loaded!");
    }
    std::ifstream file(fileName, std::ios::binary);
    if (!file) {
        ThrowMessageError(u"VrelMessages: File open error!");
    }
    // Entered after the file has opened but before it is read, so a name that failed to open can
    // be tried again.
    Filenames().insert(fileName);
    Load(file);
}

// A known key returns quietly, where the file form throws, so several objects can pass the same
// block. With a null key nothing is remembered, and a second load of the same texts throws as
// duplicates.
void VrelMessages::Load(const unsigned char* data, unsigned size, const char* key) {
    if (key != nullptr) {
        if (IsLoaded(key)) {
            return;
        }
        Filenames().insert(key);
    }
    // Has to be declared before the stream, which keeps a pointer to it and is destroyed first.
    MemoryStreamBuf buffer(data, size);
    std::istream stream(&buffer);
    Load(stream);
}

VrelMessagesInit::VrelMessagesInit() {
    // The old count decides: the first object creates the database, and later ones share it.
    if (ms_Cnt++ == 0) {
        VrelMessages::Init();
    }
}

// The delegated constructor runs first, because AddMessage needs a count above zero. As that
// constructor has then completed, an exception from Load still runs the destructor, and the count
// comes down again.
VrelMessagesInit::VrelMessagesInit(const unsigned char* data, unsigned size, const char* key)
    : VrelMessagesInit() {
    VrelMessages::Load(data, size, key);
}

// The last object to go frees the database and ends the references taken from it.
VrelMessagesInit::~VrelMessagesInit() {
    if (--ms_Cnt == 0) {
        VrelMessages::Free();
    }
}

int VrelMessagesInit::Count() {
    return ms_Cnt;
}

// Starts before the first text, so NextMessage must be called before the getters. With no
// database, m_entry is not set to an entry.
VrelMessagesIterator::VrelMessagesIterator() : m_started(false), m_language(-1) {
    if (VrelMessages::Map() != nullptr) {
        m_entry = VrelMessages::Map()->begin();
    }
}

// Walks the slots of an entry, then moves to the next entry, skipping empty texts. An entry with
// texts in slots 0 and 2 is returned twice, with language 0 and then 2. Further calls after the
// end keep returning false.
bool VrelMessagesIterator::NextMessage() {
    const VrelMessages::MessageMap* map = VrelMessages::Map();
    if (map == nullptr) {
        return false;
    }
    m_started = true;
    while (m_entry != map->end()) {
        ++m_language;
        if (m_language >= kLanguageCount) {
            ++m_entry;
            // Back to -1 because the loop adds 1 before it looks, so the next entry begins at slot
            // 0.
            m_language = -1;
            continue;
        }
        if (!m_entry->second[m_language].empty()) {
            return true;
        }
    }
    return false;
}

// Refuses access without a database, before the first NextMessage and after the last text. The
// null test comes first, since the end comparison needs the map.
void VrelMessagesIterator::Check() const {
    const VrelMessages::MessageMap* map = VrelMessages::Map();
    if (map == nullptr || !m_started || m_entry == map->end() || m_language < 0) {
        throw MessageException(u"Invalid iterator!");
    }
}

const std::string& VrelMessagesIterator::GetModule() const {
    Check();
    return m_entry->first.first;
}

int VrelMessagesIterator::GetMessageId() const {
    Check();
    return m_entry->first.second;
}

// Gives the text stored in the slot itself, with no fall back to English as in ReadMessage;
// NextMessage stops just at slots that have a text.
const WString& VrelMessagesIterator::GetMessageString() const {
    Check();
    return m_entry->second[m_language];
}

VrelMessages::Language VrelMessagesIterator::GetLanguage() const {
    Check();
    return static_cast<VrelMessages::Language>(m_language);
}
