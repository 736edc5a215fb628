// A library that reads outside files (poppler) runs in a child process of its own: a damaged
// or hostile file that makes it crash, grow or run without end ends that process, not the
// caller's, and the caller's stop flag ends it at once. The child is confined to reading: it
// may not create or write files, start programs, open sockets or reach other processes; it
// holds none of the caller's open files, ends with the caller, and writes its result as
// records to a pipe, which the caller gathers up to a limit. The records' format serves the
// readings in the caller's process too (tests, fuzzing).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "VrelBase/WString.h"

namespace DudovOduvuzaruvNS {

// Writes records to the child's pipe or, with none, into a text of the caller's (a reading in
// process, for tests and fuzzing): bytes, 32-bit counts, and texts (a count and UTF-8 bytes).
class ChildOutput {
public:
    explicit ChildOutput(int fd) : m_fd(fd) {}
    explicit ChildOutput(std::string& into) : m_into(&into) {}
    void Byte(char c) {
        m_buffer += c;
        Spill();
    }
    void Count(std::uint32_t count);
    void Float(float value);
    void Text(const char* text, std::size_t size);
    void Text(const std::string& text) { Text(text.data(), text.size()); }
    // False when the pipe is closed.
    bool Flush();

private:
    void Spill();
    int m_fd = -1;
    std::string* m_into = nullptr;
    std::string m_buffer;
};

// Reads the records back; each read is false at the first inconsistency.
class ChildInput {
public:
    explicit ChildInput(const std::string& data) : m_data(data) {}
    bool AtEnd() const { return m_at >= m_data.size(); }
    bool Byte(char& c);
    bool Count(std::uint32_t& count);
    bool Float(float& value);
    bool Text(std::string& text);
    bool Text(Vrel::WString& text);

private:
    const std::string& m_data;
    std::size_t m_at = 0;
};

enum class ChildOutcome {
    kDone,      // the child ended well: its output is complete
    kFailed,    // it crashed, was killed by its limits or ended with an error
    kTooLarge,  // its output passed the limit
    kStopped,   // the stop flag was raised
};

// Forks a child that runs `work` with its output over the pipe (`work` answers whether it
// wrote everything) and gathers what it writes, up to `limit` bytes. The child's memory is
// limited (a budget over what it inherited), its standard files are /dev/null, and it is
// confined before `work` runs: it may open files to read them and may make no system call
// beyond those of reading (any other is refused; one of another architecture ends it).
ChildOutcome RunReaderChild(const std::function<bool(ChildOutput&)>& work, const bool& stop,
                            std::size_t limit, std::string& output);

// Called in the caller with what a child has written so far, each time more arrives (tests;
// empty: none).
void SetReaderOutputHookForTests(std::function<void(const std::string& output)> hook);

// Runs in every child once it is confined, before its work (tests of the confinement run
// what hostile reader code would; empty: none).
void SetConfinedReaderHookForTests(std::function<void()> hook);

// How much more memory (bytes of resident set) the last child ended by RunReaderChild reached
// at its peak than the caller held when it started it.
std::int64_t LastReaderChildGrowth();

}  // namespace DudovOduvuzaruvNS
