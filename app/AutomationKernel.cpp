#include "app/AutomationKernel.h"

#include <cstdio>
#include <exception>

#include "Zem/StringHelpers.h"
#include "app/ReportGenerator.h"
#include "appconfig/Branding.h"

namespace App {

using platform::E_FAIL;
using platform::E_INVALIDARG;
using platform::HRESULT;
using platform::S_OK;
namespace bus = platform::bus;

std::string GetCategoryIdentifier(std::int32_t tab) {
    switch (tab) {
        case tabWeb:
            return "theweb";
        case tabFiles:
            return "files";
        case tabMusic:
            return "music";
        case tabPictures:
            return "pictures";
        case tabVideos:
            return "videos";
        case tabEmails:
            return "emails";
        case tabContacts:
            return "contacts";
        case tabFavorites:
            return "favorites";
        case tabHistory:
            return "history";
        default:
            return std::string();
    }
}

std::int32_t OptionsPageOfTab(std::int32_t tab) {
    switch (tab) {
        case tabOptionsFiles:
            return 1;
        // The e-mail page: e-mails opened the files page before.
        case tabOptionsEmails:
            return 2;
        case tabOptionsFavorites:
            return 3;
        case tabOptionsIntegrations:
            return 4;
        case tabOptionsUpdate:
            return 5;
        case tabOptionsAdvanced:
            return 6;
        default:
            return 0;
    }
}

std::int32_t TopicOfTab(std::int32_t tab) {
    switch (tab) {
        case tabFiles:
            return 3;
        case tabMusic:
            return 0;
        case tabPictures:
            return 1;
        case tabVideos:
            return 2;
        case tabEmails:
            return 6;
        case tabContacts:
            return 7;
        case tabFavorites:
            return 4;
        case tabHistory:
            return 5;
        default:
            return -1;
    }
}

std::string HResultErrorName(HRESULT hr) {
    const char* name = "HRESULT";
    switch (hr) {
        case E_FAIL:
            name = "E_FAIL";
            break;
        case E_INVALIDARG:
            name = "E_INVALIDARG";
            break;
        case platform::E_NOTIMPL:
            name = "E_NOTIMPL";
            break;
        case platform::E_OUTOFMEMORY:
            name = "E_OUTOFMEMORY";
            break;
        default:
            break;
    }
    return std::string("org.talvoren.DesktopSearch.Error.") + name;
}

TQuorDesktopSearchKernel::TQuorDesktopSearchKernel(IMainWindow* window, std::string programFile,
                                                   TFire fire)
    : m_window(window), m_programFile(std::move(programFile)), m_fire(std::move(fire)) {}

template <typename Body>
HRESULT TQuorDesktopSearchKernel::Guard(Body body) {
    try {
        return body();
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT TQuorDesktopSearchKernel::MinimizeToTray() {
    return Guard([&] {
        if (!HasWindow()) {
            return E_FAIL;
        }
        m_window->MinimizeToTray(true);
        return S_OK;
    });
}

HRESULT TQuorDesktopSearchKernel::Quit() {
    return Guard([&] {
        if (!HasWindow()) {
            return E_FAIL;
        }
        m_window->Quit();
        return S_OK;
    });
}

HRESULT TQuorDesktopSearchKernel::ExecuteCommandLine(const std::string& commandLine) {
    return Guard([&] {
        if (!HasWindow()) {
            return E_FAIL;
        }
        // A double quote cannot stand inside the quoted program file: it would end the quotes
        // there and take the parameters into the program's own word.
        std::string program;
        for (char c : m_programFile) {
            if (c != '"') {
                program += c;
            }
        }
        if (program.empty()) {
            // An empty first word is no word: the first parameter would take its place.
            program = "program";
        }
        const std::string text = "\"" + program + "\" " + commandLine;
        if (Zem::CommandLineParamCount(text) == 1) {
            m_window->ShowMainWindow(false);
        } else {
            m_window->ExecuteCommandLineText(text);
        }
        return S_OK;
    });
}

HRESULT TQuorDesktopSearchKernel::ExecuteSearch(std::int32_t tab, const std::string& query) {
    m_errorText.clear();
    return Guard([&] {
        if (!HasWindow()) {
            return E_FAIL;
        }
        const std::string identifier = GetCategoryIdentifier(tab);
        if (identifier.empty()) {
            return E_FAIL;
        }
        // An invalid query is answered at once with its error text (the window shows it too,
        // without a box that would hold the call).
        return m_window->SearchInCategory(identifier, query, false, &m_errorText) ? S_OK : E_FAIL;
    });
}

HRESULT TQuorDesktopSearchKernel::ExecuteSearch2(std::int32_t tab, const std::string& query,
                                                 std::int32_t webTabIndex) {
    m_errorText.clear();
    return Guard([&] {
        if (!HasWindow()) {
            return E_FAIL;
        }
        if (GetCategoryIdentifier(tab) == "theweb") {
            return m_window->SearchWeb(webTabIndex, query) ? S_OK : E_FAIL;
        }
        return ExecuteSearch(tab, query);
    });
}

HRESULT TQuorDesktopSearchKernel::RetrieveXMLResults(std::int32_t tab, std::int32_t numResults,
                                                     std::string& xml) {
    xml.clear();
    return Guard([&] {
        if (!HasWindow()) {
            return E_FAIL;
        }
        // A negative count is no count of results.
        if (numResults < 0) {
            return E_INVALIDARG;
        }
        const std::string identifier = GetCategoryIdentifier(tab);
        IResultFrame* frame = identifier.empty() || identifier == "theweb"
                                  ? nullptr
                                  : m_window->FindResultFrame(identifier);
        if (frame == nullptr) {
            return E_FAIL;
        }
        auto generator = CreateXmlReportGenerator();
        generator->SetBindingMode(1);
        generator->LoadTemplateText(XmlReportTemplate());
        TTemplateSection* values = generator->FindSection("ItemsValues");
        std::int32_t written = 0;
        frame->ForEachResult([&](const TResultEntry& entry) {
            if (!entry.group && !entry.title.empty() && !entry.location.empty()) {
                const std::int32_t id = generator->NewItem("Items");
                generator->BindSection(values, id);
                ++written;
                generator->AddValue("Items", "ItemID", std::to_string(written));
                for (const auto& [name, value] : entry.properties) {
                    generator->AddValue("ItemsValues", "Valuename", name);
                    generator->AddValue("ItemsValues", "Value", value);
                }
            }
            return written != numResults;
        });
        vcl::TMemoryStream stream;
        generator->Generate(stream);
        xml.assign(static_cast<const char*>(stream.Memory()),
                   static_cast<std::size_t>(stream.GetSize()));
        return S_OK;
    });
}

HRESULT TQuorDesktopSearchKernel::ShowOptionsDialog(std::int32_t tab) {
    return Guard([&] {
        if (!HasWindow()) {
            return E_FAIL;
        }
        // A dialog that nobody would see is not opened: the caller learns why.
        m_errorText = m_window->DialogsUnseenReason();
        if (!m_errorText.empty()) {
            return E_FAIL;
        }
        m_window->OpenOptionsLater(OptionsPageOfTab(tab));
        return S_OK;
    });
}

HRESULT TQuorDesktopSearchKernel::ShowStatusDialog() {
    return Guard([&] {
        if (!HasWindow()) {
            return E_FAIL;
        }
        m_window->ShowIndexStatusWindow();
        return S_OK;
    });
}

HRESULT TQuorDesktopSearchKernel::ShowAboutDialog() {
    return Guard([&] {
        if (!HasWindow()) {
            return E_FAIL;
        }
        m_errorText = m_window->DialogsUnseenReason();
        if (!m_errorText.empty()) {
            return E_FAIL;
        }
        m_window->ShowAboutLater();
        return S_OK;
    });
}

HRESULT TQuorDesktopSearchKernel::UpdateIndex(std::int32_t tab) {
    return Guard([&] {
        if (!HasWindow()) {
            return E_FAIL;
        }
        const std::int32_t topic = TopicOfTab(tab);
        if (topic >= 0) {
            m_window->RefreshTopic(topic, true);
        }
        return S_OK;
    });
}

HRESULT TQuorDesktopSearchKernel::GetMainWindowHandle(std::int32_t& handle) {
    handle = 0;
    return Guard([&] {
        handle = m_window != nullptr ? m_window->ApplicationHandle() : 0;
        return S_OK;
    });
}

HRESULT TQuorDesktopSearchKernel::GetStatus(std::int32_t& status) {
    return Guard([&] {
        if (!HasWindow()) {
            return E_FAIL;
        }
        switch (m_window->QueueState()) {
            case TIndexingState::kRunning:
                status = statusIndexing;
                break;
            case TIndexingState::kPaused:
                status = statusPaused;
                break;
            case TIndexingState::kIdle:
                status = statusIdle;
                break;
            case TIndexingState::kCommitting:
                status = statusCommiting;
                break;
            case TIndexingState::kUnknown:
                break;
        }
        return S_OK;
    });
}

HRESULT TQuorDesktopSearchKernel::GetStatusMessage(std::string& message) {
    message.clear();
    return Guard([&] {
        if (!HasWindow()) {
            return E_FAIL;
        }
        message = m_window->StatusMessage();
        return S_OK;
    });
}

HRESULT TQuorDesktopSearchKernel::GetPaused(bool& paused) {
    paused = false;
    return Guard([&] {
        if (!HasWindow()) {
            return E_FAIL;
        }
        paused = m_window->IsIndexingPaused();
        return S_OK;
    });
}

HRESULT TQuorDesktopSearchKernel::SetPaused(bool paused) {
    return Guard([&] {
        if (!HasWindow()) {
            return E_FAIL;
        }
        m_window->SetPausedByUser(paused);
        m_window->UpdateStatus();
        return S_OK;
    });
}

HRESULT TQuorDesktopSearchKernel::GetVisible(bool& visible) {
    visible = false;
    return Guard([&] {
        visible = HasWindow() && m_window->IsFormVisible();
        return S_OK;
    });
}

HRESULT TQuorDesktopSearchKernel::SetVisible(bool visible) {
    return Guard([&] {
        if (!HasWindow()) {
            return E_FAIL;
        }
        if (visible) {
            m_window->ShowMainWindow(false);
        } else if (m_window->IsFormVisible()) {
            m_window->MinimizeToTray(true);
        }
        return S_OK;
    });
}

HRESULT TQuorDesktopSearchKernel::GetActiveFrameSearchComboHandle(std::int32_t& handle) {
    handle = 0;
    return Guard([&] {
        if (!HasWindow()) {
            return E_FAIL;
        }
        handle = m_window->ActiveSearchControlHandle();
        return S_OK;
    });
}

void TQuorDesktopSearchKernel::SetClientStatus(std::int32_t status) {
    if (status == m_lastStatus) {
        return;
    }
    m_lastStatus = status;
    if (m_fire) {
        try {
            m_fire("OnStatusChange", status);
        } catch (...) {
            // A client that cannot be told is dropped; the state stays remembered.
        }
    }
}

void TQuorDesktopSearchKernel::NotifyQuit() {
    if (m_fire) {
        try {
            m_fire("OnQuit", 0);
        } catch (...) {
        }
    }
}

void TQuorDesktopSearchKernel::NotifyPaused(bool paused) {
    SetClientStatus(paused ? statusPaused : statusIdle);
}

void TQuorDesktopSearchKernel::NotifyIdle() {
    SetClientStatus(statusIdle);
}

void TQuorDesktopSearchKernel::NotifyCommitting() {
    SetClientStatus(statusCommiting);
}

void TQuorDesktopSearchKernel::NotifyIndexing() {
    SetClientStatus(statusIndexing);
}

// ---- The bus ----------------------------------------------------------------------------------

bus::TInterface AutomationBusInterface() {
    using bus::TArgType;
    const bus::TArg tab{"Tab", TArgType::kInt32};
    const bus::TArg query{"Query", TArgType::kString};
    return {kAutomationInterface,
            {
                {"MinimizeToTray", {}, {}},
                {"Quit", {}, {}},
                {"ExecuteCommandLine", {{"CommandLine", TArgType::kString}}, {}},
                {"ExecuteSearch", {tab, query}, {}},
                {"ExecuteSearch2", {tab, query, {"WebTabIndex", TArgType::kInt32}}, {}},
                {"RetrieveXMLResults",
                 {tab, {"NumResults", TArgType::kInt32}},
                 {{"XMLResults", TArgType::kString}}},
                {"ShowOptionsDialog", {{"ATab", TArgType::kInt32}}, {}},
                {"ShowStatusDialog", {}, {}},
                {"ShowAboutDialog", {}, {}},
                {"UpdateIndex", {tab}, {}},
                {"GetMainWindowHandle", {}, {{"Handle", TArgType::kInt32}}},
                {"GetStatus", {}, {{"Status", TArgType::kInt32}}},
                {"GetStatusMessage", {}, {{"Message", TArgType::kString}}},
                {"GetPaused", {}, {{"Paused", TArgType::kBoolean}}},
                {"SetPaused", {{"Paused", TArgType::kBoolean}}, {}},
                {"GetVisible", {}, {{"Visible", TArgType::kBoolean}}},
                {"SetVisible", {{"Visible", TArgType::kBoolean}}, {}},
                {"GetActiveFrameSearchComboHandle", {}, {{"Handle", TArgType::kInt32}}},
            },
            {
                {"OnStatusChange", {{"Status", TArgType::kInt32}}},
                {"OnQuit", {}},
            },
            {}};
}

bus::TReply TQuorDesktopSearchKernel::HandleBusCall(const std::string& method,
                                                    const std::vector<bus::TValue>& args) {
    bus::TReply reply;
    HRESULT hr = E_FAIL;
    m_errorText.clear();
    const auto i = [&](std::size_t n) { return std::get<std::int32_t>(args.at(n)); };
    const auto s = [&](std::size_t n) { return std::get<std::string>(args.at(n)); };
    const auto b = [&](std::size_t n) { return std::get<bool>(args.at(n)); };
    try {
        if (method == "MinimizeToTray") {
            hr = MinimizeToTray();
        } else if (method == "Quit") {
            hr = Quit();
        } else if (method == "ExecuteCommandLine") {
            hr = ExecuteCommandLine(s(0));
        } else if (method == "ExecuteSearch") {
            hr = ExecuteSearch(i(0), s(1));
        } else if (method == "ExecuteSearch2") {
            hr = ExecuteSearch2(i(0), s(1), i(2));
        } else if (method == "RetrieveXMLResults") {
            std::string xml;
            hr = RetrieveXMLResults(i(0), i(1), xml);
            reply.values.emplace_back(std::in_place_type<std::string>, std::move(xml));
        } else if (method == "ShowOptionsDialog") {
            // Pages outside the type library's list are refused.
            hr = i(0) < tabOptionsGeneral || i(0) > tabOptionsAdvanced ? E_INVALIDARG
                                                                       : ShowOptionsDialog(i(0));
        } else if (method == "ShowStatusDialog") {
            hr = ShowStatusDialog();
        } else if (method == "ShowAboutDialog") {
            hr = ShowAboutDialog();
        } else if (method == "UpdateIndex") {
            hr = UpdateIndex(i(0));
        } else if (method == "GetMainWindowHandle") {
            std::int32_t handle = 0;
            hr = GetMainWindowHandle(handle);
            reply.values.emplace_back(std::in_place_type<std::int32_t>, handle);
        } else if (method == "GetStatus") {
            std::int32_t status = statusIdle;
            hr = GetStatus(status);
            reply.values.emplace_back(std::in_place_type<std::int32_t>, status);
        } else if (method == "GetStatusMessage") {
            std::string message;
            hr = GetStatusMessage(message);
            reply.values.emplace_back(std::in_place_type<std::string>, std::move(message));
        } else if (method == "GetPaused") {
            bool paused = false;
            hr = GetPaused(paused);
            reply.values.emplace_back(std::in_place_type<bool>, paused);
        } else if (method == "SetPaused") {
            hr = SetPaused(b(0));
        } else if (method == "GetVisible") {
            bool visible = false;
            hr = GetVisible(visible);
            reply.values.emplace_back(std::in_place_type<bool>, visible);
        } else if (method == "SetVisible") {
            hr = SetVisible(b(0));
        } else if (method == "GetActiveFrameSearchComboHandle") {
            std::int32_t handle = 0;
            hr = GetActiveFrameSearchComboHandle(handle);
            reply.values.emplace_back(std::in_place_type<std::int32_t>, handle);
        } else {
            hr = platform::E_NOTIMPL;
        }
    } catch (...) {
        hr = E_FAIL;
    }
    if (hr != S_OK) {
        reply.values.clear();
        reply.errorName = HResultErrorName(hr);
        char text[16];
        std::snprintf(text, sizeof(text), "0x%08X", static_cast<std::uint32_t>(hr));
        reply.errorMessage = text;
        if (!m_errorText.empty()) {
            reply.errorMessage += ": " + m_errorText;
        }
    }
    return reply;
}

}  // namespace App
