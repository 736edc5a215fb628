// The options and environment every test executable runs with.
//
// Sanitizers: allocation failures return null (tests of huge requests), and allocations are not
// matched against their deallocation functions: each library sends its operator new and delete
// to the memory pool (malloc and free underneath), and a standard template instantiated in two
// libraries may allocate in one and free in the other, which is sound but would be reported.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>

#include "vreltest/Descriptors.h"
#include "vreltest/TempFolder.h"

// Weak, so that a test executable with options of its own keeps them.
extern "C" __attribute__((weak)) const char* __asan_default_options() {
    return "allocator_may_return_null=1:alloc_dealloc_mismatch=0:detect_leaks=1:abort_on_error=1";
}

// The window toolkit, its font libraries and the browser engine keep caches and singletons
// until the process ends; they are not leaks of the tested code.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
    return "leak:libQt6\nleak:libfontconfig\nleak:libfreetype\nleak:libglib\nleak:libgobject\n"
           "leak:libnss\nleak:libdbus\n";
}

extern "C" __attribute__((weak)) const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}

namespace {

// A test that ends with a descriptor open inside a temporary folder that was removed during it
// (a file of the test's own, left open by the code under test) fails. The settings store keeps
// the ".lock" file of each root it used open until it moves to another folder: those are not
// leaks.
class DescriptorCheck : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        RemovedTempFoldersTaken();
        m_before = vreltest::OpenDescriptors();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        const std::vector<std::string> removed = RemovedTempFoldersTaken();
        if (removed.empty()) {
            return;
        }
        for (const auto& [fd, target] : vreltest::OpenDescriptors()) {
            const auto before = m_before.find(fd);
            if ((before != m_before.end() && before->second == target) || IsLockFile(target)) {
                continue;
            }
            for (const std::string& folder : removed) {
                if (target.compare(0, folder.size() + 1, folder + "/") == 0) {
                    ADD_FAILURE() << "descriptor " << fd << " is still open on " << target
                                  << ", in a temporary folder the test removed";
                }
            }
        }
    }
    static bool IsLockFile(const std::string& target) {
        for (const std::string suffix : {".lock", ".lock (deleted)"}) {
            if (target.size() >= suffix.size() &&
                target.compare(target.size() - suffix.size(), suffix.size(), suffix) == 0) {
                return true;
            }
        }
        return false;
    }
    static std::vector<std::string> RemovedTempFoldersTaken() {
        return vreltest::RemovedTempFolders::Take();
    }
    std::map<int, std::string> m_before;
};

[[maybe_unused]] const bool g_descriptorCheck = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new DescriptorCheck);
    return true;
}();

// Times in UTC and the C locale, unless a test sets others.
[[maybe_unused]] const bool g_environment = [] {
    setenv("TZ", "UTC", 0);
    setenv("LC_ALL", "C", 0);
    return true;
}();

}  // namespace
