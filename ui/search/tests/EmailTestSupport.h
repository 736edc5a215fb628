// What the e-mail category's tests share: a sandbox for the files and programs the commanders
// write and start, and the preview an item's extractor makes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "search/ShellOpen.h"
#include "search/categories/email/EmailSearchFrame.h"
#include "vcl/Stream.h"

namespace search::email::testing {

// Saved files go to a private temporary folder of the test's own, and programs the commanders
// start are recorded, not started; both restored at the end.
class TCommanderSandbox {
public:
    explicit TCommanderSandbox(const std::string& runtime) {
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        m_oldRuntime = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        SetProgramStarterForTesting([this](const std::vector<std::string>& argv) {
            started.push_back(argv);
            return true;
        });
    }
    ~TCommanderSandbox() {
        SetProgramStarterForTesting(nullptr);
        if (m_oldRuntime) {
            ::setenv("XDG_RUNTIME_DIR", m_oldRuntime->c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
    }
    TCommanderSandbox(const TCommanderSandbox&) = delete;
    TCommanderSandbox& operator=(const TCommanderSandbox&) = delete;

    std::vector<std::vector<std::string>> started;

private:
    std::optional<std::string> m_oldRuntime;
};

inline std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What the item's extractor writes, its MIME type in mimeType; on a thread of its own (as the
// preview thread, with a messaging session of its own) when asked.
inline std::string ExtractPreview(TEmailViewItem& item, std::string& mimeType,
                                  bool ownThread = false) {
    struct TNeverCancelled : IPreviewCancelCheck {
        bool IsCancelled() const override { return false; }
    } never;
    std::unique_ptr<TViewItemContentExtractor> extractor = item.CreateContentExtractor();
    if (extractor == nullptr) {
        return "<no extractor>";
    }
    vcl::TMemoryStream stream;
    mimeType = "text/html";
    TPreviewStatus status = kPreviewFailed;
    const auto extract = [&] {
        status = TViewItemContentExtractor::ExtractInto(*extractor, stream, never, mimeType);
    };
    if (ownThread) {
        std::thread(extract).join();
    } else {
        extract();
    }
    EXPECT_EQ(status, kPreviewShown);
    std::string bytes(static_cast<std::size_t>(stream.GetSize()), '\0');
    stream.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    return bytes;
}

}  // namespace search::email::testing
