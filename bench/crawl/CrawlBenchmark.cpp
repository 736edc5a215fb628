// The file crawler from scratch over a folder tree, on one indexing thread through the queue,
// the extractors and the index, against Recoll's indexer (one thread: thrQSizes = -1 -1 -1)
// over the same tree and the same file types, each in a child process of its own so that its
// peak memory is its own. Prints files per second, megabytes of text per second, peak memory,
// index size and our ratios to Recoll.
// Without a TREE, two trees one after the other: /usr/share/doc, and a tree of 10,000 small text
// and HTML files of a few KB in 100 folders (the shape of a user's documents folder) that the
// benchmark writes itself from a fixed seed.
// Usage: bench_crawl [--no-recoll] [--scratch FOLDER] [TREE]
//        bench_crawl --child ours TREE SCRATCH OUTPUT             (our crawl alone, for profiling)
//        bench_crawl --dump INDEX OUTPUT    (every document of an index with its date and stored
//                                            values, and the hits of a fixed set of queries, as
//                                            text, to compare the indexes of two builds)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "app/IndexFieldSchema.h"
#include "appconfig/AppConfig.h"
#include "crawlers/CrawlerServices.h"
#include "crawlers/FileIndexingOperation.h"
#include "index/CustomFields.h"
#include "index/DesktopIndex.h"
#include "index/LexiconLibrary.h"
#include "platform/RegistryStore.h"
#include "platform/Utf16.h"
#include "queue/ExecutionQueue.h"
#include "readers/FileInfo.h"
#include "readers/extractors/ConversionTools.h"
#include "readers/extractors/DocumentFileInfo.h"

namespace {

namespace fs = std::filesystem;
using namespace IndexEngine;
using Clock = std::chrono::steady_clock;

// The extensions whose text both indexers read; every other file is indexed by its name.
const char* const kContentExtensions[] = {".txt", ".htm", ".html", ".pdf", ".doc", ".xls",
                                          ".ppt", ".pps", ".rtf",  ".wpd", ".wpf", ".wp"};
// Recoll's content types of the same files.
const char kRecollMimeTypes[] =
    "text/plain text/html application/pdf application/msword application/vnd.ms-excel "
    "application/vnd.ms-powerpoint text/rtf application/rtf application/vnd.wordperfect";

// Everything below the tree is indexed for every file topic, each file by its extractor.
class TBenchFilter : public Crawlers::IFileIndexingFilter {
public:
    explicit TBenchFilter(std::string tree) : m_tree(std::move(tree)) {}
    bool ShouldIndexFile(TOperationTopic, const std::string& path) override {
        return path.compare(0, m_tree.size(), m_tree) == 0;
    }
    Crawlers::TFileIndexingMode GetExtensionIndexingModeForTopics(TOperationTopics,
                                                                  const std::string&) override {
        return Crawlers::fimContent;
    }
    bool IsIndexedFolder(const std::string& folder) override {
        return folder.compare(0, m_tree.size(), m_tree) == 0;
    }
    bool IsIndexedFolderForTopic(TOperationTopic, const std::string& folder) override {
        return IsIndexedFolder(folder);
    }
    TOperationTopics GetFolderTopics(const std::string& folder) override {
        return IsIndexedFolder(folder) ? Crawlers::kFileTopics : 0;
    }
    void AddMusicGenre(const std::string&) override {}

private:
    std::string m_tree;
};

std::uint64_t FolderBytes(const std::string& folder) {
    std::uint64_t bytes = 0;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file(error) && !it->is_symlink(error)) {
            bytes += it->file_size(error);
        }
    }
    return bytes;
}

struct TTreeFigures {
    std::int64_t files = 0;
    std::int64_t contentFiles = 0;
    std::int64_t textBytes = 0;  // UTF-8 bytes of the text of the content files
};

