/*
 * Exercises the registry store through its key and value calls, with a store folder of its own for
 * each test. Results are checked through the same calls, in the raw .reg files, and again after
 * SetStoreFolder has made the store drop its cached tree. Tests about several writers fork a child
 * that shares the folder, and pipes or waitpid fix the order of the two sides. Write hooks, the
 * coarse time switch and the damage reporter are process-wide settings, so a test that sets one in
 * the parent has to reset it before it ends.
 */
#include "platform/RegistryStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "RegistryTestFolder.h"
#include "platform/RegistryFile.h"
#include "platform/SystemError.h"
#include "vreltest/Descriptors.h"

namespace {

using namespace platform::registry;

// A file that is missing or cannot be opened gives an empty string, so a check that some text is
// absent also passes when there is no file at all.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Uses EXPECT because the ASSERT macros return without a value, which a function returning a
// handle cannot do. A failure is recorded and the test goes on with whatever the handle holds.
HKEY Create(const std::string& path, std::uint32_t access = KEY_ALL_ACCESS) {
    HKEY key = nullptr;
    EXPECT_EQ(CreateKey(HKEY_CURRENT_USER, path, access, &key), 0u);
    return key;
}

// Asks for the size with a null buffer first and then reads into a buffer of that size. A failed
// first call comes back as text, such as "<error 2>", so that callers can compare it like data. In
// that case the caller's type is left as it was; it is filled by the second call.
std::string Query(HKEY key, const std::string& name, std::uint32_t* type = nullptr,
                  bool wide = false) {
    std::uint32_t size = 0;
    std::uint32_t storedType = 0;
    const std::uint32_t first = wide ? QueryValueWide(key, name, &storedType, nullptr, &size)
                                     : QueryValue(key, name, &storedType, nullptr, &size);
    if (first != 0) {
        return "<error " + std::to_string(first) + ">";
    }
    std::string data(size, '\0');
    const std::uint32_t second = wide ? QueryValueWide(key, name, type, data.data(), &size)
                                      : QueryValue(key, name, type, data.data(), &size);
    EXPECT_EQ(second, 0u);
    return data;
}

class RegistryStoreTest : public ::testing::Test {
protected:
    void SetUp() override { m_folder = RegistryTest::FreshStoreFolder(); }
    std::string m_folder;
};

TEST_F(RegistryStoreTest, EveryTypeRoundTripsThroughTheFile) {
    HKEY key = Create("Software\\Talvoren\\ZoderizEderer");
    // The number's own memory is stored, so on a little-endian machine the bytes read back below
    // are EF BE AD DE.
    const std::uint32_t dword = 0xDEADBEEF;
    const std::uint64_t qword = 0x0123456789ABCDEFull;
    const std::string binary("\x00\x01\xFF\x7F", 4);
    const std::string text = "caf\xC3\xA9 \"quoted\" back\\slash";
    // Nine bytes: "one" and its zero make four, "two" and its zero four more, and the last zero
    // ends the list.
    const std::string multi("one\0two\0\0", 9);
    EXPECT_EQ(SetValue(key, "Dword", REG_DWORD, &dword, 4), 0u);
    EXPECT_EQ(SetValue(key, "Qword", REG_QWORD, &qword, 8), 0u);
    EXPECT_EQ(SetValue(key, "Binary", REG_BINARY, binary.data(), 4), 0u);
    EXPECT_EQ(
        SetValue(key, "Text", REG_SZ, text.c_str(), static_cast<std::uint32_t>(text.size() + 1)),
        0u);
    EXPECT_EQ(SetValue(key, "Expand", REG_EXPAND_SZ, "%HOME%/x", 9), 0u);
    EXPECT_EQ(SetValue(key, "Multi", REG_MULTI_SZ, multi.data(), 9), 0u);
    // The value with the empty name is the key's default value, which the file spells as @ instead
    // of a quoted name.
    EXPECT_EQ(SetValue(key, "", REG_SZ, "default", 8), 0u);
    EXPECT_EQ(SetValue(key, "Empty", REG_BINARY, nullptr, 0), 0u);
    CloseKey(key);

    // The returned path is dropped on purpose: m_folder must still name the first folder, since
    // the next line moves the store back to it.
    RegistryTest::FreshStoreFolder();  // forget the cache ...
    SetStoreFolder(m_folder);          // ... and read the same file again
    // The path is spelled in another case than at creation, so this also checks that key lookup
    // ignores case. The same goes for "dword" below.
    ASSERT_EQ(OpenKey(HKEY_CURRENT_USER, "SOFTWARE\\talvoren\\zoderizederer", KEY_READ, &key), 0u);
    std::uint32_t type = 0;
    EXPECT_EQ(Query(key, "dword", &type), std::string("\xEF\xBE\xAD\xDE", 4));
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(Query(key, "Qword", &type), std::string("\xEF\xCD\xAB\x89\x67\x45\x23\x01", 8));
    EXPECT_EQ(type, REG_QWORD);
    EXPECT_EQ(Query(key, "Binary", &type), binary);
    EXPECT_EQ(Query(key, "Text", &type), text + '\0');
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(Query(key, "Expand", &type), std::string("%HOME%/x\0", 9));
    EXPECT_EQ(type, REG_EXPAND_SZ);
    EXPECT_EQ(Query(key, "Multi", &type), multi);
    EXPECT_EQ(Query(key, ""), std::string("default\0", 8));
    EXPECT_EQ(Query(key, "Empty"), "");
    // Wide reads give the stored UTF-16.
    EXPECT_EQ(Query(key, "", nullptr, true), std::string("d\0e\0f\0a\0u\0l\0t\0\0\0", 16));
    CloseKey(key);

    const std::string file = ReadFile(m_folder + "HKEY_CURRENT_USER.reg");
    // Searching backwards from position 0 can match at the start alone, so this tests that the
    // file begins with the header.
    EXPECT_EQ(file.rfind("Windows Registry Editor Version 5.00\n", 0), 0u);
    EXPECT_NE(file.find("[HKEY_CURRENT_USER\\Software\\Talvoren\\ZoderizEderer]"),
              std::string::npos);
    EXPECT_NE(file.find("\"Text\"=\"caf\xC3\xA9 \\\"quoted\\\" back\\\\slash\""),
              std::string::npos);
    EXPECT_NE(file.find("\"Dword\"=dword:deadbeef"), std::string::npos);
    EXPECT_NE(file.find("@=\"default\""), std::string::npos);
}

TEST_F(RegistryStoreTest, StringsAreBinarySafe) {
    HKEY key = Create("Safe");
    const std::string zeros("a\0b\0\0\0c\0", 8);  // UTF-16 "a", "b", zero, "c" without terminator
    EXPECT_EQ(SetValueWide(key, "Zeros", REG_SZ, zeros.data(), 8), 0u);
    // Three bytes are one and a half UTF-16 units. The odd byte has to survive the file, neither
    // cut off nor padded to four.
    const std::string odd("x\0y", 3);
    EXPECT_EQ(SetValueWide(key, "Odd", REG_SZ, odd.data(), 3), 0u);
    // A line break cannot stand inside a quoted string in the file, so this text needs the hex
    // form to come back unchanged.
    const std::string lines = "line one\r\nline two";
    EXPECT_EQ(
        SetValue(key, "Lines", REG_SZ, lines.c_str(), static_cast<std::uint32_t>(lines.size() + 1)),
        0u);
    CloseKey(key);
    // Setting the same folder again makes the store forget its tree, so the reads below come from
    // the file and not from memory.
    SetStoreFolder(m_folder);
    ASSERT_EQ(OpenKey(HKEY_CURRENT_USER, "Safe", KEY_READ, &key), 0u);
    EXPECT_EQ(Query(key, "Zeros", nullptr, true), zeros);
    EXPECT_EQ(Query(key, "Odd", nullptr, true), odd);
    EXPECT_EQ(Query(key, "Lines"), lines + '\0');
    CloseKey(key);
}

TEST_F(RegistryStoreTest, MissingValuesSmallBuffersAndAccess) {
    HKEY key = Create("Access");
    EXPECT_EQ(SetValue(key, "V", REG_BINARY, "12345", 5), 0u);
    char small[2];
    std::uint32_t size = sizeof small;
    // The value has five bytes and the buffer two. The call fails but still sets the size to 5,
    // which tells a caller how much to allocate for a second try.
    EXPECT_EQ(QueryValue(key, "V", nullptr, small, &size), platform::kErrorMoreData);
    EXPECT_EQ(size, 5u);
    size = 0;
    EXPECT_EQ(QueryValue(key, "Nope", nullptr, nullptr, &size), platform::kErrorFileNotFound);
    EXPECT_EQ(DeleteValue(key, "Nope"), platform::kErrorFileNotFound);
    CloseKey(key);

    HKEY readOnly = nullptr;
    // Rights belong to the handle, not to the key: this one may query values, so setting, deleting
    // and creating a sub-key through it are each refused, although the key was created with full
    // access.
    ASSERT_EQ(OpenKey(HKEY_CURRENT_USER, "Access", KEY_QUERY_VALUE, &readOnly), 0u);
    EXPECT_EQ(SetValue(readOnly, "W", REG_BINARY, "1", 1), platform::kErrorAccessDenied);
    EXPECT_EQ(DeleteValue(readOnly, "V"), platform::kErrorAccessDenied);
    HKEY child = nullptr;
    EXPECT_EQ(CreateKey(readOnly, "Child", KEY_ALL_ACCESS, &child), platform::kErrorAccessDenied);
    CloseKey(readOnly);
    // The same call that was denied while the handle was open now gives the invalid handle error,
    // so the handle is checked before its rights.
    EXPECT_EQ(SetValue(readOnly, "W", REG_BINARY, "1", 1), platform::kErrorInvalidHandle);
    EXPECT_EQ(OpenKey(HKEY_CURRENT_USER, "Missing\\Key", KEY_READ, &child),
              platform::kErrorFileNotFound);
    // A root that nothing was written to behaves as an empty one: the sub-key is not found, and
    // the root handle itself is accepted.
    EXPECT_EQ(OpenKey(HKEY_USERS, "x", KEY_READ, &child), platform::kErrorFileNotFound);
}

TEST_F(RegistryStoreTest, EnumerationInfoAndDeletion) {
    HKEY parent = Create("Parent");
    HKEY child = nullptr;
    bool created = false;
    // Creates "beta" on the way to "Deep". Both the enumeration and the sub-key count below rely
    // on that intermediate key.
    EXPECT_EQ(CreateKey(parent, "beta\\Deep", KEY_ALL_ACCESS, &child, &created), 0u);
    EXPECT_TRUE(created);
    CloseKey(child);
    EXPECT_EQ(CreateKey(parent, "Alpha", KEY_ALL_ACCESS, &child, &created), 0u);
    CloseKey(child);
    // Differs from "Alpha" in case alone, so the existing key is opened, created is set to false,
    // and the first spelling stays.
    EXPECT_EQ(CreateKey(parent, "ALPHA", KEY_ALL_ACCESS, &child, &created), 0u);
    EXPECT_FALSE(created);
    CloseKey(child);
    SetValue(parent, "Second", REG_BINARY, "1", 1);
    SetValue(parent, "First", REG_BINARY, "123", 3);
    SetValue(parent, "second", REG_BINARY, "22", 2);  // the same value, rewritten

    std::string name;
    // Sub-keys come in name order, not in order of creation: "beta" was made first but stands
    // second. Values, checked further down, keep the order in which they were first set.
    EXPECT_EQ(EnumKey(parent, 0, &name), 0u);
    EXPECT_EQ(name, "Alpha");
    EXPECT_EQ(EnumKey(parent, 1, &name), 0u);
    EXPECT_EQ(name, "beta");
    EXPECT_EQ(EnumKey(parent, 2, &name), platform::kErrorNoMoreItems);
    EXPECT_EQ(EnumValue(parent, 0, &name), 0u);
    // Rewriting the value as "second" kept both its place and its first spelling.
    EXPECT_EQ(name, "Second");
    EXPECT_EQ(EnumValue(parent, 1, &name), 0u);
    EXPECT_EQ(name, "First");
    EXPECT_EQ(EnumValue(parent, 2, &name), platform::kErrorNoMoreItems);

    KeyInfo info;
    ASSERT_EQ(QueryKeyInfo(parent, &info), 0u);
    EXPECT_EQ(info.subKeys, 2u);
    EXPECT_EQ(info.values, 2u);
    // The maxima count without terminators: "Alpha" has 5 characters, "Second" has 6, and the
    // longest data is the 3 bytes of "First", since "Second" was rewritten with 2.
    EXPECT_EQ(info.maxSubKeyLength, 5u);
    EXPECT_EQ(info.maxValueNameLength, 6u);
    EXPECT_EQ(info.maxValueLength, 3u);
    EXPECT_GT(info.lastWriteTime, 116444736000000000ull);  // after 1970

    HKEY deep = nullptr;
    // This handle is opened before the key is deleted, to show what a handle to a deleted key
    // gives: an error of its own, different from the one for a closed handle.
    ASSERT_EQ(OpenKey(parent, "beta\\deep", KEY_READ, &deep), 0u);
    EXPECT_EQ(DeleteKey(parent, "beta"), platform::kErrorAccessDenied);  // it has a sub-key
    // Deletion goes from the inside out. Once "Deep" is gone "beta" has no sub-key left, and the
    // same call that was refused above succeeds.
    EXPECT_EQ(DeleteKey(parent, "beta\\Deep"), 0u);
    EXPECT_EQ(QueryKeyInfo(deep, &info), platform::kErrorKeyDeleted);
    EXPECT_EQ(DeleteKey(parent, "beta"), 0u);
    EXPECT_EQ(DeleteKey(parent, "beta"), platform::kErrorFileNotFound);
    CloseKey(deep);
    CloseKey(parent);
}

TEST_F(RegistryStoreTest, RootsAreKeptApart) {
    HKEY machine = nullptr;
    ASSERT_EQ(CreateKey(HKEY_LOCAL_MACHINE, "Software\\X", KEY_ALL_ACCESS, &machine), 0u);
    SetValue(machine, "Where", REG_SZ, "machine", 8);
    CloseKey(machine);
    HKEY user = nullptr;
    // The same path exists under the other root, so finding it here would mean that the two trees
    // are mixed.
    EXPECT_EQ(OpenKey(HKEY_CURRENT_USER, "Software\\X", KEY_READ, &user),
              platform::kErrorFileNotFound);
    EXPECT_NE(
        ReadFile(m_folder + "HKEY_LOCAL_MACHINE.reg").find("[HKEY_LOCAL_MACHINE\\Software\\X]"),
        std::string::npos);
}

TEST_F(RegistryStoreTest, TwoProcessesWritingAtOnceLoseNothing) {
    HKEY key = Create("Shared");
    CloseKey(key);
    // From here on both processes run the same code, each with its own copy of the store's memory.
    // Each opens its own handle and writes 100 values under its own prefix. If one wrote back a
    // tree it had cached before the other's last write, values would vanish and the total would
    // fall short of 200.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    const char* prefix = child == 0 ? "child" : "parent";
    HKEY mine = nullptr;
    if (OpenKey(HKEY_CURRENT_USER, "Shared", KEY_ALL_ACCESS, &mine) != 0) {
        if (child == 0) {
            _exit(1);
        }
    }
    for (int i = 0; i < 100; ++i) {
        const std::string name = std::string(prefix) + std::to_string(i);
        // A failure in the child is passed on as its exit code, since its test results are not
        // seen by the parent. A write that fails in the parent shows up as a missing value in the
        // count.
        if (SetValue(mine, name, REG_DWORD, &i, 4) != 0 && child == 0) {
            _exit(2);
        }
    }
    CloseKey(mine);
    if (child == 0) {
        // The child leaves with _exit, so that it does not return into the test runner and run the
        // remaining tests a second time.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_EQ(OpenKey(HKEY_CURRENT_USER, "Shared", KEY_READ, &key), 0u);
    KeyInfo info;
    ASSERT_EQ(QueryKeyInfo(key, &info), 0u);
    EXPECT_EQ(info.values, 200u);
    CloseKey(key);
}

// Reads the root's file as another process would see it: every line must be understood.
void ExpectWholeFile(const std::string& folder) {
    platform::registry::StoredKey root;
    // Starts at -1, so that the check for 0 also fails if the parser does not set the count.
    int skipped = -1;
    platform::registry::ParseRegistryFile(ReadFile(folder + "HKEY_CURRENT_USER.reg"),
                                          "HKEY_CURRENT_USER", root, &skipped);
    EXPECT_EQ(skipped, 0);
}

// A writer killed at a moment chosen by a seeded draw (after 1 to 12 writes, while it keeps
// writing) never leaves a torn file.
TEST_F(RegistryStoreTest, AKilledWriterNeverLeavesATornFile) {
    HKEY key = Create("Killed");
    SetValue(key, "Initial", REG_SZ, "yes", 4);
    CloseKey(key);
    // The fixed seed gives the same sequence of draws on each run with the same standard library,
    // though the exact moment of the kill still depends on scheduling.
    std::mt19937 draw(20261227);
    for (int round = 0; round < 30; ++round) {
        const int writesBeforeKill = std::uniform_int_distribution<int>(1, 12)(draw);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            HKEY writer = nullptr;
            OpenKey(HKEY_CURRENT_USER, "Killed", KEY_ALL_ACCESS, &writer);
            const std::string big(4000, 'x');
            // Has no exit: the child keeps rewriting the file until the signal ends it. Fifty
            // names used in turn, each with 4000 characters, keep the file large enough for a
            // rewrite to take time without letting it grow for ever.
            for (int i = 0;; ++i) {
                SetValue(writer, "Big" + std::to_string(i % 50), REG_SZ, big.c_str(), 4001);
                // Sends its byte once, after the chosen number of writes, and carries on. The kill
                // can therefore land in the middle of a later write.
                if (i + 1 == writesBeforeKill) {
                    (void)!write(ready[1], "r", 1);
                }
            }
        }
        char byte;
        // Blocks until the child has done its writes; killing earlier could hit it before it had
        // written anything.
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        kill(child, SIGKILL);
        // Waits until the child is really gone, so that nothing changes the file while it is
        // checked. It also clears the ended process from the system's table.
        waitpid(child, nullptr, 0);
        close(ready[0]);
        close(ready[1]);

        ExpectWholeFile(m_folder);
        // Drops the parent's tree, so that "Initial" is looked up in what the killed writer left
        // on disk.
        SetStoreFolder(m_folder);
        ASSERT_EQ(OpenKey(HKEY_CURRENT_USER, "Killed", KEY_READ, &key), 0u);
        EXPECT_EQ(Query(key, "Initial"), std::string("yes\0", 4));
        CloseKey(key);
    }
}

// Collects what the damage reporter is told. The members are static because the reporter is passed
// as a plain function pointer, which has no object to store into. Entry i of both lists belongs to
// the same report, and a test has to clear them before use.
struct DamageReports {
    static void Report(const std::string& fileName, int skippedLines) {
        files.push_back(fileName);
        lines.push_back(skippedLines);
    }
    static inline std::vector<std::string> files;
    static inline std::vector<int> lines;
};

namespace {
// The number of steps still let through before the kill. With 5, five steps pass and the sixth
// raises the signal; with 0 the first one does. The initial -1 does not reach 0 by counting down,
// so the hook stays harmless until a test sets a number.
int g_stepsLeft = -1;
void DieAtStep(WriteStep) {
    if (g_stepsLeft-- == 0) {
        raise(SIGKILL);
    }
}
}  // namespace

// A writer killed at every step of a rewrite, drawn over many rounds: each write is there after
// the kill exactly when the new file had taken the old one's name, for a reader that had the
// tree cached as well as for a fresh one, and with file times too coarse to tell versions apart.
TEST_F(RegistryStoreTest, AWriterKilledAtAnyStepLeavesTheLastWholeWrite) {
    constexpr int kSteps = 4;  // the steps of WriteStep
    // Makes file times useless for telling versions apart, so the store has to notice another
    // process's write by other means. It has to be switched off at the end, as it would carry over
    // into later tests.
    SetCoarseFileStampsForTests(true);
    HKEY key = Create("Steps");
    std::mt19937 draw(4711);
    for (int round = 0; round < 60; ++round) {
        // Three writes of four steps give cuts from 0 to 11, so the kill falls inside the child's
        // work. This needs each write to go through all its steps, which holds because the values
        // differ from round to round and no set is skipped as unchanged.
        const int cut = std::uniform_int_distribution<int>(0, 3 * kSteps - 1)(draw);
        ASSERT_EQ(SetValue(key, "Round", REG_DWORD, &round, 4), 0u);  // the parent's cached tree
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            g_stepsLeft = cut;
            // Set after the fork, so the hook exists in the child alone and the parent's own
            // writes are not cut.
            SetWriteHookForTests(DieAtStep);
            for (int i = 0; i < 3; ++i) {
                const std::uint32_t value = static_cast<std::uint32_t>(round * 10 + i);
                SetValue(key, "W" + std::to_string(i), REG_DWORD, &value, 4);
            }
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A normal exit would mean that the child took fewer steps than the cut expects, and the
        // sums below would then be wrong.
        ASSERT_TRUE(WIFSIGNALED(status));
        ExpectWholeFile(m_folder);
        // The last write that must be visible, or -1 for none. A write counts once its fourth step
        // is reached, since the new file then has its name. Cut 5 gives 5 / 4 = 1 with remainder
        // 1, so W0 is the last whole one; cut 7 has remainder 3, so W1 counts too; cut 2 gives -1.
        const int lastWhole = cut / kSteps - (cut % kSteps == kSteps - 1 ? 0 : 1);
        // The first pass reads through the tree the parent cached before the fork, which must be
        // recognised as out of date. The second reads after that tree was dropped, and both must
        // agree.
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < 3; ++i) {
                std::uint32_t value = 0;
                std::uint32_t size = 4;
                const std::uint32_t error =
                    QueryValue(key, "W" + std::to_string(i), nullptr, &value, &size);
                if (i <= lastWhole) {
                    EXPECT_EQ(error, 0u) << "round " << round << " cut " << cut << " W" << i;
                    EXPECT_EQ(value, static_cast<std::uint32_t>(round * 10 + i));
                } else if (error == 0) {
                    // What an earlier round wrote.
                    EXPECT_LT(value, static_cast<std::uint32_t>(round * 10)) << "round " << round;
                }
            }
            SetStoreFolder(m_folder);  // the second pass reads afresh
        }
    }
    CloseKey(key);
    SetCoarseFileStampsForTests(false);
}

