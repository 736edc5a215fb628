/*
 * Checks which exception class each path error raises and how its message begins, and which base
 * classes catch it. The tests catch by a base class where handlers elsewhere may do the same, so a
 * change in the class tree shows here.
 */
#include "VrelFile/FileException.h"

#include <gtest/gtest.h>

#include "VrelFile/Path.h"
#include "platform/SystemError.h"
#include "platform/Utf16.h"

namespace VrelFile {
namespace {

std::string Text(const Vrel::BaseException& e) {
    return platform::Utf16ToUtf8(e.What());
}

TEST(FileExceptionTest, PathErrorsCarryTheirMessagesAndClasses) {
    platform::SetLastError(platform::kErrorAccessDenied);
    try {
        PathTThrow::ThrowError(PathTThrow::DRIVE_MISSING, "/p/a", "X:");
        FAIL();
    } catch (const DriveDoesNotExistException& e) {
        // Only the start of the message is compared, so text may follow it.
        EXPECT_EQ(Text(e).rfind("The drive X: in /p/a does not exist.", 0), 0u) << Text(e);
        EXPECT_EQ(e.GetMessageInfo()->GetMessageId(), 6);
    }
    try {
        PathTThrow::ThrowError(PathTThrow::COPY, "/a", "/b");
        FAIL();
    } catch (const FileException& e) {
        // Caught as the base class, the object must still be the copy exception.
        EXPECT_NE(dynamic_cast<const FileCannotCopyException*>(&e), nullptr);
        EXPECT_EQ(Text(e).rfind("An error occurred while copying the file /a to /b.", 0), 0u);
    }
    EXPECT_THROW(PathTThrow::ThrowError(PathTThrow::LIST_FILES, "/a", ""),
                 CannotListAllFilesException);
    // The wide form raises nothing for a listing.
    PathTThrow::ThrowError(PathTThrow::LIST_FILES, Vrel::WString(u"/a"), Vrel::WString());
    EXPECT_THROW(
        PathTThrow::ThrowError(PathTThrow::MOVE, Vrel::WString(u"/a"), Vrel::WString(u"/b")),
        FileCannotMoveException);
}

TEST(FileExceptionTest, WriteErrorsAreCaughtAsPermissionErrorsAndEmptyRangeErrors) {
    try {
        // Any handler for denied permission also catches a write error, so where both are handled
        // the write error's catch must come first.
        throw WriteErrorException(u"w");
    } catch (const FilePermissionDeniedException& e) {
        EXPECT_EQ(Text(e), "w");
    }
    EXPECT_TRUE(SeekOutOfRangeException().What().empty());
    EXPECT_TRUE(InvalidPathException().What().empty());
}

}  // namespace
}  // namespace VrelFile
