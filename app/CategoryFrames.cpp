#include "app/CategoryFrames.h"

#include <algorithm>
#include <mutex>

#include "app/AppUpdates.h"
#include "app/LazySearchFrame.h"
#include "appconfig/Branding.h"
#include "platform/ShellNotices.h"
#include "queue/ExecutionQueue.h"
#include "search/RegisteredSearchFrames.h"
#include "search/SearchEnvironment.h"
#include "search/categories/contacts/ContactsSearchFrame.h"
#include "search/categories/email/EmailSearchFrame.h"
#include "search/categories/favorites/FavoritesSearchFrame.h"
#include "search/categories/files/FilesSearchFrame.h"
#include "search/categories/history/HistorySearchFrame.h"
#include "search/categories/music/MusicSearchFrame.h"
#include "search/categories/pictures/PicturesSearchFrame.h"
#include "search/categories/videos/VideosSearchFrame.h"

namespace App {

namespace {

namespace shell = platform::shell;

// The captions of the files tab's criteria, in the order of their kinds and entries.
const char* const kFileTypeChoices[] = {
    "Any type",        "HTML documents",           "PDF documents",
    "Word documents",  "Rich text documents",      "WordPerfect documents",
    "Excel workbooks", "PowerPoint presentations", "Text documents"};
const char* const kDateChoices[] = {
    "Any date",  "Today",       "Yesterday",      "This week",       "This month",
    "This year", "On the date", "After the date", "Before the date", "Between the dates"};
const char* const kSizeChoices[] = {"Any size", "Small (under 100 KB)", "Medium (under 1 MB)",
                                    "Large (1 MB or more)", "Specific size (KB)"};
// The date kinds that show one date (on, after, before) and two (between).
constexpr std::int32_t kFirstOneDateKind = 6;
constexpr std::int32_t kTwoDatesKind = 9;
constexpr std::int32_t kSpecificSizeKind = 4;

template <std::size_t N>
shell::TCriterion Choices(const char* caption, const char* const (&choices)[N],
                          std::int32_t selected,
                          std::function<void(std::int32_t, const std::string&)> changed) {
    shell::TCriterion criterion;
    criterion.caption = caption;
    criterion.choices.assign(std::begin(choices), std::end(choices));
    criterion.selected = selected;
    criterion.changed = std::move(changed);
    return criterion;
}

shell::TCriterion DateCriterion(search::TDateSearchFrm& date);
shell::TCriterion SizeCriterion(search::TFileSizeSearchFrm& size);

// The criteria a frame's host shows for it: none by default.
template <typename Frame>
void AddCriteria(Frame&, std::vector<shell::TCriterion>&) {}

void AddCriteria(search::files::TFilesSearchFrm& frame, std::vector<shell::TCriterion>& criteria) {
    criteria.push_back(Choices("Type", kFileTypeChoices, 0,
                               [&frame](std::int32_t choice, const std::string& text) {
                                   if (choice >= 0) {
                                       frame.SelectFileTypeEntry(choice);
                                   } else {
                                       frame.SetFileTypeText(text);
                                   }
                               }));
    criteria.push_back(DateCriterion(frame.DateSearchFrm()));
    criteria.push_back(SizeCriterion(frame.FileSizeSearchFrm()));
    shell::TCriterion folder;
    folder.caption = "Folder";
    folder.editable = true;
    folder.choices.push_back(std::string());
    for (const std::string& item : frame.FolderSearchListFrm().Items()) {
        folder.choices.push_back(item);
    }
    folder.changed = [&frame](std::int32_t, const std::string& text) {
        frame.FolderSearchListFrm().TypeText(text);
    };
    criteria.push_back(std::move(folder));
}

// A free-text criterion of a tab: its text goes to the frame's list criterion as typed.
shell::TCriterion TextCriterion(const char* caption, search::TSearchListFrm& list) {
    shell::TCriterion criterion;
    criterion.caption = caption;
    criterion.editable = true;
    criterion.choices.push_back(std::string());
    for (const std::string& item : list.Items()) {
        criterion.choices.push_back(item);
    }
    criterion.text = list.GetText();
    criterion.changed = [&list](std::int32_t, const std::string& text) { list.TypeText(text); };
    return criterion;
}

// Every date kind, with one date field for on/after/before and two for between.
shell::TCriterion DateCriterion(search::TDateSearchFrm& date) {
    shell::TCriterion criterion =
        Choices("Date", kDateChoices, date.GetKind(),
                [&date](std::int32_t choice, const std::string&) { date.SetKind(choice); });
    criterion.dateFieldsFor = [](std::int32_t kind) {
        return kind == kTwoDatesKind ? 2 : kind >= kFirstOneDateKind ? 1 : 0;
    };
    criterion.dates[0] = date.GetFromDate();
    criterion.dates[1] = date.GetToDate();
    criterion.datesChanged = [&date](double from, double to) {
        date.SetFromDate(from);
        date.SetToDate(to);
    };
    return criterion;
}

void AddCriteria(search::music::TMusicSearchFrm& frame, std::vector<shell::TCriterion>& criteria) {
    criteria.push_back(TextCriterion("Title", frame.TitleSearchListFrm()));
    criteria.push_back(TextCriterion("Artist", frame.ArtistSearchListFrm()));
    criteria.push_back(TextCriterion("Album", frame.AlbumSearchListFrm()));
    criteria.push_back(TextCriterion("Genre", frame.GenreSearchListFrm()));
    criteria.push_back(DateCriterion(frame.DateSearchFrm()));
}

// The size groups, and the specific size with its mode and number field.
shell::TCriterion SizeCriterion(search::TFileSizeSearchFrm& size) {
    shell::TCriterion criterion =
        Choices("Size", kSizeChoices, size.GetSizeKind(),
                [&size](std::int32_t choice, const std::string&) { size.SetSizeKind(choice); });
    criterion.numberChoice = kSpecificSizeKind;
    criterion.numberModes = {"At least", "At most"};
    criterion.numberMode = size.GetSpecificMode();
    // The frame's own number edit, with the up-down's arrows beside it.
    criterion.numberControl = size.SpecificSizeEdit().Edit().NativeWidget();
    criterion.numberStepped = [&size](std::int32_t steps) { size.StepSpecificSize(steps); };
    criterion.numberChanged = [&size](std::int32_t mode, std::int32_t kilobytes) {
        size.SetSpecificMode(mode);
        if (kilobytes >= 0) {
            size.SetSpecificKilobytes(kilobytes);
        }
    };
    return criterion;
}

void AddCriteria(search::videos::TVideosSearchFrm& frame,
                 std::vector<shell::TCriterion>& criteria) {
    criteria.push_back(SizeCriterion(frame.FileSizeSearchFrm()));
    criteria.push_back(DateCriterion(frame.DateSearchFrm()));
}

const char* const kPictureSizeChoices[] = {"Any size", "Small (100 pixels or less)", "Medium",
                                           "Large (over 600 pixels)"};

void AddCriteria(search::pictures::TPicturesSearchFrm& frame,
                 std::vector<shell::TCriterion>& criteria) {
    criteria.push_back(
        Choices("Size", kPictureSizeChoices, frame.SizeIndex(),
                [&frame](std::int32_t choice, const std::string&) { frame.SetSizeIndex(choice); }));
    criteria.push_back(DateCriterion(frame.DateSearchFrm()));
}

const char* const kImportanceChoices[] = {"Any importance", "Low", "Normal", "High"};
const char* const kAttachmentChoices[] = {"Messages and attachments", "Messages only"};

void AddCriteria(search::email::TEmailSearchFrm& frame, std::vector<shell::TCriterion>& criteria) {
    criteria.push_back(TextCriterion("Subject", frame.SubjectSearchListFrm()));
    criteria.push_back(TextCriterion("From", frame.FromSearchListFrm()));
    criteria.push_back(TextCriterion("To", frame.ToSearchListFrm()));
    criteria.push_back(Choices(
        "Importance", kImportanceChoices, frame.ImportanceIndex(),
        [&frame](std::int32_t choice, const std::string&) { frame.SetImportanceIndex(choice); }));
    // The mail-folder picker draws itself and drops its folder tree down.
    shell::TCriterion folder;
    folder.caption = "Folder";
    folder.control = frame.FolderPicker().Control().NativeWidget();
    folder.controlText = [&frame] { return frame.FolderPicker().Text(); };
    criteria.push_back(std::move(folder));
    criteria.push_back(DateCriterion(frame.DateSearchFrm()));
    criteria.push_back(Choices("Attachments", kAttachmentChoices,
                               frame.SearchInAttachments() ? 0 : 1,
                               [&frame](std::int32_t choice, const std::string&) {
                                   frame.SetSearchInAttachments(choice == 0);
                               }));
}

void AddCriteria(search::contacts::TContactsSearchFrm& frame,
                 std::vector<shell::TCriterion>& criteria) {
    criteria.push_back(TextCriterion("Name", frame.ContactNameSearchListFrm()));
    criteria.push_back(TextCriterion("Company", frame.CompanySearchListFrm()));
}

// A preview's browser that tells the host when it shows something and when it is cleared. Its
// page can be let go (the window went to the notification area: the browser engine's helper
// processes end) and is made again when the window shows or the preview is next used.
class THostedPreviewBrowser : public search::IPreviewBrowser {
public:
    using TMake = std::function<std::unique_ptr<search::IPreviewBrowser>()>;
    THostedPreviewBrowser(std::unique_ptr<search::IPreviewBrowser> inner, TMake make,
                          const std::function<void(void*)>& host,
                          std::function<void(THostedPreviewBrowser*)> gone)
        : m_inner(std::move(inner)),
          m_make(std::move(make)),
          m_host(host),
          m_gone(std::move(gone)) {}
    ~THostedPreviewBrowser() override {
        if (m_gone) {
            m_gone(this);
        }
    }
    bool IsReady() override { return Inner().IsReady(); }
    void LoadFromStream(vcl::TStream& stream, const std::string& mimeType,
                        std::int64_t count) override {
        Shown();
        Inner().LoadFromStream(stream, mimeType, count);
    }
    void LoadHtml(const std::string& html) override {
        Shown();
        Inner().LoadHtml(html);
    }
    void Navigate(const std::string& url) override {
        Shown();
        Inner().Navigate(url);
    }
    void ShowMessagePage(std::uint8_t kind) override {
        Shown();
        Inner().ShowMessagePage(kind);
    }
    void Clear() override {
        if (m_inner) {
            m_inner->Clear();
        }
        if (m_host) {
            m_host(nullptr);
        }
    }
    void* NativeWidget() override { return Inner().NativeWidget(); }
    void SetLocalFolder(const std::string& folder) override {
        m_localFolder = folder;
        if (m_inner) {
            m_inner->SetLocalFolder(folder);
        }
    }
    // The query's words are marked in the page shown, and the keyword buttons step through them.
    search::IKeywordHighlight* KeywordHighlight() override { return Inner().KeywordHighlight(); }
    bool HasSelection() override { return m_inner && m_inner->HasSelection(); }
    bool HasDocument() override { return m_inner && m_inner->HasDocument(); }
    void CopySelection() override {
        if (m_inner) {
            m_inner->CopySelection();
        }
    }
    void SelectAll() override {
        if (m_inner) {
            m_inner->SelectAll();
        }
    }
    void SetPopupMenu(std::function<void(gui::TPoint)> popup) override {
        m_popup = std::move(popup);
        if (m_inner) {
            m_inner->SetPopupMenu(m_popup);
        }
    }
    // The page and its view go: the host shows no preview any more.
    void Release() {
        if (!m_inner) {
            return;
        }
        if (m_host) {
            m_host(nullptr);
        }
        m_inner.reset();
    }
    bool Released() const { return !m_inner; }
    // The environment that made it goes first.
    void Forget() { m_gone = nullptr; }
    // Made again (a view that shows nothing yet).
    void Remake() { Inner(); }

private:
    search::IPreviewBrowser& Inner() {
        if (!m_inner) {
            m_inner = m_make();
            if (m_popup) {
                m_inner->SetPopupMenu(m_popup);
            }
            if (!m_localFolder.empty()) {
                m_inner->SetLocalFolder(m_localFolder);
            }
        }
        return *m_inner;
    }
    void Shown() {
        if (m_host) {
            m_host(Inner().NativeWidget());
        }
    }
    std::unique_ptr<search::IPreviewBrowser> m_inner;
    TMake m_make;
    const std::function<void(void*)>& m_host;
    std::function<void(THostedPreviewBrowser*)> m_gone;
    std::function<void(gui::TPoint)> m_popup;
    std::string m_localFolder;
};

}  // namespace

// The program's search environment: previews are shown in the window that hosts the frames.
class TCategoryFrames::THostedEnvironment : public search::TGuiSearchEnvironment {
public:
    using search::TGuiSearchEnvironment::TGuiSearchEnvironment;
    ~THostedEnvironment() override {
        for (THostedPreviewBrowser* preview : m_previews) {
            preview->Forget();
        }
    }
    std::unique_ptr<search::IPreviewBrowser> CreatePreviewBrowser(
        bool allowActiveContent) override {
        auto inner = search::TGuiSearchEnvironment::CreatePreviewBrowser(allowActiveContent);
        if (!inner) {
            return inner;
        }
        auto preview = std::make_unique<THostedPreviewBrowser>(
            std::move(inner),
            [this, allowActiveContent] {
                return search::TGuiSearchEnvironment::CreatePreviewBrowser(allowActiveContent);
            },
            previewHost,
            [this](THostedPreviewBrowser* gone) {
                m_previews.erase(std::remove(m_previews.begin(), m_previews.end(), gone),
                                 m_previews.end());
            });
        m_previews.push_back(preview.get());
        return preview;
    }
    // The previews' pages go while the window is in the notification area.
    void ReleasePreviews() {
        for (THostedPreviewBrowser* preview : m_previews) {
            preview->Release();
        }
    }
    void RemakePreviews() {
        for (THostedPreviewBrowser* preview : m_previews) {
            preview->Remake();
        }
    }
    // The previews this environment made that are let go (tests).
    std::size_t ReleasedPreviews() const {
        return static_cast<std::size_t>(std::count_if(
            m_previews.begin(), m_previews.end(),
            [](const THostedPreviewBrowser* preview) { return preview->Released(); }));
    }
    std::size_t PreviewCount() const { return m_previews.size(); }
    // A preview that draws itself shows its own window where previews show.
    void ShowPreviewControl(void* nativeWidget) override {
        if (previewHost) {
            previewHost(nativeWidget);
        }
    }
    void ShowOptionsDialog(std::int32_t page) override {
        if (optionsHost) {
            optionsHost(page);
        }
    }
    void ShowError(const std::string& text) override {
        // A search that a caller waits for collects its errors instead of a box.
        if (quietErrors != nullptr) {
            quietErrors->push_back(text);
            return;
        }
        bool unused = false;
        shell::ShowMessageWithCheckBox(GetBrandingConfigLine(kBrandingAppTitle, kProductName), text,
                                       shell::TBoxKind::kError, std::string(), unused);
    }
    // The topic of the frame the user turned to is indexed first.
    void PrioritizeTopic(std::int32_t topic) override {
        if (topic < IndexEngine::otMusic || topic > IndexEngine::otSpecial) {
            return;
        }
        if (IndexEngine::TExecutionQueue* queue = IndexEngine::GetExecutionQueue()) {
            queue->PrioritizeTopic(static_cast<IndexEngine::TOperationTopic>(topic), true);
        }
    }
    void RequestCategoryRefresh(std::int32_t topic) override {
        if (frameHost.refreshTopic) {
            frameHost.refreshTopic(topic);
        }
    }
    bool MainWindowInFront() override {
        return !frameHost.windowInFront || frameHost.windowInFront();
    }
    bool FrameShown() override { return !frameHost.frameShown || frameHost.frameShown(); }
    // A new search in the frame counts one search of its category.
    void ReportSearchUsage(const std::string& category) override {
        ReportUsage("Search", category);
    }
    // Where the previews of this environment's frames show (the files tab's place).
    std::function<void(void*)> previewHost;
    // Who opens the options dialog the frames ask for.
    std::function<void(std::int32_t)> optionsHost;
    TSearchFrameHost frameHost;
    // Where the errors go while set (null: a box shows them).
    std::vector<std::string>* quietErrors = nullptr;

private:
    std::vector<THostedPreviewBrowser*> m_previews;
};

namespace {

// One search frame of the search screens seen through the window's frame seam: a search asked
// for now runs at once, so that its results can be read straight after (the automation does).
template <typename Frame>
class TSearchFrameAdapter : public ISearchFrame {
public:
    TSearchFrameAdapter(std::string identifier, std::string caption,
                        IndexEngine::TDesktopIndex& index)
        : m_identifier(std::move(identifier)),
          m_caption(std::move(caption)),
          m_environment(std::make_unique<TCategoryFrames::THostedEnvironment>(&index)),
          m_frame(nullptr, *m_environment) {
        m_frame.InitializeFrame();
        m_frame.Activate(nullptr);
    }
    ~TSearchFrameAdapter() override { m_frame.FinalizeFrame(); }

