// The main window's indexing status: the status bar's texts and images, the icon's state and
// tip, and the index status window with its log.
#include "app/MainWindow.h"

#include "Zem/ErrorLog.h"
#include "Zem/StringHelpers.h"
#include "appconfig/AppConfig.h"
#include "appconfig/BrandedResources.h"
#include "queue/PauseConditions.h"
#include "search/MoreResultsBox.h"

#include "MainWindowBrand.h"
#include "search/IndexStatusHeader.h"

namespace App {

namespace shell = platform::shell;

using mainwindow::ProductName;

namespace {

// The idle state's texts.
constexpr char kIdleMessage[] = "The index is up to date";
constexpr char kIdleTitle[] = "Idle";
constexpr char kNotIndexedMessage[] = "Indexing has not started yet";
// The running state's title while no file waits to be read (a folder listed, mail read).
constexpr char kUpdatingTitle[] = "Updating the index";

// Idle, the index is up to date only once its first indexing has run (firstPassWaiting: it
// was queued in this run and has not run to its end yet).
const char* IdleMessage(bool firstPassWaiting) {
    return GetAppConfig().UserSection().GetBoolean(UserKeys::AppInitialIndexingDone) &&
                   !firstPassWaiting
               ? kIdleMessage
               : kNotIndexedMessage;
}

}  // namespace

std::string FilesToGoText(std::int64_t count) {
    return search::FormatCount(count) + (count == 1 ? " file to go" : " files to go");
}

void TMainFrm::ShowState(const std::string& message, const std::string& title,
                         shell::TTrayState state, bool keep) {
    if (!title.empty()) {
        m_window->SetStatusText(2, title);
    }
    ShowState(message, state, keep);
}

void TMainFrm::ShowState(const std::string& message, shell::TTrayState state, bool keep) {
    m_window->SetStatusText(1, message);
    LogIndexingStatus(message);
    m_tray->SetState(state);
    m_trayState = state;
    ShowStatusImage(state);
    m_tray->SetTip(Zem::Trim(ProductName() + "\n" + message));
    if (keep) {
        m_keptMessage = message;
    }
}

void TMainFrm::UpdateStatus() {
    if (m_destroying) {
        return;
    }
    const TIndexingState state = QueueState();
    const std::int32_t pending = m_services.pendingCount ? m_services.pendingCount() : 0;
    if (m_firstPassWaiting) {
        // The first pass ends when the queue, having run, is idle with nothing left.
        if (state == TIndexingState::kRunning || state == TIndexingState::kCommitting) {
            m_firstPassStarted = true;
        } else if (m_firstPassStarted && pending == 0) {
            m_firstPassWaiting = false;
        }
    }
    if (m_conditions != nullptr && m_conditions->IsPaused()) {
        // A hard pause shows as paused; a soft wait (start-up delay, user activity, a busy
        // processor, batteries, a search) as idle, with its own texts while work waits.
        if (!m_conditions->ShowAsRunning()) {
            // A pause for low disk space is what clients read while it lasts: it ends by
            // itself, and what they read before ("Indexing", "up to date") would not be true.
            const bool lowDisk = m_conditions->FirstPaused() == &m_conditions->LowDiskSpace();
            ShowState(m_conditions->GetMessage(), m_conditions->GetTitle(),
                      shell::TTrayState::kPaused, lowDisk);
        } else if (pending > 0) {
            ShowState(m_conditions->GetMessage(), m_conditions->GetTitle(),
                      shell::TTrayState::kIdle, m_conditions->GetTrayFlag());
        } else {
            ShowState(IdleMessage(m_firstPassWaiting), kIdleTitle, shell::TTrayState::kIdle, true);
        }
        return;
    }
    // Without the conditions only the user's pause and the low disk hook hold the queue.
    if (m_conditions == nullptr && m_pausedByUser) {
        ShowState("Indexing paused", shell::TTrayState::kPaused, false);
    } else if (m_conditions == nullptr && m_services.lowDiskSpace && m_services.lowDiskSpace()) {
        ShowState("Indexing was paused because disk space is low", shell::TTrayState::kPaused,
                  false);
    } else if (state == TIndexingState::kRunning) {
        // What runs (the file and its folder), and the files that the pass has still to read.
        const std::int32_t files = m_services.filesToRead ? m_services.filesToRead() : 0;
        const std::string title = files > 0 ? FilesToGoText(files) : std::string(kUpdatingTitle);
        m_window->SetStatusText(2, title);
        const std::string message =
            m_operationText.empty() ? std::string("Indexing") : m_operationText;
        // Shown (and logged) once per operation: a later look at the state only refreshes the
        // figure.
        if (message != m_keptMessage || m_trayState != shell::TTrayState::kRunning) {
            ShowState(message, shell::TTrayState::kRunning, true);
        }
        if (m_log.Shown() && m_status) {
            m_status->SetStatusText(m_log.LastStatus() + "\n" + title);
        }
    } else if (state == TIndexingState::kCommitting) {
        m_window->SetStatusText(2, std::string());
        ShowState("Saving the index", shell::TTrayState::kRunning, true);
    } else {
        // The next pass names its own operation.
        m_operationText.clear();
        m_window->SetStatusText(2, std::string());
        ShowState(IdleMessage(m_firstPassWaiting), shell::TTrayState::kIdle, true);
    }
}

void TMainFrm::OperationStarted(const std::string& statusText) {
    if (m_destroying) {
        return;
    }
    m_operationText = statusText;
    const bool paused = m_conditions != nullptr ? m_conditions->IsPaused()
                                                : m_pausedByUser || (m_services.lowDiskSpace &&
                                                                     m_services.lowDiskSpace());
    if (paused) {
        LogIndexingStatus(statusText);
    } else {
        UpdateStatus();
    }
}

void TMainFrm::OperationEnded(const std::string& doneText) {
    if (!m_destroying) {
        LogIndexingStatus(doneText);
    }
}

void TMainFrm::IndexingStateChanged() {
    UpdateStatus();
    if (m_services.notifyClients) {
        m_services.notifyClients("state", PausedByUser());
    }
}

// ---- The status bar's images ------------------------------------------------------------------

void TMainFrm::LoadStatusImageList() {
    m_statusImages.clear();
    try {
        platform::Image strip;
        // Without the brand's strip or the program's own there is no image; a file that is no
        // image is left out quietly.
        if (!LoadBrandedGraphic(strip, "STATUSBARIMAGE") || strip.IsNull() || strip.Height() <= 0) {
            return;
        }
        // Squares as high as the strip, read from the left; only the running, idle and paused
        // images are ever shown, so a longer strip is read no further.
        constexpr std::size_t kShownImages = 3;
        const int size = strip.Height();
        for (int left = 0; left + size <= strip.Width() && m_statusImages.size() < kShownImages;
             left += size) {
            std::vector<std::uint32_t> pixels;
            pixels.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    const std::uint32_t pixel = strip.Pixel(left + x, y);
                    // Magenta is the transparent colour.
                    pixels.push_back((pixel & 0x00FFFFFF) == 0x00FF00FF ? 0 : pixel);
                }
            }
            m_statusImages.push_back(std::move(pixels));
        }
        m_statusImageSize = size;
    } catch (const std::exception& error) {
        m_statusImages.clear();
        Zem::LogError("TMainFrm.LoadStatusImageList", error.what());
    }
}

