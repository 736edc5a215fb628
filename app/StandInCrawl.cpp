#include "app/StandInCrawl.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

#include "Zem/ClassRepository.h"
#include "index/CustomFields.h"
#include "index/DesktopIndex.h"
#include "platform/Utf16.h"
#include "queue/ExecutionQueue.h"
#include "queue/FileChangeMonitor.h"

namespace App {

namespace fs = std::filesystem;
using namespace IndexEngine;

namespace {

constexpr std::uintmax_t kMaxTextBytes = 1 << 20;

TCrawlSeam g_seam;
TDesktopIndex* g_index = nullptr;
std::vector<std::string> g_folders;

void AddWords(const std::string& text, std::vector<std::string>& words) {
    std::string word;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u >= 0x80) {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    if (!word.empty()) {
        words.push_back(word);
    }
}

bool LooksLikeText(const std::string& bytes) {
    for (char c : bytes) {
        if (c == '\0') {
            return false;
        }
    }
    return true;
}

class TStandInFileOperation : public TIndexingOperation {
public:
    TStandInFileOperation() : TIndexingOperation(TopicBit(otFiles), iopNormal) {}
    explicit TStandInFileOperation(std::string path) : TStandInFileOperation() {
        m_path = std::move(path);
    }
    static vcl::TClass StaticClass() {
        static const vcl::TPropertyTable props{{vcl::StringProperty<TStandInFileOperation>(
            "FileName", &TStandInFileOperation::GetFileName, &TStandInFileOperation::SetFileName)}};
        static const vcl::TClassInfo info{"TStandInFileOperation",
                                          TIndexingOperation::StaticClass(),
                                          vcl::TConstructorKind::kVirtual,
                                          &vcl::ConstructVirtual<TStandInFileOperation>, &props};
        return &info;
    }
    vcl::TClass ClassType() const override { return StaticClass(); }
    std::string GetKey() override { return "file:" + m_path; }
    std::string GetStatusText() override { return "Indexing " + m_path; }
    bool Execute(std::uint32_t&) override {
        if (g_index == nullptr) {
            return true;
        }
        const std::u16string uri = platform::Utf8ToUtf16(m_path);
        const std::int32_t old = g_index->FindDocument(uri);
        if (old >= 0) {
            g_index->DeleteDocument(old);
        }
        std::error_code error;
        if (!fs::is_regular_file(m_path, error)) {
            return true;
        }
        std::vector<std::string> words = StandInWordsOfFile(m_path);
        g_index->AddDocumentFromStrings(
            uri, "", 0.0, 0, nullptr,
            vcl::IPtr<IDesktopIndexStringsAdapter>(new TDesktopIndexStringListAdapter(std::move(words))),
            this);
        return true;
    }
    std::string GetFileName() const { return m_path; }
    void SetFileName(const std::string& v) { m_path = v; }

private:
    std::string m_path;
};

class TStandInFolderOperation : public TIndexingOperation {
public:
    TStandInFolderOperation() : TIndexingOperation(TopicBit(otFiles), iopNormal) {}
    explicit TStandInFolderOperation(std::string path) : TStandInFolderOperation() {
        m_path = std::move(path);
    }
    static vcl::TClass StaticClass() {
        static const vcl::TPropertyTable props{{vcl::StringProperty<TStandInFolderOperation>(
            "Folder", &TStandInFolderOperation::GetFolder, &TStandInFolderOperation::SetFolder)}};
        static const vcl::TClassInfo info{"TStandInFolderOperation",
                                          TIndexingOperation::StaticClass(),
                                          vcl::TConstructorKind::kVirtual,
                                          &vcl::ConstructVirtual<TStandInFolderOperation>, &props};
        return &info;
    }
    vcl::TClass ClassType() const override { return StaticClass(); }
    std::string GetKey() override { return "folder:" + m_path; }
    std::string GetStatusText() override { return "Looking through " + m_path; }
    bool Execute(std::uint32_t&) override {
        std::error_code error;
        for (fs::directory_iterator it(m_path, error), end; !error && it != end; it.increment(error)) {
            const std::string name = it->path().filename().string();
            if (name.empty() || name[0] == '.') {
                continue;
            }
            // Symbolic links are not followed: a link loop cannot make the walk endless.
            if (it->is_symlink(error)) {
                continue;
            }
            if (it->is_directory(error)) {
                GetExecutionQueue()->Add(new TStandInFolderOperation(it->path().string()), 0);
            } else if (it->is_regular_file(error)) {
                GetExecutionQueue()->Add(new TStandInFileOperation(it->path().string()), 0);
            }
        }
        return true;
    }
    std::string GetFolder() const { return m_path; }
    void SetFolder(const std::string& v) { m_path = v; }

private:
    std::string m_path;
};

bool Below(const std::string& path, const std::string& folder) {
    return path == folder || (path.size() > folder.size() &&
                              path.compare(0, folder.size(), folder) == 0 &&
                              path[folder.size()] == '/');
}

std::string WithoutSlash(const std::string& form) {
    return form.size() > 1 && form.back() == '/' ? form.substr(0, form.size() - 1) : form;
}

class TStandInCtrl : public IFileIndexingCtrl, public IFileOperationFactory {
public:
    std::vector<std::string> IndexedFolders() override { return g_folders; }
    std::string FavoritesFolder() override { return {}; }
    bool IsIndexedFolder(const std::string& form) override {
        for (const std::string& folder : g_folders) {
            if (Below(WithoutSlash(form), folder)) {
                return true;
            }
        }
        return false;
    }
    bool HasIncludedFoldersBelow(const std::string& form) override {
        return !ListIncludedFoldersBelow(form).empty();
    }
    std::vector<std::string> ListIncludedFoldersBelow(const std::string& form) override {
        std::vector<std::string> below;
        for (const std::string& folder : g_folders) {
            if (Below(folder, WithoutSlash(form))) {
                below.push_back(folder);
            }
        }
        return below;
    }
    TIndexingOperation* MakeFileOperation(const std::string& path, double) override {
        return new TStandInFileOperation(path);
    }
    TIndexingOperation* MakeFolderOperation(const std::string& path) override {
        return new TStandInFolderOperation(WithoutSlash(path));
    }
    TIndexingOperation* MakeFavoriteFileOperation(const std::string& path, double age) override {
        return MakeFileOperation(path, age);
    }
    TIndexingOperation* MakeFavoritesFolderOperation(const std::string& path) override {
        return MakeFolderOperation(path);
    }
};

TStandInCtrl g_ctrl;

}  // namespace

std::vector<std::string> StandInWordsOfFile(const std::string& path) {
    std::vector<std::string> words;
    AddWords(fs::path(path).filename().string(), words);
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error || size > kMaxTextBytes) {
        return words;
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (in.read(bytes.data(), static_cast<std::streamsize>(size)) && LooksLikeText(bytes)) {
        AddWords(bytes, words);
    }
    return words;
}

void SetCrawlSeam(TCrawlSeam seam) {
    g_seam = std::move(seam);
}

void InstallStandInCrawl(TDesktopIndex& index, std::vector<std::string> folders) {
    static std::once_flag registered;
    std::call_once(registered, [] {
        Zem::RegisterRepositoryClasses(
            {TStandInFileOperation::StaticClass(), TStandInFolderOperation::StaticClass()});
    });
    g_index = &index;
    g_folders = std::move(folders);
    SetFileChangeServices(&g_ctrl, &g_ctrl);
}

void RemoveStandInCrawl() {
    SetFileChangeServices(nullptr, nullptr);
    g_index = nullptr;
}

IFileIndexingCtrl& StandInIndexingCtrl() {
    return g_ctrl;
}

void QueueFolderCrawl(TExecutionQueue& queue, const std::vector<std::string>& folders) {
    if (g_seam.queueFolders) {
        g_seam.queueFolders(queue, folders);
        return;
    }
    for (const std::string& folder : folders) {
        queue.Add(new TStandInFolderOperation(folder), 0);
    }
}

}  // namespace App