// What the tree holds as both indexers see it: regular files not hidden, not below a hidden
// folder, no links followed; the text of the content files through our extractors.
TTreeFigures MeasureTree(const std::string& tree) {
    TTreeFigures figures;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(tree, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!name.empty() && name[0] == '.') {
            if (it->is_directory(error) && !it->is_symlink(error)) {
                it.disable_recursion_pending();
            }
            continue;
        }
        if (it->is_symlink(error) || !it->is_regular_file(error)) {
            continue;
        }
        ++figures.files;
        const std::string extension = Crawlers::FileExtensionOf(it->path().string());
        std::unique_ptr<Readers::TZemFileInfo> info = Readers::CreateFileInfo(extension);
        if (!info || info->GetKind() != Readers::TZemFileInfoKind::fikDocument) {
            continue;
        }
        try {
            info->LoadFromFile(it->path().string(), nullptr);
            vcl::TStream& content = info->GetContentStream();
            const std::int64_t size = content.GetSize();
            std::u16string text(static_cast<std::size_t>(size / 2), u'\0');
            content.SetPosition(0);
            content.Read(text.data(), static_cast<std::int32_t>(size / 2 * 2));
            figures.textBytes += static_cast<std::int64_t>(platform::Utf16ToUtf8(text).size());
            ++figures.contentFiles;
        } catch (const std::exception&) {
        }
    }
    return figures;
}

void SetUpProcess(const std::string& scratch) {
    fs::create_directories(scratch + "data");
    platform::registry::SetStoreFolder(scratch + "registry");
    ::setenv("XDG_DATA_HOME", (scratch + "data").c_str(), 1);
    App::FreeAppConfig();
    Readers::GetConversionTools().SetLibraryFolder(BENCH_LIBRARY_FOLDER);
    Readers::RegisterDocumentExtractors();
    Crawlers::RegisterFileIndexingOperations();
    LexiconLibrary::SetFolder(BENCH_LEXICON_DIR);
}