    std::string Identifier() const override { return m_identifier; }
    std::string Caption() const override { return m_caption; }
    bool ListsResults() const override { return true; }
    void SetQueryText(const std::string& query) override {
        m_searchError.clear();
        m_frame.SetQueryText(query);
    }
    void SetEncodedQueryText(const std::string& query) override {
        m_searchError.clear();
        m_frame.SetEncodedQueryText(query);
        m_frame.RunQuery(false, false, false);
    }
    // Runs without a box: the error is the answer, and the status text until the next search.
    std::string SearchQueryText(const std::string& query) override {
        m_searchError.clear();
        std::vector<std::string> errors;
        m_environment->quietErrors = &errors;
        try {
            m_frame.SetQueryText(query);
            m_frame.RunQuery(false, false, false);
        } catch (...) {
            m_environment->quietErrors = nullptr;
            throw;
        }
        m_environment->quietErrors = nullptr;
        if (!errors.empty()) {
            m_searchError = errors.front();
        }
        return m_searchError;
    }
    std::string QueryText() const override {
        std::string text;
        const_cast<Frame&>(m_frame).GetQueryText(text);
        return text;
    }
    void ResetSearch() override {
        m_searchError.clear();
        m_frame.ClearSearch();
    }
    void WindowHidden() override { m_environment->ReleasePreviews(); }
    void WindowShown() override { m_environment->RemakePreviews(); }
    void ClearSearchHistory() override { m_frame.ClearSearchHistory(); }
    bool Screen(shell::TCategoryScreen& screen) override {
        // The frame's own control: result box and preview pane with the list inside.
        screen.resultView = m_frame.WindowControl().Control().NativeWidget();
        AddCriteria(m_frame, screen.criteria);
        return true;
    }
    // A preview's widget shows in the frame's preview pane; the window is told of it too.
    void SetPreviewHost(std::function<void(void*)> host) override {
        m_environment->previewHost = [this, host = std::move(host)](void* preview) {
            if (m_frame.HasWindowControl()) {
                m_frame.WindowControl().HostPreview(preview);
            }
            if (host) {
                host(preview);
            }
        };
    }
    void SetOptionsHost(std::function<void(std::int32_t)> host) override {
        m_environment->optionsHost = std::move(host);
    }
    bool RefreshResults() override { return m_frame.RefreshResults(); }
    bool HandleShortcut(std::uint16_t virtualKey, bool shift, bool ctrl, bool alt) override {
        search::TKeyMessage message;
        message.key = virtualKey;
        message.shift = (shift ? gui::TShiftState{gui::ssShift} : 0u) |
                        (ctrl ? gui::TShiftState{gui::ssCtrl} : 0u) |
                        (alt ? gui::TShiftState{gui::ssAlt} : 0u);
        bool handled = false;
        m_frame.HandleShortcut(message, handled);
        return handled;
    }
    void SetFrameHost(TSearchFrameHost host) override {
        m_environment->frameHost = std::move(host);
    }
    // The frame stays active behind its tab: turning to the tab moves its topic up the indexing
    // queue, as the frame's activation does.
    void Activated() override {
        std::int32_t topic = 0;
        if (m_frame.GetTopic(topic)) {
            m_environment->PrioritizeTopic(topic);
        }
    }
    void QueryTyped(const std::string& text) override {
        m_searchError.clear();
        m_frame.QuerySearchListFrm().TypeText(text);
    }
    void QueryEntered(const std::string& text) override {
        m_searchError.clear();
        m_frame.QuerySearchListFrm().SetText(text);
        m_frame.QuerySearchListFrm().PressEnter();
    }
    std::string StatusText() override {
        if (!m_searchError.empty()) {
            return m_searchError;
        }
        std::string text;
        m_frame.GetStatusText(text);
        return text;
    }
    void SetCrossCategoryHandler(
        std::function<void(const std::string&, const std::string&)> handler) override {
        if (!handler) {
            m_frame.OnSearchInCategory = nullptr;
            return;
        }
        m_frame.OnSearchInCategory = [handler = std::move(handler)](
                                         search::TSearchFrm*, const std::string& category,
                                         const std::string& query) { handler(category, query); };
    }
    std::vector<std::string> ResultLines() override {
        std::vector<std::string> lines;
        ForEachResult([&lines](const TResultEntry& entry) {
            lines.push_back(entry.title + "  -  " + entry.location);
            return true;
        });
        return lines;
    }
    void ForEachResult(const std::function<bool(const TResultEntry&)>& visit) override {
        for (search::TViewItem* item : m_frame.GetAllResultItems()) {
            TResultEntry entry;
            item->GetTitle(entry.title);
            entry.location = item->URL();
            entry.properties = {{"Title", entry.title}, {"URL", entry.location}};
            // Then what the item itself names (its type and the category's own properties).
            search::TItemPropertyList properties;
            item->GetProperties(properties);
            for (auto& [name, value] : properties) {
                if (name != "Title" && name != "Url") {
                    entry.properties.emplace_back(std::move(name), std::move(value));
                }
            }
            if (!visit(entry)) {
                return;
            }
        }
    }

private:
    std::string m_identifier;
    std::string m_caption;
    // Made before the frame and freed after it.
    std::unique_ptr<TCategoryFrames::THostedEnvironment> m_environment;
    Frame m_frame;
    // Why the last search asked by SearchQueryText failed (empty: it ran).
    std::string m_searchError;
};

}  // namespace

TCategoryFrames::TCategoryFrames(IndexEngine::TDesktopIndex& index) : m_index(index) {
    static std::once_flag registered;
    std::call_once(registered, [] {
        search::files::RegisterFilesViewItem();
        search::music::RegisterMusicViewItem();
        search::videos::RegisterVideosViewItem();
        search::pictures::RegisterPicturesViewItem();
        search::email::RegisterEmailViewItem();
        search::contacts::RegisterContactsViewItem();
        search::favorites::RegisterFavoritesViewItem();
        search::history::RegisterHistoryViewItem();
    });
    m_previous =
        SetSearchFrameFactory([this](const std::string& identifier) { return Create(identifier); });
}

TCategoryFrames::~TCategoryFrames() {
    SetSearchFrameFactory(std::move(m_previous));
}

namespace {

// The category's class in the registered search-frame list (once), so that the other tabs'
// more-results boxes count it; its frame is the adapter's, never one made by the list.
void EnsureRegistered(const search::TSearchFrameClass& frameClass) {
    std::int32_t index = 0;
    if (!search::GetRegisteredSearchFrames().FindByClassName(frameClass.ClassName(), index)) {
        search::RegisterSearchFrame(frameClass, 1);
    }
}

template <typename Frame>
std::unique_ptr<ISearchFrame> MakeAdapter(const std::string& identifier, const char* caption,
                                          const search::TSearchFrameClass& frameClass,
                                          IndexEngine::TDesktopIndex& index) {
    EnsureRegistered(frameClass);
    // Made when its tab first shows or a call reaches it.
    return std::make_unique<TLazySearchFrame>(
        identifier, caption, [identifier, caption = std::string(caption), &index] {
            return std::make_unique<TSearchFrameAdapter<Frame>>(identifier, caption, index);
        });
}

}  // namespace

std::unique_ptr<ISearchFrame> TCategoryFrames::Create(const std::string& identifier) {
    if (identifier == "files") {
        return MakeAdapter<search::files::TFilesSearchFrm>(
            identifier, "Files", search::files::FilesSearchFrameClass(), m_index);
    }
    if (identifier == "music") {
        return MakeAdapter<search::music::TMusicSearchFrm>(
            identifier, "Music", search::music::MusicSearchFrameClass(), m_index);
    }
    if (identifier == "videos") {
        return MakeAdapter<search::videos::TVideosSearchFrm>(
            identifier, "Videos", search::videos::VideosSearchFrameClass(), m_index);
    }
    if (identifier == "pictures") {
        return MakeAdapter<search::pictures::TPicturesSearchFrm>(
            identifier, "Pictures", search::pictures::PicturesSearchFrameClass(), m_index);
    }
    if (identifier == "emails") {
        return MakeAdapter<search::email::TEmailSearchFrm>(
            identifier, "E-mails", search::email::EmailSearchFrameClass(), m_index);
    }
    if (identifier == "contacts") {
        return MakeAdapter<search::contacts::TContactsSearchFrm>(
            identifier, "Contacts", search::contacts::ContactsSearchFrameClass(), m_index);
    }
    if (identifier == "favorites") {
        // "Favorites" or "Bookmarks", as the browser setting words the tab.
        std::string caption;
        search::favorites::FavoritesSearchFrameClass().GetTabCaption(caption);
        caption.erase(std::remove(caption.begin(), caption.end(), '&'), caption.end());
        return MakeAdapter<search::favorites::TFavoritesSearchFrm>(
            identifier, caption.c_str(), search::favorites::FavoritesSearchFrameClass(), m_index);
    }
    if (identifier == "history") {
        return MakeAdapter<search::history::THistorySearchFrm>(
            identifier, "History", search::history::HistorySearchFrameClass(), m_index);
    }
    return nullptr;
}

}  // namespace App