// Coarse file times: "A reads, B makes two writes that keep the size, A writes" keeps B's writes.
TEST_F(RegistryStoreTest, WritesThatKeepTheSizeAreSeenWithCoarseFileTimes) {
    SetCoarseFileStampsForTests(true);
    HKEY key = Create("Coarse");
    ASSERT_EQ(SetValue(key, "B", REG_SZ, "B000", 5), 0u);
    for (int round = 1; round <= 20; ++round) {
        // Reading here fills the parent's cache before the child writes, which is the stale state
        // the test is about.
        ASSERT_EQ(Query(key, "B").size(), 5u);  // A has the tree cached
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            char text[8];
            for (int i = 0; i < 2; ++i) {
                // The remainder keeps the number at three digits, so the text with its terminator
                // has 5 bytes in each round and the size of the value gives no hint of a change.
                // Round 1 writes B002 and then B003.
                std::snprintf(text, sizeof text, "B%03d", (round * 2 + i) % 1000);
                if (SetValue(key, "B", REG_SZ, text, 5) != 0) {
                    _exit(1);
                }
            }
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // Writes another value of the same key. If the parent built the new file from its cached
        // tree, the child's B would be put back to the older text.
        ASSERT_EQ(SetValue(key, "A" + std::to_string(round), REG_DWORD, &round, 4), 0u);
        char expected[8];
        std::snprintf(expected, sizeof expected, "B%03d", (round * 2 + 1) % 1000);
        EXPECT_EQ(Query(key, "B"), std::string(expected, 5)) << "round " << round;
    }
    SetStoreFolder(m_folder);
    // The last round is 20, and its second write has the number 20 * 2 + 1 = 41.
    EXPECT_EQ(Query(key, "B"), std::string("B041\0", 5));
    KeyInfo info;
    ASSERT_EQ(QueryKeyInfo(key, &info), 0u);
    // The 20 values A1 to A20, and B.
    EXPECT_EQ(info.values, 21u);
    CloseKey(key);
    SetCoarseFileStampsForTests(false);
}

