#include "excel/XLSConverter.h"

#include <fcntl.h>
#include <freexl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "ConverterExceptions.h"
#include "HTMLStyleSheet.h"
#include "InputBytes.h"
#include "TemporaryCopy.h"
#include "Vrel/Services.h"

// Set by the sanitizers when the program is built with them.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace DudovOduvuzaruvNS {

namespace {

// A workbook's cells are held by FreeXL as one array per sheet, its dimensions as the file
// declares them: a small file that declares far more cells than it could hold is refused.
constexpr std::uint64_t kCellsPerByte = 16;
constexpr std::uint64_t kFreeCells = 1u << 20;

class Workbook {
public:
    ~Workbook() {
        if (m_handle != nullptr) {
            freexl_close(m_handle);
        }
    }
    const void*& Handle() { return m_handle; }
    const void* Get() const { return m_handle; }

private:
    const void* m_handle = nullptr;
};

unsigned Info(const void* handle, unsigned short what) {
    unsigned value = 0;
    return freexl_get_info(handle, what, &value) == FREEXL_OK ? value : 0;
}

void WriteText(OutputDevice& device, const Vrel::WString& text) {
    ConverterString run(text);
    device.WriteString(run, Vrel::WString(), Vrel::WString());
}

// The declared cells of every sheet, or false when the workbook cannot be read.
bool DeclaredCells(const std::string& path, std::uint64_t& cells) {
    Workbook book;
    if (freexl_open_info(path.c_str(), &book.Handle()) != FREEXL_OK) {
        return false;
    }
    cells = 0;
    const unsigned sheets = Info(book.Get(), FREEXL_BIFF_SHEET_COUNT);
    for (unsigned sheet = 0; sheet < sheets; ++sheet) {
        unsigned rows = 0;
        unsigned short columns = 0;
        if (freexl_select_active_worksheet(book.Get(), static_cast<unsigned short>(sheet)) ==
                FREEXL_OK &&
            freexl_worksheet_dimensions(book.Get(), &rows, &columns) == FREEXL_OK) {
            cells += static_cast<std::uint64_t>(rows) * columns;
        }
    }
    return true;
}

// FreeXL reads a workbook in a child process of its own: a damaged or hostile file that makes
// it fail (it has read past its buffers on such files) or grow ends that process, not the
// caller's. The child writes the workbook to a pipe as a plain table:
//   'S' name            a sheet starts
//   'R' count cells...  a row of `count` cells (each a text, empty for an empty cell)
//   'Z'                 the end
// where a text or name is a 32-bit length and its UTF-8 bytes; 'X' and a code byte (1 damaged,
// 2 encrypted) instead say why there is none.
enum class ChildResult { kDone, kCorrupted, kEncrypted, kStopped };

constexpr std::size_t kTableBytesPerInputByte = 64;
constexpr std::size_t kFreeTableBytes = 16u << 20;
constexpr rlim_t kChildMemory = rlim_t{1} << 30;

class TableWriter {
public:
    explicit TableWriter(int fd) : m_fd(fd) {}
    void Byte(char c) {
        m_buffer += c;
        Spill();
    }
    void Text(const char* text, std::size_t size) {
        const std::uint32_t length = static_cast<std::uint32_t>(size);
        m_buffer.append(reinterpret_cast<const char*>(&length), 4);
        m_buffer.append(text, size);
        Spill();
    }
    void Count(std::uint32_t count) { m_buffer.append(reinterpret_cast<const char*>(&count), 4); }
    bool Flush() {
        std::size_t done = 0;
        while (done < m_buffer.size()) {
            const ssize_t wrote = write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
            if (wrote < 0 && errno == EINTR) {
                continue;
            }
            if (wrote <= 0) {
                return false;
            }
            done += static_cast<std::size_t>(wrote);
        }
        m_buffer.clear();
        return true;
    }

private:
    void Spill() {
        if (m_buffer.size() >= 65536 && !Flush()) {
            _exit(3);
        }
    }
    int m_fd;
    std::string m_buffer;
};

std::string CellText(const FreeXL_CellValue& value, unsigned precision) {
    switch (value.type) {
        case FREEXL_CELL_INT:
            return Vrel::ToUtf8(XLSConverter::FormatNumber(value.value.int_value, precision));
        case FREEXL_CELL_DOUBLE:
            return Vrel::ToUtf8(XLSConverter::FormatNumber(value.value.double_value, precision));
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
            return value.value.text_value != nullptr ? value.value.text_value : "";
        default:
            return std::string();
    }
}

// The child's work: never returns.
[[noreturn]] void ChildMain(const std::string& path, std::size_t inputSize, unsigned precision,
                            int fd) {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__has_feature)
#define VREL_LIMIT_CHILD_MEMORY 1
#elif defined(__has_feature)
#if !__has_feature(address_sanitizer)
#define VREL_LIMIT_CHILD_MEMORY 1
#endif
#endif
#ifdef VREL_LIMIT_CHILD_MEMORY
    // (The address sanitizer reserves far more address space than this.)
    const rlimit memory{kChildMemory, kChildMemory};
    setrlimit(RLIMIT_AS, &memory);
#endif
    // What the library or a sanitizer might say about a damaged file is not the caller's, nor
    // is a sanitizer's report of it (a fuzzing parent would take it for its own).
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (quiet >= 0) {
        dup2(quiet, 2);
    }
    if (__sanitizer_set_death_callback != nullptr) {
        __sanitizer_set_death_callback(nullptr);
    }
    // A crash here ends this process alone, without the caller's crash handlers.
    for (const int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) {
        std::signal(signal, SIG_DFL);
    }
    TableWriter out(fd);
    std::uint64_t declared = 0;
    if (!DeclaredCells(path, declared) || declared > kFreeCells + kCellsPerByte * inputSize) {
        out.Byte('X');
        out.Byte(1);
        _exit(out.Flush() ? 0 : 3);
    }
    Workbook book;
    if (freexl_open(path.c_str(), &book.Handle()) != FREEXL_OK) {
        out.Byte('X');
        out.Byte(1);
        _exit(out.Flush() ? 0 : 3);
    }
    const void* handle = book.Get();
    if (Info(handle, FREEXL_BIFF_PASSWORD) == FREEXL_BIFF_OBFUSCATED) {
        out.Byte('X');
        out.Byte(2);
        _exit(out.Flush() ? 0 : 3);
    }
    const unsigned sheets = Info(handle, FREEXL_BIFF_SHEET_COUNT);
    std::vector<std::string> cells;
    for (unsigned sheet = 0; sheet < sheets; ++sheet) {
        const unsigned short index = static_cast<unsigned short>(sheet);
        unsigned rows = 0;
        unsigned short columns = 0;
        if (freexl_select_active_worksheet(handle, index) != FREEXL_OK ||
            freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
            continue;
        }
        const char* name = nullptr;
        if (freexl_get_worksheet_name(handle, index, &name) != FREEXL_OK || name == nullptr) {
            name = "";
        }
        out.Byte('S');
        out.Text(name, std::strlen(name));
        cells.assign(columns, std::string());
        for (unsigned row = 0; row < rows; ++row) {
            int last = -1;
            for (unsigned short column = 0; column < columns; ++column) {
                FreeXL_CellValue value{};
                cells[column].clear();
                if (freexl_get_cell_value(handle, row, column, &value) == FREEXL_OK) {
                    cells[column] = CellText(value, precision);
                }
                if (!cells[column].empty()) {
                    last = column;
                }
            }
            if (last < 0) {
                continue;
            }
            out.Byte('R');
            out.Count(static_cast<std::uint32_t>(last + 1));
            for (int column = 0; column <= last; ++column) {
                out.Text(cells[column].data(), cells[column].size());
            }
        }
    }
    out.Byte('Z');
    _exit(out.Flush() ? 0 : 3);
}