// Our crawl: writes "seconds documents index_bytes" to output.
int RunOurs(const std::string& tree, const std::string& scratch, const std::string& output) {
    SetUpProcess(scratch);
    TDesktopIndex index(scratch + "index/", App::CreateIndexFieldSchema(), 0);
    Crawlers::SetCrawlerIndex([&index]() -> TDesktopIndex& { return index; });
    TBenchFilter filter(tree);
    Crawlers::SetFileIndexingFilter(&filter);
    TDefaultIndexingSettings settings;
    settings.SetDataFolder(scratch + "data/");
    SetIndexingSettings(&settings);
    SetQueueThreadPriorityLevel(6);
    TDesktopIndexQueueTarget target(index);
    SetExecutionQueueFactory([&] { return new TExecutionQueue(target, nullptr, settings); });
    TExecutionQueue& queue = *GetExecutionQueue();
    queue.OnIdle = [](TExecutionQueue&) {};
    queue.Start();
    queue.Clear();
    const auto start = Clock::now();
    queue.Add(new Crawlers::TFolderIndexingOperation(tree), 0);
    queue.ResumeQueue();
    while (!(queue.GetState() == qsIdle && queue.GetActiveCount() == 0 &&
             queue.GetPendingCount() == 0)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    queue.PauseQueue(false);
    queue.CommitIndex();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const std::int32_t documents = index.GetDocumentCount();
    FreeExecutionQueue();
    SetExecutionQueueFactory(nullptr);
    std::ofstream(output) << seconds << " " << documents << " " << FolderBytes(scratch + "index");
    return 0;
}

struct TRunFigures {
    bool ran = false;
    double seconds = 0;
    double cpuSeconds = 0;
    std::int64_t documents = 0;
    std::int64_t peakKB = 0;
    std::uint64_t indexBytes = 0;
};

// Runs a command in a child: its wall time, its processor time (user and system) and its peak
// resident set.
bool RunChild(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
              double& seconds, double& cpuSeconds, std::int64_t& peakKB) {
    std::fflush(stdout);
    const auto start = Clock::now();
    const pid_t child = ::fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        for (const auto& [name, value] : env) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        std::vector<char*> argv;
        for (const auto& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    peakKB = usage.ru_maxrss;
    cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TRunFigures RunOursInChild(const std::string& self, const std::string& tree,
                           const std::string& scratch) {
    TRunFigures figures;
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    const std::string output = scratch + "figures.txt";
    double wall = 0;
    if (!RunChild({self, "--child", "ours", tree, scratch, output}, {}, wall, figures.cpuSeconds,
                  figures.peakKB)) {
        return figures;
    }
    std::ifstream in(output);
    in >> figures.seconds >> figures.documents >> figures.indexBytes;
    figures.ran = static_cast<bool>(in);
    return figures;
}

bool HaveRecoll() {
    return std::system("command -v recollindex >/dev/null 2>&1") == 0;
}

TRunFigures RunRecoll(const std::string& tree, const std::string& scratch) {
    TRunFigures figures;
    const std::string config = scratch + "recoll/";
    fs::remove_all(scratch);
    fs::create_directories(config);
    std::string topdir = tree;
    if (topdir.size() > 1 && topdir.back() == '/') {
        topdir.pop_back();
    }
    std::ofstream(config + "recoll.conf")
        << "topdirs = " << topdir << "\n"
        << "thrQSizes = -1 -1 -1\n"
        << "indexallfilenames = 1\n"
        << "usesystemfilecommand = 0\n"
        << "followLinks = 0\n"
        << "skippedNames+ = .*\n"
        << "indexedmimetypes = " << kRecollMimeTypes << "\n"
        << "idxniceprio = 0\n"
        // Compressed files are only named (they are not opened here either), and no spelling
        // dictionary is built (there is none here).
        << "compressedfilemaxkbs = 0\n"
        << "noaspell = 1\n"
        << "loglevel = 1\n";
    // A fresh index, no monitor.
    figures.ran = RunChild({"recollindex", "-c", config, "-z"}, {{"HOME", scratch}},
                           figures.seconds, figures.cpuSeconds, figures.peakKB);
    figures.indexBytes = FolderBytes(config + "xapiandb");
    return figures;
}

// The documents tree: 100 folders of 100 files, text and HTML by turns, 1 to 8 KB of words from
// the system's word list (or made-up words without one), the same bytes at every run.
void WriteDocumentsTree(const std::string& tree) {
    std::vector<std::string> words;
    {
        std::ifstream list("/usr/share/dict/words");
        std::string word;
        while (std::getline(list, word)) {
            if (!word.empty() && word.find('\'') == std::string::npos) {
                words.push_back(word);
            }
        }
    }
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    if (words.empty()) {
        for (int i = 0; i < 20000; ++i) {
            std::string word;
            const int length = 3 + static_cast<int>(next() % 8);
            for (int k = 0; k < length; ++k) {
                word.push_back(static_cast<char>('a' + next() % 26));
            }
            words.push_back(word);
        }
    }
    // Words by Zipf's law, as in real text: the k-th word about 1/k as often as the first (the
    // list shuffled first, so that common words are not all near "A").
    for (std::size_t i = words.size() - 1; i > 0; --i) {
        std::swap(words[i], words[next() % (i + 1)]);
    }
    auto pick = [&]() -> const std::string& {
        const double u = static_cast<double>(next() % 1000000) / 1e6;
        const auto k = static_cast<std::size_t>(std::pow(static_cast<double>(words.size()), u));
        return words[std::min(k, words.size()) - 1];
    };
    fs::remove_all(tree);
    for (int folder = 0; folder < 100; ++folder) {
        const std::string dir = tree + "folder" + std::to_string(folder) + "/";
        fs::create_directories(dir);
        for (int file = 0; file < 100; ++file) {
            const bool html = file % 2 == 1;
            const std::size_t size = 1024 + next() % 7168;
            std::string text;
            while (text.size() < size) {
                text += pick();
                text += next() % 12 == 0 ? ".\n" : " ";
            }
            std::ofstream out(dir + "note" + std::to_string(file) + (html ? ".html" : ".txt"));
            if (html) {
                out << "<html><head><title>" << pick() << " " << pick()
                    << "</title></head><body><h1>" << pick() << "</h1><p>" << text
                    << "</p></body></html>\n";
            } else {
                out << text;
            }
        }
    }
}

void Row(const char* title, double ours, double recoll, const char* format, bool recollRan,
         bool higherIsBetter) {
    std::printf("  %-28s", title);
    std::printf(format, ours);
    if (recollRan) {
        std::printf(format, recoll);
        const double ratio = recoll != 0 ? ours / recoll : 0;
        std::printf("  %8.2f%s", ratio, (higherIsBetter ? ratio >= 1 : ratio <= 1) ? "" : " !");
    }
    std::printf("\n");
}

}  // namespace

int CompareOnTree(std::string tree, const std::string& scratch, bool recoll) {
    tree = fs::absolute(tree).lexically_normal().string();
    if (tree.back() != '/') {
        tree += '/';
    }
    const std::string self = fs::canonical("/proc/self/exe").string();
    std::printf(
        "Crawling %s from scratch, one indexing thread; warm page cache (the tree is read "
        "once before the timed runs), each crawler a fresh process\n",
        tree.c_str());
    std::fflush(stdout);
    // The tree's figures, measured before the timed runs: this reading also brings the tree
    // into the page cache, so that neither run pays for the disk and the other not.
    const TTreeFigures files = [&] {
        const pid_t child = ::fork();
        if (child == 0) {
            SetUpProcess(scratch + "measure/");
            const TTreeFigures measured = MeasureTree(tree);
            std::ofstream(scratch + "tree.txt")
                << measured.files << " " << measured.contentFiles << " " << measured.textBytes;
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        TTreeFigures measured;
        std::ifstream(scratch + "tree.txt") >> measured.files >> measured.contentFiles >>
            measured.textBytes;
        return measured;
    }();
    const double textMB = static_cast<double>(files.textBytes) / 1e6;
    const TRunFigures ours = RunOursInChild(self, tree, scratch + "ours/");
    if (!ours.ran) {
        std::printf("our crawl failed\n");
        return 1;
    }
    TRunFigures theirs;
    if (recoll) {
        theirs = RunRecoll(tree, scratch + "recoll/");
        if (!theirs.ran) {
            std::printf("recollindex failed: the comparison is skipped\n");
            recoll = false;
        }
    }
    std::printf("\n%lld files, %lld read for their text (%s), %.1f MB of text\n",
                static_cast<long long>(files.files), static_cast<long long>(files.contentFiles),
                "txt html pdf doc xls ppt rtf wpd", textMB);
    std::printf("  %-28s%12s%s\n", "", "ours", recoll ? "      Recoll     ours/Recoll" : "");
    Row("seconds", ours.seconds, theirs.seconds, "%12.2f", recoll, false);
    Row("processor seconds", ours.cpuSeconds, theirs.cpuSeconds, "%12.2f", recoll, false);
    Row("files per second", files.files / ours.seconds, recoll ? files.files / theirs.seconds : 0,
        "%12.0f", recoll, true);
    Row("MB of text per second", textMB / ours.seconds, recoll ? textMB / theirs.seconds : 0,
        "%12.2f", recoll, true);
    Row("peak memory (MB)", ours.peakKB / 1024.0, theirs.peakKB / 1024.0, "%12.1f", recoll, false);
    Row("index size (MB)", ours.indexBytes / 1e6, theirs.indexBytes / 1e6, "%12.1f", recoll, false);
    std::printf("  documents in our index: %lld\n", static_cast<long long>(ours.documents));
    return 0;
}

namespace {

std::string FieldValueText(const TFieldValue& value) {
    if (const auto* number = std::get_if<std::int32_t>(&value)) {
        return std::to_string(*number);
    }
    if (const auto* day = std::get_if<TDateValue>(&value)) {
        char text[40];
        std::snprintf(text, sizeof text, "%.9f", day->days);
        return text;
    }
    std::u16string text;
    if (GetStoredText(value, text)) {
        return platform::Utf16ToUtf8(text);
    }
    return "?";
}

// The documents sorted by location, then for each query its hit count and hit locations.
int DumpIndex(const std::string& folder, const std::string& output) {
    SetUpProcess(fs::temp_directory_path().string() + "/bench-crawl-dump/");
    std::string indexFolder = folder;
    if (indexFolder.back() != '/') {
        indexFolder += '/';
    }
    TDesktopIndex index(indexFolder, App::CreateIndexFieldSchema(), 0);
    std::map<std::string, std::string> documents;
    std::map<std::int32_t, std::string> locations;
    for (std::int32_t id = 0; id < index.GetDocumentIDCount(); ++id) {
        TDesktopIndexCustomFieldsList fields;
        std::string data;
        double date = 0;
        std::u16string uri;
        if (!index.GetDocument(id, true, &fields, data, false, date, uri)) {
            continue;
        }
        const std::string location = platform::Utf16ToUtf8(uri);
        char dateText[40];
        std::snprintf(dateText, sizeof dateText, "%.9f", date);
        std::string line = location + "\t" + dateText;
        for (std::int32_t i = 0; i < fields.Count(); ++i) {
            const TDesktopIndexCustomFieldInfo& info = fields.GetItem(i);
            line += "\t" + std::to_string(info.fieldID) + "=" + FieldValueText(info.value);
        }
        documents[location] = line;
        locations[id] = location;
    }
    std::ofstream out(output);
    out << documents.size() << " documents\n";
    for (const auto& [location, line] : documents) {
        out << line << "\n";
    }
    // Words of the system's word list (every 97th), and queries of the other kinds.
    std::vector<std::string> queries = {"the",
                                        "and",
                                        "license",
                                        "copyright",
                                        "debian",
                                        "gnu OR bsd",
                                        "free -software",
                                        "@FileExtension=gz",
                                        "@FileExtension=html",
                                        "@FileName=README",
                                        "readme*"};
    std::ifstream list("/usr/share/dict/words");
    std::string word;
    for (int n = 0; std::getline(list, word); ++n) {
        if (n % 97 == 0 && word.find('\'') == std::string::npos) {
            queries.push_back(word);
        }
    }
    for (const std::string& query : queries) {
        std::vector<std::int32_t> ids;
        const bool parsed = index.Search(platform::Utf8ToUtf16(query), &ids);
        std::vector<std::string> hits;
        for (const std::int32_t id : ids) {
            hits.push_back(locations.count(id) != 0 ? locations[id] : "#" + std::to_string(id));
        }
        std::sort(hits.begin(), hits.end());
        out << "query " << query << (parsed ? "" : " (refused)") << ": " << hits.size() << "\n";
        for (const std::string& hit : hits) {
            out << "  " << hit << "\n";
        }
    }
    std::printf("%zu documents, %zu queries\n", documents.size(), queries.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::string(argv[1]) == "--child") {
        return RunOurs(argv[3], argv[4], argv[5]);
    }
    if (argc == 4 && std::string(argv[1]) == "--dump") {
        return DumpIndex(argv[2], argv[3]);
    }
    std::string tree;
    std::string scratch = fs::temp_directory_path().string() + "/bench-crawl/";
    bool recoll = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--no-recoll") {
            recoll = false;
        } else if (arg == "--scratch" && i + 1 < argc) {
            scratch = std::string(argv[++i]) + "/";
        } else {
            tree = arg;
        }
    }
    if (recoll && !HaveRecoll()) {
        std::printf(
            "recollindex is not installed (Debian package recoll): the comparison is "
            "skipped\n");
        recoll = false;
    }
    std::vector<std::string> trees;
    if (tree.empty()) {
        const std::string documents = scratch + "documents-tree/";
        WriteDocumentsTree(documents);
        trees = {"/usr/share/doc/", documents};
    } else {
        trees = {tree};
    }
    int result = 0;
    for (std::string& one : trees) {
        result |= CompareOnTree(one, scratch, recoll);
    }
    std::printf("  aims: at least 5x Recoll's speed, at most a quarter of its peak memory\n");
    return result;
}