int g_writesBegun = 0;
// Counts at the first step of a write, so a write that was begun but not finished would count as
// well.
void CountWrites(WriteStep step) {
    if (step == WriteStep::kBegin) {
        ++g_writesBegun;
    }
}

// Setting a value to what it holds writes no file; any other set writes one, including a set
// back to the value this process last saw after another process changed it.
TEST_F(RegistryStoreTest, ASetThatChangesNothingWritesNothing) {
    struct Row {
        const char* name;
        std::uint32_t type;
        std::string data;
        int writes;
    };
    const std::uint32_t dword = 7;
    const std::string dwordBytes(reinterpret_cast<const char*>(&dword), 4);
    const std::vector<Row> rows = {
        {"the same string", REG_SZ, std::string("Same\0", 5), 0},
        {"another string", REG_SZ, std::string("Else\0", 5), 1},
        {"the same bytes as another type", REG_EXPAND_SZ, std::string("Same\0", 5), 1},
        {"a longer value", REG_SZ, std::string("Samer\0", 6), 1},
        {"a number's bytes", REG_BINARY, dwordBytes, 1},
    };
    HKEY key = Create("Unchanged");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Puts the starting value back before the hook is set, so this write is not part of the
        // count.
        ASSERT_EQ(SetValue(key, "V", REG_SZ, "Same", 5), 0u);
        g_writesBegun = 0;
        SetWriteHookForTests(CountWrites);
        EXPECT_EQ(SetValue(key, "V", row.type, row.data.data(),
                           static_cast<std::uint32_t>(row.data.size())),
                  0u);
        // Unhooked before the check, so that the set at the top of the next row is not counted
        // either.
        SetWriteHookForTests(nullptr);
        EXPECT_EQ(g_writesBegun, row.writes);
        std::uint32_t type = 0;
        EXPECT_EQ(Query(key, "V", &type), row.data);
        EXPECT_EQ(type, row.type);
    }
    // Another process changes the value; this one sets it back to what it saw before.
    ASSERT_EQ(SetValue(key, "V", REG_SZ, "Same", 5), 0u);
    // After the child's write the file holds "Else", while the parent last saw "Same". Comparing
    // the new value with the parent's old tree alone would find no change and skip the write,
    // leaving "Else" in place; the expected count of 1 rules that out.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        _exit(SetValue(key, "V", REG_SZ, "Else", 5) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    g_writesBegun = 0;
    SetWriteHookForTests(CountWrites);
    EXPECT_EQ(SetValue(key, "V", REG_SZ, "Same", 5), 0u);
    SetWriteHookForTests(nullptr);
    EXPECT_EQ(g_writesBegun, 1);
    SetStoreFolder(m_folder);  // read from the file again
    EXPECT_EQ(Query(key, "V"), std::string("Same\0", 5));
    CloseKey(key);
}

