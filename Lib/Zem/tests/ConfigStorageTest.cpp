/*
 * Checks the storages that keep named values in the registry or in INI files. One set of tests
 * runs against four kinds of storage, writing through one object and reading through a second one
 * over the same place, so that a value cannot come from the memory of the writer. After that come
 * tests of what is special to each kind: missing registry keys, the text form in INI files, files
 * shared by processes or damaged, and values from a resource that win over the registry. Reads
 * return whether a value was found and leave the out parameter alone when it was not.
 */
#include "Zem/ConfigStorage.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>

#include "ScratchFolder.h"
#include "Zem/IniConfigStorage.h"
#include "Zem/IniFile.h"
#include "Zem/ModuleResource.h"
#include "platform/AtomicFile.h"

namespace Zem {
namespace {

namespace reg = platform::registry;

std::string Bytes(vcl::TMemoryStream& stream) {
    // An empty stream is handled apart, so that no string is built from the memory pointer of a
    // stream without data.
    return stream.GetSize() == 0 ? std::string()
                                 : std::string(static_cast<const char*>(stream.Memory()),
                                               static_cast<std::size_t>(stream.GetSize()));
}

// One kind of storage under test, with the name that appears in the test names. The registry kinds
// ignore the folder.
struct StorageKind {
    const char* name;
    // Makes a storage over the folder; called again, it sees what the first one stored.
    std::function<TBaseConfigStorageEx*(const std::string& folder)> make;
};

// Joins the registry fixture with the parameter, so each kind runs all tests below. m_folder gives
// the INI kinds a place for their files.
class ConfigStorageRoundTrip : public Zem::testing::RegistryTest,
                               public ::testing::WithParamInterface<StorageKind> {
protected:
    // The factories return a raw pointer, which is owned here from the start.
    std::unique_ptr<TBaseConfigStorageEx> Make() {
        return std::unique_ptr<TBaseConfigStorageEx>(GetParam().make(m_folder.Path()));
    }
};

TEST_P(ConfigStorageRoundTrip, EveryKindSurvivesAWriteAndAFreshRead) {
    auto writer = Make();
    EXPECT_TRUE(writer->WriteBool("Flag", true));
    EXPECT_TRUE(writer->WriteInteger("Count", -123456));
    // The values test the ends of the range as well as rounding: 0.1 has no exact binary form, and
    // denorm_min is the smallest positive double. A text form with too few digits would lose bits
    // in some of them.
    const double values[] = {
        0.1, -2.5e-300, 1e300, 3.141592653589793, 0.0, std::numeric_limits<double>::denorm_min()};
    for (std::size_t i = 0; i < std::size(values); ++i) {
        EXPECT_TRUE(writer->WriteFloat("F" + std::to_string(i), values[i]));
    }
    // Quotes and an equals sign are characters with a meaning in INI files and must not end the
    // value or split the line.
    EXPECT_TRUE(writer->WriteString("Name", "a \"quoted\" = value"));
    EXPECT_TRUE(writer->WriteWideString("Wide", u"\u0141\u00F3d\u017A \u4E2D\U0001F600"));
    vcl::TMemoryStream blob;
    // The length 6 is given because the first byte is zero and would end the string at once. The
    // line break, equals sign and quote would break an INI line if they were stored raw.
    const std::string bytes("\x00\xFF\r\n=\"", 6);
    blob.WriteBuffer(bytes.data(), 6);
    EXPECT_TRUE(writer->WriteStream("Blob", &blob));

    // The writer is still alive, so its values must have reached the registry or the file with
    // each call and not only in its destructor.
    auto reader = Make();
    bool flag = false;
    EXPECT_TRUE(reader->ReadBool("Flag", flag));
    EXPECT_TRUE(flag);
    std::int32_t count = 0;
    EXPECT_TRUE(reader->ReadInteger("Count", count));
    EXPECT_EQ(count, -123456);
    for (std::size_t i = 0; i < std::size(values); ++i) {
        // 99 is none of the written values, so a read that reports success without setting f is
        // noticed.
        double f = 99;
        EXPECT_TRUE(reader->ReadFloat("F" + std::to_string(i), f));
        EXPECT_EQ(std::memcmp(&f, &values[i], 8), 0) << values[i];  // bit-identical
    }
    std::string name;
    EXPECT_TRUE(reader->ReadString("Name", name));
    EXPECT_EQ(name, "a \"quoted\" = value");
    std::u16string wide;
    EXPECT_TRUE(reader->ReadWideString("Wide", wide));
    EXPECT_EQ(wide, u"\u0141\u00F3d\u017A \u4E2D\U0001F600");
    vcl::TMemoryStream back;
    EXPECT_TRUE(reader->ReadStream("Blob", back));
    // The stream comes back at its start, so a caller can read it without moving the position
    // first.
    EXPECT_EQ(back.GetPosition(), 0);
    EXPECT_EQ(Bytes(back), bytes);
}

// Callers can put the default in the variable and ignore the result: 17, "keep", 2.5 and true must
// survive a failed read.
TEST_P(ConfigStorageRoundTrip, MissingValuesLeaveTheOutParameterAlone) {
    auto storage = Make();
    std::int32_t i = 17;
    EXPECT_FALSE(storage->ReadInteger("Never", i));
    EXPECT_EQ(i, 17);
    std::string s = "keep";
    EXPECT_FALSE(storage->ReadString("Never", s));
    EXPECT_EQ(s, "keep");
    double d = 2.5;
    EXPECT_FALSE(storage->ReadFloat("Never", d));
    EXPECT_EQ(d, 2.5);
    bool b = true;
    EXPECT_FALSE(storage->ReadBool("Never", b));
    EXPECT_TRUE(b);
    vcl::TMemoryStream stream;
    EXPECT_FALSE(storage->ReadStream("Never", stream));
    // Deleting a value that does not exist must pass quietly.
    storage->DeleteValue("Never");
}

TEST_P(ConfigStorageRoundTrip, DeleteAndNullStreamRemoveTheValue) {
    auto storage = Make();
    storage->WriteInteger("Gone", 1);
    storage->DeleteValue("Gone");
    vcl::TMemoryStream blob;
    blob.WriteBuffer("abc", 3);
    storage->WriteStream("Blob", &blob);
    // A null stream means removal and still returns true. The fresh storage below confirms that
    // both values are gone from the place itself.
    EXPECT_TRUE(storage->WriteStream("Blob", nullptr));
    auto reader = Make();
    std::int32_t i = 0;
    EXPECT_FALSE(reader->ReadInteger("Gone", i));
    vcl::TMemoryStream back;
    EXPECT_FALSE(reader->ReadStream("Blob", back));
}

// The kinds differ in where the values live, not in what the tests expect. The path of the first
// ends in a backslash, so that form has to work as well as the one without.
const StorageKind kStorageKinds[] = {
    {"Registry",
     [](const std::string&) {
         return new TRegistryConfigStorage(reg::HKEY_CURRENT_USER, true, "Software\\Zem\\Cfg\\");
     }},
    {"ThreadSafeRegistry",
     [](const std::string&) {
         return new TThreadSafeConfigStorage(
             new TRegistryConfigStorage(reg::HKEY_LOCAL_MACHINE, true, "Software\\Zem"), true);
     }},
    {"IniFile",
     [](const std::string& folder) {
         return new TIniFileConfigStorage(folder + "settings.ini", "Main");
     }},
    {"MemIniFile",
     [](const std::string& folder) {
         return new TMemIniFileConfigStorage(folder + "mem.ini", "Main");
     }},
};

// The names become part of the test names, where only letters and digits are wanted; hence no
// blanks or hyphens in the list above.
INSTANTIATE_TEST_SUITE_P(Storages, ConfigStorageRoundTrip, ::testing::ValuesIn(kStorageKinds),
                         [](const auto& info) { return std::string(info.param.name); });

using RegistryConfigStorageTest = Zem::testing::RegistryTest;

TEST_F(RegistryConfigStorageTest, DeletingInAMissingKeyDoesNotCreateIt) {
    // The storage is allowed to create its key, which makes this a real check: only a write may
    // use that right, not a delete.
    TRegistryConfigStorage storage(reg::HKEY_CURRENT_USER, true, "Software\\Zem\\Absent");
    storage.DeleteValue("x");
    TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_READ);
    EXPECT_FALSE(registry.KeyExists("\\Software\\Zem\\Absent"));
}

TEST_F(RegistryConfigStorageTest, WritesFailUntilTheKeyExistsWithoutCreateKey) {
    // With false the storage never makes the key itself. The write fails until someone else has
    // created it, and the same object then succeeds without being made anew.
    TRegistryConfigStorage storage(reg::HKEY_CURRENT_USER, false, "Software\\Zem\\Later");
    EXPECT_FALSE(storage.WriteInteger("x", 1));
    TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_ALL_ACCESS);
    registry.OpenKey("\\Software\\Zem\\Later", true);
    EXPECT_TRUE(storage.WriteInteger("x", 1));
    // A key removed while the storage holds it open is noticed at the next call.
    registry.CloseKey();
    registry.DeleteKey("\\Software\\Zem\\Later");
    // The storage must not go on using the handle of the removed key, and it must not bring the
    // key back.
    EXPECT_FALSE(storage.WriteInteger("x", 2));
    std::int32_t i = 0;
    EXPECT_FALSE(storage.ReadInteger("x", i));
}