void TMainFrm::ShowStatusImage(shell::TTrayState state) {
    const std::size_t index = state == shell::TTrayState::kRunning ? 0
                              : state == shell::TTrayState::kIdle  ? 1
                                                                   : 2;
    if (index < m_statusImages.size()) {
        m_window->SetStatusImage(2, m_statusImageSize, m_statusImageSize, m_statusImages[index]);
    } else if (!m_statusImages.empty()) {
        m_window->SetStatusImage(2, 0, 0, {});
    }
}

// ---- The index status window ------------------------------------------------------------------

void TMainFrm::LogIndexingStatus(const std::string& status) {
    const std::string last = m_log.LastStatus();
    m_log.Log(status);
    if (m_log.Shown() && m_status && m_log.LastStatus() != last && !m_log.Lines().empty()) {
        m_status->SetStatusText(m_log.LastStatus());
        m_statusHeader->SetStatusText(m_log.LastStatus());
        m_status->AppendLine(m_log.Lines().back());
        UpdateStatusCounts();
    }
}

void TMainFrm::ShowIndexStatusWindow() {
    if (m_log.Shown() && m_status->IsShown()) {
        return;
    }
    m_status->onHide = [this] { HideIndexStatusWindow(); };
    m_status->onDetailsShown = [this] { UpdateStatusCounts(); };
    m_status->SetStatusText(m_log.LastStatus());
    m_statusHeader->SetStatusText(m_log.LastStatus());
    m_log.SetShown(true);
    m_status->ClearLines();
    for (const std::string& line : m_log.Lines()) {
        m_status->AppendLine(line);
    }
    m_status->Show();
    if (m_status->DetailsShown()) {
        UpdateStatusCounts();
    }
}

void TMainFrm::HideIndexStatusWindow() {
    if (!m_status->IsShown()) {
        return;
    }
    m_status->Hide();
    m_log.SetShown(false);
}

void TMainFrm::UpdateStatusCounts() {
    if (m_destroying || !m_status->IsShown() || !m_status->DetailsShown() ||
        !m_services.indexCounts) {
        return;
    }
    std::int32_t ids = 0;
    std::int32_t live = 0;
    std::int32_t keywords = 0;
    if (!m_services.indexCounts(ids, live, keywords)) {
        Later([this] { UpdateStatusCounts(); }, 500);
        return;
    }
    const auto number = [](std::int32_t value) { return search::FormatCount(value); };
    m_status->SetCounts(number(live) + " documents, " + number(keywords) + " keywords",
                        number(live) + " documents, " + number(ids - live) +
                            " removed or modified references, " + number(keywords) + " keywords");
}

}  // namespace App
