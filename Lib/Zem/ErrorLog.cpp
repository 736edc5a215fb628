#include "Zem/ErrorLog.h"

#include <unistd.h>

#include <memory>
#include <mutex>
#include <typeinfo>

#include "Zem/DateTimeHelpers.h"
#include "platform/ProcessInfo.h"
#include "platform/SystemError.h"
#include "vcl/Exception.h"

namespace Zem {

namespace {

std::mutex g_lock;
std::unique_ptr<vcl::TStringList> g_entries;  // guarded by g_lock

std::string ThreadText() {
    const std::uint32_t thread = platform::CurrentThreadId();
    if (thread == static_cast<std::uint32_t>(::getpid())) {
        return "MainThread";
    }
    return std::to_string(thread);
}

}  // namespace

void LogError(const std::string& context, const std::string& text) {
    const std::string entry = "Context:\t" + context + "\r\nTime:\t" +
                              FormatDateTimeText(NowLocal()) + "\r\nDescription:\t" + text +
                              "\r\nThread:\t" + ThreadText() + "\r\n";
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_entries == nullptr) {
        g_entries = std::make_unique<vcl::TStringList>();
    }
    g_entries->Add(entry);
}

void LogUnexpectedException(const std::string& context, const std::exception* e) {
    const std::uint32_t lastError = platform::GetLastError();
    std::string className = "(none)";
    std::string message;
    auto describe = [&](const std::exception& ex) {
        const auto* vclException = dynamic_cast<const vcl::Exception*>(&ex);
        className = vclException != nullptr ? vclException->ClassName() : typeid(ex).name();
        message = ex.what();
    };
    if (e != nullptr) {
        describe(*e);
    } else if (std::current_exception()) {
        try {
            std::rethrow_exception(std::current_exception());
        } catch (const std::exception& ex) {
            describe(ex);
        } catch (...) {
            className = "(unknown)";
        }
    }
    LogError(context, vcl::FormatText("Unexpected exception\r\nClass Name:\t%s\r\nMessage:\t%s\r\n"
                                      "Last Error:\t0x%.8x",
                                      className.c_str(), message.c_str(), lastError));
}

std::int32_t GetErrorLogCount() {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_entries == nullptr ? 0 : g_entries->GetCount();
}

std::int32_t GetErrorLog(vcl::TStrings& list) {
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_entries == nullptr) {
        return 0;
    }
    list.Assign(g_entries.get());
    return g_entries->GetCount();
}

}  // namespace Zem