// A read of a missing key answers at once and creates nothing; once another storage makes the
// key and its value, the next read of the first one sees them.
TEST_F(RegistryConfigStorageTest, ReadsOfAMissingKeySeeItOnceItIsMade) {
    TRegistryConfigStorage reader(reg::HKEY_CURRENT_USER, true, "Software\\Zem\\Made");
    std::int32_t value = 7;
    EXPECT_FALSE(reader.ReadInteger("x", value));
    // The second read shows that the first one did not create the key or change the answer.
    EXPECT_FALSE(reader.ReadInteger("x", value));
    EXPECT_EQ(value, 7);
    TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_READ);
    EXPECT_FALSE(registry.KeyExists("\\Software\\Zem\\Made"));
    // The first storage must not remember for good that the key was missing, or its next read
    // would still fail after this write.
    TRegistryConfigStorage writer(reg::HKEY_CURRENT_USER, true, "Software\\Zem\\Made");
    EXPECT_TRUE(writer.WriteInteger("x", 42));
    EXPECT_TRUE(reader.ReadInteger("x", value));
    EXPECT_EQ(value, 42);
}

TEST_F(RegistryConfigStorageTest, FloatsAreEightBinaryBytesAndOtherSizesAreRefused) {
    TRegistryConfigStorage storage(reg::HKEY_CURRENT_USER, true, "Software\\Zem");
    storage.WriteFloat("F", 1.5);
    TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_ALL_ACCESS);
    registry.OpenKey("\\Software\\Zem", false);
    TRegistryValueType type;
    std::uint32_t size;
    ASSERT_TRUE(registry.TryGetDataInfo("F", type, size));
    EXPECT_EQ(type, TRegistryValueType::rtBinary);
    EXPECT_EQ(size, 8u);
    // Four bytes are half a double. Reading them as one would leave part of the result undefined,
    // so the size must be compared with 8 first.
    registry.PutData("Short", "abcd", TRegistryValueType::rtBinary, 4);
    registry.WriteString("Text", "1");
    double d = 0;
    EXPECT_FALSE(storage.ReadFloat("Short", d));
    std::int32_t i = 0;
    // The string "1" is not converted: the type of the stored value must fit the call.
    EXPECT_FALSE(storage.ReadInteger("Text", i));
}