int g_renames = 0;
// Counts new files that have taken the old one's name, so it tells how many times a root's file
// was really replaced.
void CountRenames(WriteStep step) {
    if (step == WriteStep::kRenamed) {
        ++g_renames;
    }
}

// Reads the number that the root's lock file keeps in its first eight bytes, lowest byte first.
// The loop runs from the last byte to the first: the bytes 02 01 give 1, then 1 * 256 + 2 = 258. A
// missing file gives 0 and a shorter one is read as far as it goes.
std::uint64_t Generation(const std::string& folder, const char* root) {
    const std::string bytes = ReadFile(folder + root + ".lock");
    std::uint64_t generation = 0;
    for (std::size_t i = std::min<std::size_t>(bytes.size(), 8); i-- > 0;) {
        generation = generation << 8 | static_cast<unsigned char>(bytes[i]);
    }
    return generation;
}

std::string Dword(std::uint32_t value) {
    return std::string(reinterpret_cast<const char*>(&value), 4);
}

// Every kind of write inside a batch is read back from memory, and each root's file is
// written once, with one new generation, when the batch ends; a batch inside it joins it.
TEST_F(RegistryStoreTest, ABatchWritesEachFileOnceWhenItEnds) {
    HKEY existing = Create("Batch\\Old");
    const std::uint32_t one = 1;
    ASSERT_EQ(SetValue(existing, "Gone", REG_DWORD, &one, 4), 0u);
    CloseKey(existing);
    // Taken before the batch, so that the checks at the end measure what the batch alone added.
    const std::uint64_t userGeneration = Generation(m_folder, "HKEY_CURRENT_USER");
    const std::uint64_t machineGeneration = Generation(m_folder, "HKEY_LOCAL_MACHINE");
    const std::uint64_t changes = LocalChangeCount();
    g_renames = 0;
    SetWriteHookForTests(CountRenames);
    {
        WriteBatch batch;
        HKEY key = Create("Batch\\New");
        for (std::uint32_t i = 0; i < 20; ++i) {
            ASSERT_EQ(SetValue(key, "N" + std::to_string(i), REG_DWORD, &i, 4), 0u);
        }
        ASSERT_EQ(SetValue(key, "Text", REG_SZ, "first", 6), 0u);
        {
            // Finishing the inner batch succeeds but must not write, as the outer one is still
            // open; the rename count of 0 further down covers this.
            WriteBatch inner;
            ASSERT_EQ(SetValue(key, "Text", REG_SZ, "second", 7), 0u);
            EXPECT_EQ(inner.Finish(), 0u);
        }
        HKEY old = nullptr;
        ASSERT_EQ(OpenKey(HKEY_CURRENT_USER, "Batch\\Old", KEY_ALL_ACCESS, &old), 0u);
        ASSERT_EQ(DeleteValue(old, "Gone"), 0u);
        CloseKey(old);
        ASSERT_EQ(DeleteKey(HKEY_CURRENT_USER, "Batch\\Old"), 0u);
        HKEY machine = nullptr;
        ASSERT_EQ(CreateKey(HKEY_LOCAL_MACHINE, "Batch", KEY_ALL_ACCESS, &machine), 0u);
        ASSERT_EQ(SetValue(machine, "M", REG_DWORD, &one, 4), 0u);
        CloseKey(machine);

        EXPECT_EQ(g_renames, 0);
        // The change count moves with the change in memory, not with the file, so code that
        // watches it learns of a batch's changes before they are written.
        EXPECT_GT(LocalChangeCount(), changes);
        EXPECT_EQ(Query(key, "N7"), Dword(7));
        EXPECT_EQ(Query(key, "Text"), std::string("second\0", 7));
        HKEY gone = nullptr;
        EXPECT_EQ(OpenKey(HKEY_CURRENT_USER, "Batch\\Old", KEY_READ, &gone), 2u);
        CloseKey(key);
        // Reads the file directly, past the store, to show that the new key exists in memory alone
        // so far.
        EXPECT_EQ(ReadFile(m_folder + "HKEY_CURRENT_USER.reg").find("New"), std::string::npos);
        EXPECT_EQ(batch.Finish(), 0u);
        EXPECT_EQ(g_renames, 2);        // one per root
        // A second call has nothing left to write and reports success. The destructor at the end
        // of the scope must not write again either, which the count after it checks.
        EXPECT_EQ(batch.Finish(), 0u);  // once only
    }
    SetWriteHookForTests(nullptr);
    EXPECT_EQ(g_renames, 2);
    // More than twenty changes to this root raised its number by one, because the number counts
    // file writes and not sets.
    EXPECT_EQ(Generation(m_folder, "HKEY_CURRENT_USER"), userGeneration + 1);
    EXPECT_EQ(Generation(m_folder, "HKEY_LOCAL_MACHINE"), machineGeneration + 1);

    SetStoreFolder(m_folder);  // read from the files again
    HKEY key = nullptr;
    ASSERT_EQ(OpenKey(HKEY_CURRENT_USER, "Batch\\New", KEY_READ, &key), 0u);
    EXPECT_EQ(Query(key, "N19"), Dword(19));
    EXPECT_EQ(Query(key, "Text"), std::string("second\0", 7));
    CloseKey(key);
    HKEY gone = nullptr;
    EXPECT_EQ(OpenKey(HKEY_CURRENT_USER, "Batch\\Old", KEY_READ, &gone), 2u);
    HKEY machine = nullptr;
    ASSERT_EQ(OpenKey(HKEY_LOCAL_MACHINE, "Batch", KEY_READ, &machine), 0u);
    EXPECT_EQ(Query(machine, "M"), Dword(1));
    CloseKey(machine);
}

