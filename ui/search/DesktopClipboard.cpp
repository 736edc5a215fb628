/*
 * Offers text or files to the clipboard and to drag and drop through one transfer object that
 * holds a plain text and an optional URI list. Copying text leaves the URI list empty, so just the
 * text types are offered. Copying and dragging files build the same object from the paths.
 */
#include "search/DesktopClipboard.h"

#include <memory>

#include "platform/DataTransfer.h"

namespace search {
namespace {

class TClipboardTransfer : public platform::TransferData {
public:
    TClipboardTransfer(std::string text, std::string uriList)
        : m_text(std::move(text)), m_uriList(std::move(uriList)) {}
    std::vector<std::string> MimeTypes() override {
        std::vector<std::string> types;
        // The type is offered under the same condition that GetBytes checks, so a listed type can
        // be delivered.
        if (!m_uriList.empty()) {
            types.push_back("text/uri-list");
        }
        types.push_back("text/plain;charset=utf-8");
        types.push_back("text/plain");
        return types;
    }
    bool GetBytes(const std::string& mimeType, std::string& bytes) override {
        if (mimeType == "text/uri-list" && !m_uriList.empty()) {
            bytes = m_uriList;
            return true;
        }
        if (mimeType == "text/plain" || mimeType == "text/plain;charset=utf-8") {
            bytes = m_text;
            return true;
        }
        return false;
    }

private:
    std::string m_text;
    std::string m_uriList;
};

// The separator goes in before a path when text is already there, so "/a" and "/b" give "/a\n/b"
// with no newline at the end.
std::shared_ptr<platform::TransferData> FilesTransfer(const std::vector<std::string>& paths) {
    std::string text;
    for (const std::string& path : paths) {
        if (!text.empty()) {
            text += '\n';
        }
        text += path;
    }
    return std::make_shared<TClipboardTransfer>(text, platform::FileUriList(paths));
}

}  // namespace

bool CopyTextToClipboard(const std::string& text) {
    return platform::SetClipboardData(std::make_shared<TClipboardTransfer>(text, std::string()));
}

bool CopyFilesToClipboard(const std::vector<std::string>& paths) {
    return platform::SetClipboardData(FilesTransfer(paths));
}

std::uint32_t DragFiles(const std::vector<std::string>& paths) {
    // With no paths no drag is started, and the caller gets the same kind of result as from a
    // drag: no effect.
    if (paths.empty()) {
        return platform::kDropEffectNone;
    }
    return platform::RunDrag(FilesTransfer(paths), platform::kDropEffectCopy |
                                                       platform::kDropEffectMove |
                                                       platform::kDropEffectLink);
}

}  // namespace search