TEST_F(RegistryConfigStorageTest, ThreadsShareOneWrappedStorage) {
    TThreadSafeConfigStorage storage(
        new TRegistryConfigStorage(reg::HKEY_CURRENT_USER, true, "Software\\Zem\\Threads"), true);
    std::vector<std::thread> threads;
    // The threads write under different names but through one object, so they compete for its open
    // key and not for the values. Each ends with i = 19, which is what must be left.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&storage, t] {
            for (int i = 0; i < 20; ++i) {
                storage.WriteInteger("T" + std::to_string(t), i);
                std::int32_t value = -1;
                // The value read here is not checked; the call is there to mix reads with the
                // writes of the other threads.
                storage.ReadInteger("T" + std::to_string(t), value);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < 4; ++t) {
        std::int32_t value = -1;
        EXPECT_TRUE(storage.ReadInteger("T" + std::to_string(t), value));
        EXPECT_EQ(value, 19);
    }
}

class IniConfigStorageTest : public ::testing::Test {
protected:
    Zem::testing::ScratchFolder m_folder;
};

// Fixes the exact text, since files written earlier must stay readable. Strings are quoted,
// Booleans are 1 or 0, and keys stand in the order in which they were written. A float is a whole
// number of 19 digits with an exponent and a trailing blank, so no decimal separator is needed:
// 1500000000000000000E-18 is 1.5, and -1000000000000000000E-21 is -0.001.
TEST_F(IniConfigStorageTest, FileFormOfValues) {
    const std::string file = m_folder.Path() + "a.ini";
    TIniFileConfigStorage storage(file, "S");
    storage.WriteString("Str", "x y");
    storage.WriteFloat("F", 1.5);
    storage.WriteFloat("G", -0.001);
    storage.WriteBool("B", true);
    storage.WriteInteger("I", 42);
    std::string text;
    ASSERT_TRUE(platform::ReadWholeFile(file, text));
    EXPECT_EQ(text,
              "[S]\r\nStr=\"x y\"\r\nF=1500000000000000000E-18 \r\nG=-1000000000000000000E-21 "
              "\r\nB=1\r\nI=42\r\n");
}