// A batch that only reads, or sets values to what they hold, writes nothing.
TEST_F(RegistryStoreTest, ABatchThatChangesNothingWritesNothing) {
    HKEY key = Create("Quiet");
    const std::uint32_t one = 1;
    ASSERT_EQ(SetValue(key, "V", REG_DWORD, &one, 4), 0u);
    g_renames = 0;
    SetWriteHookForTests(CountRenames);
    {
        // This batch is not finished by hand, so its end is left to the destructor. The hook
        // therefore has to stay set until the scope is closed.
        WriteBatch batch;
        EXPECT_EQ(Query(key, "V"), Dword(1));
        ASSERT_EQ(SetValue(key, "V", REG_DWORD, &one, 4), 0u);
    }
    SetWriteHookForTests(nullptr);
    EXPECT_EQ(g_renames, 0);
    CloseKey(key);
}

// Another thread's calls while a batch is open join it: they neither wait for its end nor
// write the file before it.
TEST_F(RegistryStoreTest, AnotherThreadsWritesJoinAnOpenBatch) {
    HKEY key = Create("Threads");
    g_renames = 0;
    SetWriteHookForTests(CountRenames);
    {
        WriteBatch batch;
        const std::uint32_t one = 1;
        ASSERT_EQ(SetValue(key, "Mine", REG_DWORD, &one, 4), 0u);
        // Starts as an error, so that the check also fails if the thread does not store its
        // result.
        std::uint32_t result = 1;
        std::thread other([&] {
            const std::uint32_t two = 2;
            result = SetValue(key, "Theirs", REG_DWORD, &two, 4);
        });
        // Joined while the batch is still open. If the other thread's set waited for the batch to
        // end, this would hang, as the end comes after the join.
        other.join();
        EXPECT_EQ(result, 0u);
        EXPECT_EQ(Query(key, "Theirs"), Dword(2));
        EXPECT_EQ(g_renames, 0);
    }
    SetWriteHookForTests(nullptr);
    EXPECT_EQ(g_renames, 1);
    SetStoreFolder(m_folder);  // read from the file again
    EXPECT_EQ(Query(key, "Mine"), Dword(1));
    EXPECT_EQ(Query(key, "Theirs"), Dword(2));
    CloseKey(key);
}

