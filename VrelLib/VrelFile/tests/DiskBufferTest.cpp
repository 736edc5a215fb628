// Disk buffers: the window over the temporary file, the file's life and its safe creation.
#include "VrelFile/DiskBuffer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "VrelFile/FileException.h"
#include "platform/ProgramFolders.h"
#include "vreltest/Descriptors.h"
#include "vreltest/TempFolder.h"

namespace {

using Buf = Vrel::BinaryStreamBuf;
namespace fs = std::filesystem;

// A file that is open but already removed has no entry here, so an empty list says nothing about
// the buffers' files; OpenTemps finds those. The callers only ask whether the list is empty,
// because the iteration order is unspecified.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// The temporary files of this process's disk buffers in `folder`: open, already removed from
// the folder. Their names, as the descriptors remember them.
std::vector<std::string> OpenTemps(const std::string& folder) {
    std::vector<std::string> names;
    // The descriptors name the file by its canonical path.
    const std::string prefix = fs::canonical(folder).string() + "/";
    // Linux adds this text to a descriptor's link target once the file has lost its name, so it
    // tells a removed file from one still in the folder.
    const std::string removed = " (deleted)";
    for (const auto& [fd, target] : vreltest::OpenDescriptorsUnder(prefix)) {
        // The length is tested first so that the subtraction in the comparison cannot wrap. The
        // suffix has 10 characters: with the prefix "/tmp/t/" of 7, a target shorter than 17 is
        // skipped.
        if (target.size() < prefix.size() + removed.size() ||
            target.compare(target.size() - removed.size(), removed.size(), removed) != 0) {
            continue;
        }
        // Cuts off both ends: "/tmp/t/x.tmp (deleted)" has 22 characters, and 22 - 7 - 10 leaves
        // the 5 of "x.tmp".
        names.push_back(
            target.substr(prefix.size(), target.size() - prefix.size() - removed.size()));
    }
    return names;
}

// A path that reaches the open temporary file called `name` in `folder`.
std::string OpenTempPath(const std::string& folder, const std::string& name) {
    // Rebuilds exactly the text that OpenTemps took apart, so a name it returned finds its
    // descriptor again.
    const std::string wanted = fs::canonical(folder).string() + "/" + name + " (deleted)";
    for (const auto& [fd, target] : vreltest::OpenDescriptors()) {
        if (target == wanted) {
            // This path leads to the open file itself although no folder entry is left. It holds
            // only while the descriptor stays open, so it must be used before the buffer is
            // cleared or destroyed.
            return "/proc/self/fd/" + std::to_string(fd);
        }
    }
    return std::string();
}

std::string Pattern(unsigned size, unsigned seed) {
    std::string text(size, '\0');
    for (unsigned i = 0; i < size; ++i) {
        // 31 and 251 share no factor, so 251 bytes in a row are all different and bytes stored at
        // a slightly wrong offset show up. Seed 1 starts with 1, 32, 63.
        text[i] = static_cast<char>((i * 31 + seed) % 251);
    }
    return text;
}

// Moves the get position to the start and leaves it at the end of the content. The check is an
// EXPECT because ASSERT can only be used in functions that return void.
std::string ReadAll(VrelFile::DiskBuffer& buffer) {
    std::string text(buffer.Size(), '\0');
    buffer.SeekG(0, Buf::Begin, Buf::Forward);
    EXPECT_EQ(buffer.Get(text.data(), buffer.Size()), buffer.Size());
    return text;
}

// The counter value in a temporary file's name "VrelDiskBuffer-<pid>-<n>.tmp".
unsigned CounterOf(const std::string& name) {
    // Searching backwards from position 0 can match only at the start, so this is a "starts with"
    // test. The number conversion then stops at the first character that is no digit: with process
    // id 42, "VrelDiskBuffer-42-7.tmp" gives 7.
    const std::string prefix = "VrelDiskBuffer-" + std::to_string(::getpid()) + "-";
    EXPECT_EQ(name.rfind(prefix, 0), 0u) << name;
    return static_cast<unsigned>(std::stoul(name.substr(prefix.size())));
}

TEST(DiskBufferTest, ContentWithinTheWindowNeverCreatesAFile) {
    vreltest::TempFolder folder;
    // The third argument is the window's size in bytes, which MemoryBufferSize() reports below.
    // 999 bytes leave the put position one short of its end, and reading them back must not create
    // a file either.
    VrelFile::DiskBuffer buffer(folder.Path(), 64, 1000);
    const std::string text = Pattern(999, 1);
    buffer.Write(text.data(), 999);
    EXPECT_EQ(ReadAll(buffer), text);
    EXPECT_TRUE(OpenTemps(folder.Path()).empty());
    EXPECT_EQ(buffer.Path(), folder.Path());
    EXPECT_EQ(buffer.MemoryBufferSize(), 1000u);

    // The put position reaching the window's end saves the window: the file is made then,
    // and has no name in the folder.
    buffer.Write("x", 1);
    // An ASSERT, because the next lines take element 0 of this list.
    ASSERT_EQ(OpenTemps(folder.Path()).size(), 1u);
    EXPECT_TRUE(FilesIn(folder.Path()).empty());
    EXPECT_EQ(fs::file_size(OpenTempPath(folder.Path(), OpenTemps(folder.Path())[0])), 1000u);
}

TEST(DiskBufferTest, WithoutAWindowEveryPutGoesToTheFile) {
    vreltest::TempFolder folder;
    // With a window of 0 nothing is held back: the file already has 3 bytes before any read, seek
    // or clear could have saved them.
    VrelFile::DiskBuffer buffer(folder.Path(), 0, 0);
    buffer.Write("abc", 3);
    ASSERT_EQ(OpenTemps(folder.Path()).size(), 1u);
    EXPECT_EQ(fs::file_size(OpenTempPath(folder.Path(), OpenTemps(folder.Path())[0])), 3u);
    EXPECT_EQ(ReadAll(buffer), "abc");
}

// Random puts, gets and seeks checked against a string holding the same content.
TEST(DiskBufferTest, MixedAccessesMatchAModelAcrossWindowMoves) {
    vreltest::TempFolder folder;
    // The sizes cover no window, the smallest one, one that most puts (up to 699 bytes) overrun,
    // and one that holds several puts.
    for (unsigned window : {0u, 1u, 100u, 4096u}) {
        VrelFile::DiskBuffer buffer(folder.Path(), 128, window);
        std::string model;
        // A fixed seed for each window size makes a failing step come back at the same number in
        // the next run.
        std::mt19937 random(window + 7);
        for (int step = 0; step < 400; ++step) {
            const unsigned length = random() % 700;
            // About two steps in three put. An empty model forces a put, as there is nothing to
            // read yet.
            if (random() % 3 != 0 || model.empty()) {
                // The + 1 lets a put start right at the end, which appends. It can't start later,
                // since a seek past the content is refused.
                const unsigned at = model.empty() ? 0 : random() % (model.size() + 1);
                const std::string text = Pattern(length, step);
                buffer.SeekP(at, Buf::Begin, Buf::Forward);
                ASSERT_EQ(buffer.Put(text.data(), length), length);
                // Grows the model as the buffer should grow: with 500 bytes, a put of 300 at 400
                // gives 700. A put that ends inside the content leaves the size alone.
                if (model.size() < at + length) {
                    model.resize(at + length);
                }
                model.replace(at, length, text);
            } else {
                const unsigned at = random() % (model.size() + 1);
                std::string got(length, '\0');
                buffer.SeekG(at, Buf::Begin, Buf::Forward);
                const unsigned count = buffer.Get(got.data(), length);
                // A get near the end is short, not an error: with 500 bytes, asking for 200 at 450
                // gives 50, and at 500 gives 0.
                ASSERT_EQ(count, std::min<std::size_t>(length, model.size() - at));
                ASSERT_EQ(got.substr(0, count), model.substr(at, count))
                    << "window " << window << " step " << step;
            }
            // The size must count bytes that are still only in the window, so it is compared after
            // each step, puts and gets alike.
            ASSERT_EQ(buffer.Size(), model.size());
        }
        EXPECT_EQ(ReadAll(buffer), model) << "window " << window;
    }
}

TEST(DiskBufferTest, ClearDeletesTheFileAndTheNextOneTakesANewName) {
    vreltest::TempFolder folder;
    // 100 bytes overrun the window of 16, so each write below needs a file.
    VrelFile::DiskBuffer buffer(folder.Path(), 0, 16);
    const std::string text = Pattern(100, 3);
    buffer.Write(text.data(), 100);
    ASSERT_EQ(OpenTemps(folder.Path()).size(), 1u);
    // The number is read before Clear, since the name can't be found once the file is closed.
    const unsigned first = CounterOf(OpenTemps(folder.Path())[0]);

    buffer.Clear();
    EXPECT_TRUE(OpenTemps(folder.Path()).empty());
    EXPECT_EQ(buffer.Size(), 0u);
    EXPECT_EQ(buffer.TellP(), 0u);

    buffer.Write(text.data(), 100);
    ASSERT_EQ(OpenTemps(folder.Path()).size(), 1u);
    // Only a larger number is required, not the next one, because a name that is taken may be
    // passed over.
    EXPECT_GT(CounterOf(OpenTemps(folder.Path())[0]), first);
    EXPECT_EQ(ReadAll(buffer), text);
}

TEST(DiskBufferTest, TheFileGoesWithTheBufferAndIsPrivate) {
    vreltest::TempFolder folder;
    {
        VrelFile::DiskBuffer one(folder.Path(), 0, 0);
        VrelFile::DiskBuffer two(folder.Path(), 0, 0);
        one.Write("1", 1);
        two.Write("2", 1);
        const auto names = OpenTemps(folder.Path());
        ASSERT_EQ(names.size(), 2u);
        // Both names carry the same process id, so only the counter keeps two buffers in one
        // folder apart.
        EXPECT_NE(CounterOf(names[0]), CounterOf(names[1]));
        struct stat info = {};
        ASSERT_EQ(::stat(OpenTempPath(folder.Path(), names[0]).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    EXPECT_TRUE(OpenTemps(folder.Path()).empty());
}

// A name taken in the folder, by a link or a left-over file, is passed over: the buffer never
// writes through a link someone planted under its next name.
TEST(DiskBufferTest, ANameTakenByALinkIsPassedOver) {
    vreltest::TempFolder folder;
    VrelFile::DiskBuffer probe(folder.Path(), 0, 0);
    probe.Write("p", 1);
    // The probe has to write first, because its file, and so its number, exists only after a put.
    // The number after it is the one a later buffer would try.
    const unsigned taken = CounterOf(OpenTemps(folder.Path())[0]) + 1;
    const std::string victim = folder / "victim";
    { VrelFile::DiskBuffer ignored(folder.Path(), 0, 0); }
    const std::string planted = folder / ("VrelDiskBuffer-" + std::to_string(::getpid()) + "-" +
                                          std::to_string(taken) + ".tmp");
    // The link dangles on purpose: opening it for creation in the ordinary way would create
    // "victim".
    fs::create_symlink(victim, planted);

    VrelFile::DiskBuffer buffer(folder.Path(), 0, 0);
    buffer.Write("data", 4);
    // exists() follows links and is_symlink() does not, so the two checks show that nothing was
    // created through the link and that the link itself was left in place.
    EXPECT_FALSE(fs::exists(victim));
    EXPECT_TRUE(fs::is_symlink(planted));
    EXPECT_EQ(ReadAll(buffer), "data");
}

// The file has no name in its folder once created: a process killed while it holds one
// leaves nothing behind.
TEST(DiskBufferTest, AKilledProcessLeavesNoFile) {
    vreltest::TempFolder folder;
    const pid_t child = ::fork();
    // The child leaves by _exit or by the signal, never by returning, so it does not go on to run
    // the remaining tests. SIGKILL runs no destructor, so the buffer's own cleanup can't be what
    // empties the folder.
    if (child == 0) {
        VrelFile::DiskBuffer buffer(folder.Path(), 0, 0);
        buffer.Write("abc", 3);
        if (OpenTemps(folder.Path()).size() != 1) {
            ::_exit(1);
        }
        ::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // An exit status of 1 instead of the signal means that the child did not find exactly one open
    // temporary file.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_TRUE(FilesIn(folder.Path()).empty());
}

TEST(DiskBufferTest, AnEmptyFolderMeansThePrivateTemporaryFolder) {
    const std::string privateFolder = platform::PrivateTempFolder();
    ASSERT_FALSE(privateFolder.empty());
    // The private folder is shared by the whole process, so the checks compare with this count
    // instead of expecting 0 and 1.
    const auto before = OpenTemps(privateFolder).size();
    {
        VrelFile::DiskBuffer buffer("", 0, 0);
        buffer.Write("abc", 3);
        EXPECT_EQ(OpenTemps(privateFolder).size(), before + 1);
        // Path() gives back the folder as it was passed, not the one that was chosen for it.
        EXPECT_EQ(buffer.Path(), "");
    }
    EXPECT_EQ(OpenTemps(privateFolder).size(), before);
}

// A failing file step leaves the positions where the steps before it put them.
TEST(DiskBufferTest, AMissingFolderFailsAtTheFirstFileStep) {
    vreltest::TempFolder folder;
    // The constructor accepts a missing folder; it is first needed when a file has to be made.
    VrelFile::DiskBuffer direct(folder / "missing", 0, 0);
    EXPECT_THROW(direct.Write("1234", 4), VrelFile::FileCannotOpenException);
    EXPECT_EQ(direct.TellP(), 0u);
    EXPECT_EQ(direct.Size(), 0u);

    // Through a window, the bytes reach the window and the failure comes when it is saved.
    VrelFile::DiskBuffer windowed(folder / "missing", 0, 8);
    windowed.Write("1234", 4);
    // The first 4 bytes stay in the window of 8. These 4 bring the put position to 8, its end, so
    // the window must be saved and the file can't be created.
    EXPECT_THROW(windowed.Write("5678", 4), VrelFile::FileCannotOpenException);
    EXPECT_EQ(windowed.TellP(), 8u);
    char got[7] = {};
    windowed.SeekG(0, Buf::Begin, Buf::Forward);
    // Asks for 7 of the 8 bytes, which keeps the get position short of the window's end.
    EXPECT_EQ(windowed.Get(got, 7), 7u);
    EXPECT_EQ(std::string(got, 7), "1234567");
}

TEST(DiskBufferTest, SeeksOutsideTheContentAreRefused) {
    vreltest::TempFolder folder;
    VrelFile::DiskBuffer buffer(folder.Path(), 0, 8);
    buffer.Write("12345", 5);
    // The content has 5 bytes, so position 5 is the last one allowed. Put seeks are bound by it
    // too, unlike those of MemoryBuffer, which extend the content.
    EXPECT_THROW(buffer.SeekG(6, Buf::Begin, Buf::Forward), VrelFile::SeekOutOfRangeException);
    EXPECT_THROW(buffer.SeekP(1, Buf::End, Buf::Forward), VrelFile::SeekOutOfRangeException);
    EXPECT_THROW(buffer.SeekP(1, Buf::Begin, Buf::Backward), VrelFile::SeekOutOfRangeException);
    // A seek returns the new position: 5 - 2 = 3. The put position is still 5, moved neither by
    // this nor by the refused seeks.
    EXPECT_EQ(buffer.SeekG(2, Buf::End, Buf::Backward), 3u);
    EXPECT_EQ(buffer.TellP(), 5u);
}

TEST(DiskBufferTest, ClearEndCutsTheContentInTheWindowAndInTheFile) {
    vreltest::TempFolder folder;
    // The 300 bytes lie wholly in the file, partly beyond a small window, or wholly in memory.
    for (unsigned window : {0u, 10u, 1000u}) {
        VrelFile::DiskBuffer buffer(folder.Path(), 0, window);
        const std::string text = Pattern(300, 5);
        buffer.Write(text.data(), 300);
        buffer.SeekG(250, Buf::Begin, Buf::Forward);
        buffer.SeekP(120, Buf::Begin, Buf::Forward);
        // Cuts at the put position, 120. The get position, 250, would lie past the new end and is
        // pulled back to 120.
        buffer.ClearEnd();
        EXPECT_EQ(buffer.Size(), 120u);
        EXPECT_EQ(buffer.TellG(), 120u);
        buffer.SeekP(0, Buf::End, Buf::Forward);
        buffer.Write("tail", 4);
        // 124 bytes are expected; none of the old bytes from 120 on may come back behind the new
        // tail.
        EXPECT_EQ(ReadAll(buffer), text.substr(0, 120) + "tail") << "window " << window;
    }
}

}  // namespace