// Two processes writing 100 keys each into one INI file at once lose none of them: each call
// reads and rewrites the file under the lock between processes.
TEST_F(IniConfigStorageTest, TwoProcessesWritingOneFileLoseNothing) {
    const std::string file = m_folder.Path() + "shared.ini";
    // After the fork both processes run the same block, told apart by child, which is 0 in the new
    // process. The prefixes keep their keys different, so a lost key means that one process wrote
    // back a file it had read before the other's change.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    {
        TIniFile ini(file);
        const std::string prefix = child == 0 ? "child" : "parent";
        for (int i = 0; i < 100; ++i) {
            ini.WriteInteger("S", prefix + std::to_string(i), i);
        }
    }
    if (child == 0) {
        // _exit runs no destructors and no test code, so the child neither tears down the fixture
        // of the parent nor goes on with the remaining tests. The block above has already ended
        // its TIniFile.
        _exit(0);
    }
    int status = 0;
    // The keys are counted only after the child is done, and its status must show a normal end;
    // otherwise missing keys could have another cause.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    TIniFile ini(file);
    vcl::TStringList keys;
    ini.ReadSection("S", keys);
    EXPECT_EQ(keys.GetCount(), 200);
    EXPECT_EQ(ini.ReadInteger("S", "child99", -1), 99);
    EXPECT_EQ(ini.ReadInteger("S", "parent0", -1), 0);
}