// An exception that leaves the batch's scope still writes what was set before it.
TEST_F(RegistryStoreTest, AnExceptionInsideABatchStillWritesWhatWasSet) {
    HKEY key = Create("Thrown");
    try {
        WriteBatch batch;
        const std::uint32_t two = 2;
        ASSERT_EQ(SetValue(key, "Before", REG_DWORD, &two, 4), 0u);
        // Leaves the scope without a call to Finish, so the write depends on the batch's
        // destructor running while the stack unwinds.
        throw std::runtime_error("stopped");
    } catch (const std::runtime_error&) {
    }
    // Without this the check could be answered from the cached tree, which holds the value whether
    // or not it reached the file.
    SetStoreFolder(m_folder);  // read from the file again
    EXPECT_EQ(Query(key, "Before"), Dword(2));
    CloseKey(key);
}

// Another process that reads while a batch is open finds none of its values in the file, and
// its own reads wait for the batch's end, after which it sees every value of the batch.
TEST_F(RegistryStoreTest, AnotherProcessSeesABatchWholeOrNotAtAll) {
    HKEY key = Create("Seen");
    const std::uint32_t zero = 0;
    ASSERT_EQ(SetValue(key, "Before", REG_DWORD, &zero, 4), 0u);
    int toChild[2];
    int toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    // Forked before the batch is opened, so that the child does not inherit an open batch and goes
    // to the lock as a stranger would.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char byte = 0;
        // Waits for the parent's sign that the batch is open and already holds "First"; looking
        // earlier would prove nothing.
        if (read(toChild[0], &byte, 1) != 1) {
            _exit(1);
        }
        // The batch is open: the file holds nothing of it.
        const std::string text = ReadFile(m_folder + "HKEY_CURRENT_USER.reg");
        // Asking for "Before" as well makes sure that the file was really read, since an empty
        // text would also lack "First".
        const bool untouched = text.find("\"First\"") == std::string::npos &&
                               text.find("\"Before\"") != std::string::npos;
        if (write(toParent[1], &byte, 1) != 1) {
            _exit(2);
        }
        // Waits for the batch's lock; then both values are there.
        HKEY mine = nullptr;
        if (OpenKey(HKEY_CURRENT_USER, "Seen", KEY_READ, &mine) != 0) {
            _exit(3);
        }
        const bool whole = Query(mine, "First") == Dword(1) && Query(mine, "Second") == Dword(2);
        // Each way to fail has its own exit code, so the parent's failure message tells which step
        // went wrong: 4 for a file changed too early, 5 for a batch seen in part.
        _exit(!untouched ? 4 : !whole ? 5 : 0);
    }
    {
        WriteBatch batch;
        const std::uint32_t one = 1;
        const std::uint32_t two = 2;
        ASSERT_EQ(SetValue(key, "First", REG_DWORD, &one, 4), 0u);
        char byte = 1;
        ASSERT_EQ(write(toChild[1], &byte, 1), 1);
        // Holds the batch open until the child has looked at the file. The child may then ask for
        // the key before "Second" is set, so finding both values shows that it waited for the end.
        ASSERT_EQ(read(toParent[0], &byte, 1), 1);
        ASSERT_EQ(SetValue(key, "Second", REG_DWORD, &two, 4), 0u);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]}) {
        close(fd);
    }
    CloseKey(key);
}