// Runs the child and gathers its table; ends it when the stop flag is raised or its table
// outgrows what the input could hold.
ChildResult ReadInChild(const std::string& path, std::size_t inputSize, unsigned precision,
                        const BaseConverter::ConvertParams& params, std::string& table) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        throw FatalException(u"cannot make a pipe");
    }
    const pid_t child = fork();
    if (child < 0) {
        close(ends[0]);
        close(ends[1]);
        throw FatalException(u"cannot start the workbook reader");
    }
    if (child == 0) {
        close(ends[0]);
        ChildMain(path, inputSize, precision, ends[1]);
    }
    close(ends[1]);
    const std::size_t limit = kFreeTableBytes + kTableBytesPerInputByte * inputSize;
    bool stopped = false;
    bool tooLarge = false;
    char block[65536];
    for (;;) {
        if (params.Stopped()) {
            stopped = true;
            break;
        }
        pollfd readable{ends[0], POLLIN, 0};
        const int ready = poll(&readable, 1, 100);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            if (ready < 0) {
                break;
            }
            continue;
        }
        const ssize_t got = read(ends[0], block, sizeof block);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        table.append(block, static_cast<std::size_t>(got));
        if (table.size() > limit) {
            tooLarge = true;
            break;
        }
    }
    close(ends[0]);
    if (stopped || tooLarge) {
        kill(child, SIGKILL);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (stopped) {
        return ChildResult::kStopped;
    }
    if (tooLarge || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || table.empty()) {
        return ChildResult::kCorrupted;
    }
    if (table[0] == 'X') {
        return table.size() > 1 && table[1] == 2 ? ChildResult::kEncrypted
                                                 : ChildResult::kCorrupted;
    }
    return table.back() == 'Z' ? ChildResult::kDone : ChildResult::kCorrupted;
}