TEST_F(IniConfigStorageTest, LongValuesAndHandEditedFiles) {
    const std::string file = m_folder.Path() + "b.ini";
    // Far longer than a usual line, so a read through a buffer of fixed size would cut it.
    const std::string longText(10000, 'z');
    {
        TIniFileConfigStorage storage(file, "S");
        EXPECT_TRUE(storage.WriteString("Long", longText));
    }
    // The file looks as a person might leave it: a comment, blanks around names and values, a
    // section name in another case, and values that do not fit their type.
    ASSERT_TRUE(platform::WriteFileAtomically(
        file + "2",
        "; comment\r\n[other]\r\nx=1\r\n[ s ]\r\n  i = 7 \r\nf=not a number\r\n"
        "b=yes\r\nblob=@@@@\r\nq='single'\r\n"));
    TIniFileConfigStorage storage(file, "S");
    std::string back;
    EXPECT_TRUE(storage.ReadString("Long", back));
    EXPECT_EQ(back, longText);

    TIniFileConfigStorage edited(file + "2", "S");
    std::int32_t i = 0;
    // The key "i" in "[ s ]" is found as "I" in "S": case and the blanks around both names do not
    // count, nor do those around the 7.
    EXPECT_TRUE(edited.ReadInteger("I", i));
    EXPECT_EQ(i, 7);
    double f = 5;
    // True only says that the key is there. Text that is no number gives 0, "yes" gives false and
    // "@@@@" gives an empty stream, and the start values 5 and true are overwritten. This differs
    // from a missing key, which leaves them alone.
    EXPECT_TRUE(edited.ReadFloat("f", f));
    EXPECT_EQ(f, 0);
    bool b = true;
    EXPECT_TRUE(edited.ReadBool("b", b));
    EXPECT_FALSE(b);
    vcl::TMemoryStream stream;
    EXPECT_TRUE(edited.ReadStream("blob", stream));
    EXPECT_EQ(stream.GetSize(), 0);
    std::string q;
    EXPECT_TRUE(edited.ReadString("q", q));
    EXPECT_EQ(q, "single");
    EXPECT_FALSE(edited.ReadInteger("x", i));  // another section's key
    edited.WriteInteger("New", 1);
    std::string after;
    ASSERT_TRUE(platform::ReadWholeFile(file + "2", after));
    // The rewrite after the new key must keep lines that are not keys. The first 11 characters are
    // the comment of 9 and its line break.
    EXPECT_EQ(after.substr(0, 11), "; comment\r\n");
}

// A settings file of junk bytes reads as missing or odd values, never as a crash.
TEST_F(IniConfigStorageTest, ADamagedFileIsReadWithoutHarm) {
    std::string junk;
    for (int i = 0; i < 4096; ++i) {
        // 7919 is odd, so the 4096 bytes hold each byte value 16 times, zero bytes and line breaks
        // included.
        junk += static_cast<char>((i * 7919) % 256);
    }
    // A readable section follows the junk, with empty names, a stream value that cannot be
    // decoded, a number too large for 32 bits and a header without its closing bracket.
    junk += "\r\n[S]\r\n=\r\n==x\r\nblob=\xFF\xFE=\r\nn=99999999999999999999\r\n[S\r\n";
    const std::string file = m_folder.Path() + "junk.ini";
    ASSERT_TRUE(platform::WriteFileAtomically(file, junk));
    TIniFileConfigStorage storage(file, "S");
    vcl::TMemoryStream stream;
    EXPECT_TRUE(storage.ReadStream("blob", stream));
    std::int32_t n = 5;
    EXPECT_TRUE(storage.ReadInteger("n", n));
    // The number does not fit, so the result is 0 and not a cut-off part of it; the key still
    // counts as found.
    EXPECT_EQ(n, 0);
    std::u16string wide;
    EXPECT_FALSE(storage.ReadWideString("missing", wide));
    // The storage must still be able to add a key to such a file and find it again.
    EXPECT_TRUE(storage.WriteInteger("after", 1));
    EXPECT_TRUE(storage.ReadInteger("after", n));
    EXPECT_EQ(n, 1);
}