// A name with a control character would break its line in the file: refused with 87, and
// nothing is stored; other odd characters survive a reread.
TEST_F(RegistryStoreTest, NamesWithControlCharactersAreRefused) {
    HKEY key = Create("Names");
    // The names are built as std::string so that the one with a zero inside keeps its five
    // characters instead of ending after the "z".
    for (const std::string& name :
         {std::string("line\nbreak"), std::string("cr\r"), std::string("tab\there"),
          std::string("z\0ero", 5), std::string("del\x7F"), std::string("\x1B[0m")}) {
        EXPECT_EQ(SetValue(key, name, REG_DWORD, "\1\0\0\0", 4), 87u) << name;
        HKEY sub = nullptr;
        // The bad name is the second part of the path. "Fine" must not be left behind by the
        // refused call, which the sub-key count of 1 further down confirms.
        EXPECT_EQ(CreateKey(key, "Fine\\" + name, KEY_ALL_ACCESS, &sub), 87u) << name;
        EXPECT_EQ(sub, nullptr);
    }
    // Quote, backslash, bracket, equals sign and @ each have a meaning in the file's syntax, so
    // they test the escaping and parsing of names, not the refusal.
    const std::string odd = "q\"uote\\] =@[x] caf\xC3\xA9";
    EXPECT_EQ(SetValue(key, odd, REG_DWORD, "\2\0\0\0", 4), 0u);
    HKEY sub = nullptr;
    EXPECT_EQ(CreateKey(key, "k]e=y@ [x]", KEY_ALL_ACCESS, &sub), 0u);
    CloseKey(sub);
    CloseKey(key);
    ExpectWholeFile(m_folder);
    SetStoreFolder(m_folder);
    ASSERT_EQ(OpenKey(HKEY_CURRENT_USER, "Names", KEY_READ, &key), 0u);
    KeyInfo info;
    ASSERT_EQ(QueryKeyInfo(key, &info), 0u);
    EXPECT_EQ(info.values, 1u);
    EXPECT_EQ(info.subKeys, 1u);
    EXPECT_EQ(Query(key, odd), std::string("\2\0\0\0", 4));
    std::string name;
    EXPECT_EQ(EnumKey(key, 0, &name), 0u);
    EXPECT_EQ(name, "k]e=y@ [x]");
    CloseKey(key);
}