// Reads the child's table back; false at the first inconsistency.
class TableReader {
public:
    explicit TableReader(const std::string& table) : m_table(table) {}
    bool AtEnd() const { return m_at >= m_table.size(); }
    bool Byte(char& c) {
        if (m_at >= m_table.size()) {
            return false;
        }
        c = m_table[m_at++];
        return true;
    }
    bool Count(std::uint32_t& count) {
        if (m_table.size() - m_at < 4) {
            return false;
        }
        std::memcpy(&count, m_table.data() + m_at, 4);
        m_at += 4;
        return true;
    }
    bool Text(Vrel::WString& text) {
        std::uint32_t length = 0;
        if (!Count(length) || m_table.size() - m_at < length) {
            return false;
        }
        text = Vrel::FromUtf8(m_table.substr(m_at, length));
        m_at += length;
        return true;
    }

private:
    const std::string& m_table;
    std::size_t m_at = 0;
};

void WriteTable(const std::string& table, const BaseConverter::ConvertParams& params) {
    OutputDevice& device = params.device;
    OutputDevice::StartDocumentParams start;
    start.classes.push_back(HTMLStyleSheet::CSS_EXCEL_WORK_BOOK);
    device.StartDocument(start);
    TableReader reader(table);
    bool inSheet = false;
    bool inTable = false;
    auto endSheet = [&] {
        if (inTable) {
            device.EndTable();
            inTable = false;
        }
        if (inSheet) {
            device.EndPage();
            inSheet = false;
        }
    };
    char kind = 0;
    Vrel::WString text;
    while (!params.Stopped() && reader.Byte(kind) && kind != 'Z') {
        if (kind == 'S') {
            endSheet();
            if (!reader.Text(text)) {
                break;
            }
            OutputDevice::StartPageParams page;
            page.classes.push_back(HTMLStyleSheet::CSS_EXCEL_SPREAD_SHEET);
            device.StartPage(page);
            inSheet = true;
            if (!text.empty()) {
                device.StartParagraph(OutputDevice::StartParagraphParams());
                WriteText(device, text + u"\r");
                device.EndParagraph();
            }
        } else if (kind == 'R' && inSheet) {
            std::uint32_t count = 0;
            if (!reader.Count(count)) {
                break;
            }
            if (!inTable) {
                OutputDevice::StartTableParams tableParams;
                tableParams.borderWidth = 1;
                device.StartTable(tableParams);
                inTable = true;
            }
            device.StartRow(OutputDevice::DEFAULT_START_ROW_PARAMS);
            bool whole = true;
            for (std::uint32_t i = 0; i < count && whole; ++i) {
                whole = reader.Text(text);
                device.StartCell(OutputDevice::DEFAULT_START_CELL_PARAMS);
                if (whole && !text.empty()) {
                    WriteText(device, text);
                }
                device.EndCell();
            }
            device.EndRow();
            if (!whole) {
                break;
            }
        } else {
            break;
        }
    }
    endSheet();
    device.EndDocument();
}
}  // namespace

XLSConverter::XLSConverter(const std::string& temporaryFolder, unsigned floatingPointPrecision)
    : BaseConverter(CONVERTER_XLS, u"xls", temporaryFolder,
                    {true, true, true, true, true, true, true}),
      m_precision(floatingPointPrecision) {}

Vrel::WString XLSConverter::FormatNumber(double value, unsigned precision) {
    char text[64];
    if (std::isfinite(value) && std::fabs(value) < 1e15 && value == std::trunc(value)) {
        std::snprintf(text, sizeof text, "%.0f", value);
    } else {
        const int digits = static_cast<int>(std::clamp(precision, 1u, 17u));
        std::snprintf(text, sizeof text, "%.*g", digits, value);
    }
    return Vrel::WString(text, text + std::char_traits<char>::length(text));
}

void XLSConverter::vConvert(const ConvertParams& params) const {
    const std::string bytes = ReadWholeInput(params.input);
    if (bytes.empty()) {
        return;
    }
    std::unique_ptr<TemporaryCopy> copy;
    try {
        copy = std::make_unique<TemporaryCopy>(TempFolder(), bytes);
    } catch (const std::runtime_error& e) {
        throw FatalException(Vrel::FromUtf8(e.what()));
    }
    std::string table;
    switch (ReadInChild(copy->Path(), bytes.size(), m_precision, params, table)) {
        case ChildResult::kStopped:
            return;
        case ChildResult::kEncrypted:
            throw EncryptedDocumentException();
        case ChildResult::kCorrupted:
            throw CorruptedDocumentException();
        case ChildResult::kDone:
            break;
    }
    copy.reset();
    WriteTable(table, params);
}

}  // namespace DudovOduvuzaruvNS