TEST_F(IniConfigStorageTest, MemoryStorageWritesOnlyWithAFileName) {
    vcl::TStringList lines;
    lines.Add("[S]");
    lines.Add("a=1");
    // The lines take the place of a file. The storage gets no file name, so what is written to it
    // can be read back from the same object but has no file to go to.
    auto storage = TMemIniFileConfigStorage::CreateFromStrings(lines, "S");
    std::int32_t a = 0;
    EXPECT_TRUE(storage->ReadInteger("a", a));
    EXPECT_EQ(a, 1);
    EXPECT_TRUE(storage->WriteString("b", "two"));
    std::string b;
    EXPECT_TRUE(storage->ReadString("b", b));
    EXPECT_EQ(b, "two");
    EXPECT_TRUE(storage->GetFileName().empty());
}

class OverrideTest : public Zem::testing::RegistryTest {};

TEST_F(OverrideTest, ResourceValuesWinOverTheRegistryForReadsOnly) {
    // The text is laid out like a registry export, with one section for each root and path. Both
    // roots carry an Interval, so 30 and not 99 shows that the section is chosen by the root of
    // the wrapped storage.
    static const char kText[] =
        "[HKEY_CURRENT_USER\\Software\\Zem\\Branded]\r\nUpdateUrl=https://updates.example\r\n"
        "Interval=30\r\n[HKEY_LOCAL_MACHINE\\Software\\Zem\\Branded]\r\nInterval=99\r\n";
    // The resource has to exist before the storage that looks for it by name. The size leaves out
    // the closing zero of the array.
    TModuleResource resource("RC_DATA", "CONFIGOVERRIDE", kText, sizeof kText - 1);
    TRessourceOverridenRegistryConfigStorage storage(
        new TRegistryConfigStorage(reg::HKEY_CURRENT_USER, true, "Software\\Zem\\Branded"),
        "CONFIGOVERRIDE");
    ASSERT_TRUE(storage.HasOverride());
    // A second storage on the same key without the override shows what the registry itself holds.
    TRegistryConfigStorage plain(reg::HKEY_CURRENT_USER, true, "Software\\Zem\\Branded");
    plain.WriteInteger("Interval", 5);
    plain.WriteInteger("Other", 6);

    std::int32_t interval = 0;
    EXPECT_TRUE(storage.ReadInteger("Interval", interval));
    EXPECT_EQ(interval, 30);
    std::string url;
    EXPECT_TRUE(storage.ReadString("UpdateUrl", url));
    EXPECT_EQ(url, "https://updates.example");
    std::int32_t other = 0;
    // The resource has no value of this name, so the read goes on to the registry.
    EXPECT_TRUE(storage.ReadInteger("Other", other));
    EXPECT_EQ(other, 6);

    // The write reaches the registry, as plain shows, but reading through the override still gives
    // 30. Code that writes a value and reads it back must expect this.
    EXPECT_TRUE(storage.WriteInteger("Interval", 7));
    EXPECT_TRUE(plain.ReadInteger("Interval", interval));
    EXPECT_EQ(interval, 7);
    EXPECT_TRUE(storage.ReadInteger("Interval", interval));
    EXPECT_EQ(interval, 30);
}

// Without the resource the wrapper must act as the plain storage does, for writing, reading and
// deleting alike.
TEST_F(OverrideTest, WithoutTheResourceTheRegistryAnswers) {
    TRessourceOverridenRegistryConfigStorage storage(
        new TRegistryConfigStorage(reg::HKEY_CURRENT_USER, true, "Software\\Zem\\Plain"),
        "NO_SUCH_RESOURCE");
    EXPECT_FALSE(storage.HasOverride());
    EXPECT_TRUE(storage.WriteString("k", "v"));
    std::string v;
    EXPECT_TRUE(storage.ReadString("k", v));
    EXPECT_EQ(v, "v");
    storage.DeleteValue("k");
    EXPECT_FALSE(storage.ReadString("k", v));
}

}  // namespace
}  // namespace Zem