// The folders are made once; a folder removed since is made again by the next write.
TEST_F(RegistryStoreTest, AFolderRemovedSinceIsMadeAgain) {
    HKEY key = Create("Folder");
    ASSERT_EQ(SetValue(key, "One", REG_DWORD, "\1\0\0\0", 4), 0u);
    CloseKey(key);
    // Takes the .reg file and the lock file away as well, behind the store's back and while it
    // still has the folder noted as made.
    std::filesystem::remove_all(m_folder);
    EXPECT_EQ(SetValue(key, "Two", REG_DWORD, "\2\0\0\0", 4), 6u);  // the handle was closed
    // Has to make the folder again before it can write, and the key too, since the file that held
    // it is gone.
    key = Create("Folder");
    ASSERT_EQ(SetValue(key, "Two", REG_DWORD, "\2\0\0\0", 4), 0u);
    EXPECT_NE(ReadFile(m_folder + "HKEY_CURRENT_USER.reg").find("\"Two\"=dword:00000002"),
              std::string::npos);
    CloseKey(key);
}

std::size_t OpenDescriptors() {
    // The namespace is needed here: without it the name would mean this function itself.
    return vreltest::OpenDescriptors().size();
}

// The lock file of a root stays open between calls: one per root, whatever the number of
// calls, and none left of the last folder when the store moves to another.
TEST_F(RegistryStoreTest, CallsKeepOneLockFilePerRootAndAMovedStoreClosesIt) {
    HKEY key = Create("Kept");
    ASSERT_EQ(SetValue(key, "Zero", REG_DWORD, "\0\0\0\0", 4), 0u);
    // Measured after the first write, when the root's lock file is already open, so the count
    // includes it and must not rise during the loop.
    const std::size_t held = OpenDescriptors();
    for (std::uint32_t i = 0; i < 50; ++i) {
        ASSERT_EQ(SetValue(key, "Value", REG_DWORD, &i, 4), 0u);
        EXPECT_EQ(Query(key, "Value"), std::string(reinterpret_cast<const char*>(&i), 4));
    }
    EXPECT_EQ(OpenDescriptors(), held);
    CloseKey(key);
    const std::string other = RegistryTest::FreshStoreFolder();
    // One fewer: the old folder's lock file is closed at the move, and the new folder's is not
    // opened before its first use, which the next write brings about.
    EXPECT_EQ(OpenDescriptors(), held - 1);
    key = Create("Kept");
    ASSERT_EQ(SetValue(key, "Zero", REG_DWORD, "\0\0\0\0", 4), 0u);
    CloseKey(key);
    EXPECT_EQ(OpenDescriptors(), held);
    EXPECT_TRUE(std::filesystem::exists(other + "HKEY_CURRENT_USER.lock"));
}

TEST_F(RegistryStoreTest, ADamagedFileKeepsWhatCanBeRead) {
    DamageReports::files.clear();
    DamageReports::lines.clear();
    SetDamagedFileReporter(&DamageReports::Report);
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the store is told to read it.
    std::ofstream(m_folder + "HKEY_CURRENT_USER.reg")
        << "Windows Registry Editor Version "
           "5.00\n\n[HKEY_CURRENT_USER\\Good]\n\"A\"=dword:00000002\n"
           "\"B\"=dword:zz\ngarbage line\n[HKEY_LOCAL_MACHINE\\Elsewhere]\n\"C\"=\"c\"\n"
           "[HKEY_CURRENT_USER\\Good\\Sub]\n\"D\"=hex:0\n\"E\"=hex(b):01,00,00,00,00,00,00,00\n";
    SetStoreFolder(m_folder);
    HKEY key = nullptr;
    ASSERT_EQ(OpenKey(HKEY_CURRENT_USER, "Good", KEY_READ, &key), 0u);
    EXPECT_EQ(Query(key, "A"), std::string("\x02\0\0\0", 4));
    // The line had no valid number, so the value is missing altogether, not present with a zero.
    // "A", in the line before it, is unaffected.
    EXPECT_EQ(Query(key, "B"), "<error 2>");
    CloseKey(key);
    ASSERT_EQ(OpenKey(HKEY_CURRENT_USER, "Good\\Sub", KEY_READ, &key), 0u);
    std::uint32_t type = 0;
    // The type in hex(b) is hexadecimal: b is 11, the number of REG_QWORD. That the value is found
    // also shows that reading went on after the damaged lines and the other root's key.
    EXPECT_EQ(Query(key, "E", &type), std::string("\x01\0\0\0\0\0\0\0", 8));
    EXPECT_EQ(type, REG_QWORD);
    CloseKey(key);
    // The file was reported once, with the lines it lost.
    SetDamagedFileReporter(nullptr);
    // Two keys were opened and several values read, yet the file was parsed and reported a single
    // time.
    ASSERT_EQ(DamageReports::files.size(), 1u);
    EXPECT_EQ(DamageReports::files[0], m_folder + "HKEY_CURRENT_USER.reg");
    EXPECT_GT(DamageReports::lines[0], 0);
}

}  // namespace
