#include "app/options/OptionIntegrationsFrm.h"

#include <algorithm>
#include <cstdio>

#include "Zem/ZemRegistry.h"
#include "app/IntegrationInstaller.h"
#include "app/options/OptionsTabFrm.h"
#include "appconfig/AppConfig.h"
#include "appconfig/Branding.h"
#include "readers/MozillaProfiles.h"
#include "services/ExternalBrowsers.h"
#include "vcl/StringCompare.h"
#include "vcl/Strings.h"

namespace App {

namespace forms = platform::forms;
namespace reg = platform::registry;

namespace {

constexpr std::int32_t kDeskBandBit = 2;
constexpr char kRunOnceExKey[] = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx";

TAppConfigUserConfigSection& User() {
    return GetAppConfig().UserSection();
}

std::string ProductName() {
    return GetBrandingConfigLine(kBrandingProductName, kProductName);
}

std::string WithProduct(const char* format) {
    char text[256];
    std::snprintf(text, sizeof(text), format, ProductName().c_str());
    return text;
}

void FillShortcutList(forms::TComboBox& list) {
    std::vector<std::string> items;
    for (char letter : TOptionIntegrationsFrm::ShortcutLetters()) {
        items.push_back(TOptionIntegrationsFrm::ShortcutText(letter));
    }
    list.SetItems(items);
}

void SelectShortcut(forms::TComboBox& list, std::int32_t code) {
    const std::vector<char>& letters = TOptionIntegrationsFrm::ShortcutLetters();
    const auto it = std::find(letters.begin(), letters.end(), static_cast<char>(code));
    list.SetIndex(code > 0 && code < 128 && it != letters.end()
                      ? static_cast<std::int32_t>(it - letters.begin())
                      : -1);
}

// The character code of the selected letter; none selected keeps the stored code.
void SaveShortcut(const forms::TComboBox& list, TAppConfigSection& section, std::int32_t key) {
    const std::int32_t index = list.Index();
    const std::vector<char>& letters = TOptionIntegrationsFrm::ShortcutLetters();
    if (index >= 0 && index < static_cast<std::int32_t>(letters.size())) {
        section.SetInteger(key, letters[static_cast<std::size_t>(index)]);
    }
}

}  // namespace

TOptionIntegrationsFrm::TOptionIntegrationsFrm(forms::TContainer* owner, bool inSetupWizard)
    : TOptionBaseFrm(owner, inSetupWizard, 400),
      m_integrationGroup(&m_panel, "Search band"),
      m_toolbarsGroup(&m_panel, "Browser toolbars"),
      DeskBandBtn(&m_integrationGroup, WithProduct("Show the %s search &band")),
      UseWinKeyShortcutsBtn(&m_integrationGroup, WithProduct("Go to the %s band with this &key:")),
      DeskbarShortcutEdit(&m_integrationGroup),
      UseRQMWinKeyShortcutsBtn(&m_integrationGroup, "Open the main window with this k&ey:"),
      RQMShortcutEdit(&m_integrationGroup),
      IEToolbarCB(&m_toolbarsGroup, "Show the toolbar in &Internet Explorer"),
      FirefoxToolbarCB(&m_toolbarsGroup, "Show the toolbar in &Firefox") {
    // Each shortcut list sits below its box, so that long product names keep their caption.
    m_integrationGroup.SetBounds(4, 4, kPageWidth - 8, 174);
    std::int32_t top = m_integrationGroup.ClientTop();
    DeskBandBtn.SetBounds(60, top, kPageWidth - 80, 24);
    UseWinKeyShortcutsBtn.SetBounds(80, top + 28, kPageWidth - 100, 24);
    DeskbarShortcutEdit.SetBounds(100, top + 54, 180, 24);
    UseRQMWinKeyShortcutsBtn.SetBounds(60, top + 90, kPageWidth - 80, 24);
    RQMShortcutEdit.SetBounds(100, top + 116, 180, 24);
    m_toolbarsGroup.SetBounds(4, 186, kPageWidth - 8, 90);
    top = m_toolbarsGroup.ClientTop();
    IEToolbarCB.SetBounds(60, top, kPageWidth - 100, 24);
    FirefoxToolbarCB.SetBounds(60, top + 28, kPageWidth - 100, 24);
    DeskBandBtn.onClick = [this] { DeskBandBtnClick(); };
    UseWinKeyShortcutsBtn.onClick = [this] { UpdateControls(); };
    UseRQMWinKeyShortcutsBtn.onClick = [this] { UpdateControls(); };
}

toolkit::TOptionPageClass TOptionIntegrationsFrm::PageClass() {
    return {"TOptionIntegrationsFrm",
            [](forms::TContainer* owner) -> std::unique_ptr<toolkit::IOptionPage> {
                return std::make_unique<TOptionIntegrationsFrm>(owner);
            }};
}

const std::vector<char>& TOptionIntegrationsFrm::ShortcutLetters() {
    static const std::vector<char> letters = [] {
        std::vector<char> made;
        for (char c = 'A'; c <= 'Z'; ++c) {
            if (c != 'D' && c != 'E' && c != 'F' && c != 'M' && c != 'R') {
                made.push_back(c);
            }
        }
        return made;
    }();
    return letters;
}

std::string TOptionIntegrationsFrm::ShortcutText(char letter) {
    // The desktops here call the logo key the Super key.
    return std::string("Super key + ") + letter;
}

void TOptionIntegrationsFrm::ShortcutEditKeyPress(forms::TComboBox& list, char key) {
    const char upper = static_cast<char>(vcl::AnsiUpperChar(static_cast<unsigned char>(key)));
    const std::vector<char>& letters = ShortcutLetters();
    const auto it = std::find(letters.begin(), letters.end(), upper);
    if (it != letters.end()) {
        list.Choose(static_cast<std::int32_t>(it - letters.begin()));
    }
}

bool TOptionIntegrationsFrm::IEToolbarOffered() const {
    // No toolbar for a browser that is not there.
    return !IsIEToolbarDisabledByBrand() && Services::IsInternetExplorerInstalled();
}

bool TOptionIntegrationsFrm::FirefoxToolbarOffered() const {
    return !IsFirefoxToolbarDisabledByBrand();
}

void TOptionIntegrationsFrm::LoadSettings() {
    m_loading = true;
    FillShortcutList(DeskbarShortcutEdit);
    FillShortcutList(RQMShortcutEdit);
    TAppConfigGlobalSystemSection& toolbar = GetToolbarConfig();
    DeskBandBtn.SetChecked((toolbar.GetInteger(SystemKeys::InstalledComponents) & kDeskBandBit) !=
                           0);
    UseWinKeyShortcutsBtn.SetChecked(toolbar.GetBoolean(SystemKeys::UseWinkeyShortcuts));
    UseRQMWinKeyShortcutsBtn.SetChecked(User().GetBoolean(UserKeys::UseRQMWinkeyShortcuts));
    IEToolbarCB.SetChecked(User().GetBoolean(UserKeys::InstallIEToolbar));
    FirefoxToolbarCB.SetChecked(User().GetBoolean(UserKeys::InstallFirefoxToolbar) &&
                                Readers::IsFirefoxInstalled());
    SelectShortcut(DeskbarShortcutEdit, toolbar.GetInteger(SystemKeys::WinKeyShortcut));
    SelectShortcut(RQMShortcutEdit, User().GetInteger(UserKeys::RQMWinKeyShortcut));
    m_loading = false;
    UpdateControls();
}

void TOptionIntegrationsFrm::UpdateControls() {
    UseWinKeyShortcutsBtn.SetEnabled(DeskBandBtn.Checked());
    DeskbarShortcutEdit.SetEnabled(DeskBandBtn.Checked() && UseWinKeyShortcutsBtn.Checked());
    RQMShortcutEdit.SetEnabled(UseRQMWinKeyShortcutsBtn.Checked());
    FirefoxToolbarCB.SetEnabled(Readers::IsFirefoxInstalled());
    const bool ie = IEToolbarOffered();
    const bool firefox = FirefoxToolbarOffered();
    IEToolbarCB.SetVisible(ie);
    FirefoxToolbarCB.SetVisible(firefox);
    const std::int32_t top = m_toolbarsGroup.ClientTop();
    FirefoxToolbarCB.SetBounds(FirefoxToolbarCB.Left(), ie ? top + 28 : top,
                               FirefoxToolbarCB.Width(), FirefoxToolbarCB.Height());
    m_toolbarsGroup.SetCaption(ie && firefox ? "Browser toolbars" : "Browser toolbar");
    m_toolbarsGroup.SetVisible(ie || firefox);
}

void TOptionIntegrationsFrm::DeskBandBtnClick() {
    UpdateControls();
    if (!m_loading && DeskBandBtn.Checked()) {
        ShowConfirmationDlg(
            "You may have to restart your session (log off and on again) before the band "
            "shows.",
            TDialogType::kWarning, TDialogButtons::kOk);
    }
}

void TOptionIntegrationsFrm::RemoveDeskbandActivation() {
    try {
        std::string library = GetIntegrationLibraryName();
        const std::size_t slash = library.rfind('/');
        if (slash != std::string::npos) {
            library = library.substr(slash + 1);
        }
        const std::string command = vcl::AnsiLowerCase(library + "|ActivateDeskBandOnLoad|");
        Zem::TZemRegistry machine(reg::HKEY_LOCAL_MACHINE, reg::KEY_ALL_ACCESS);
        if (!machine.TryOpenKey(kRunOnceExKey)) {
            return;
        }
        vcl::TStringList keys;
        machine.GetKeyNames(keys);
        for (std::int32_t k = 0; k < keys.GetCount(); ++k) {
            const std::string subKey = std::string(kRunOnceExKey) + "\\" + keys.Get(k);
            Zem::TZemRegistry entry(reg::HKEY_LOCAL_MACHINE, reg::KEY_ALL_ACCESS);
            if (!entry.TryOpenKey(subKey)) {
                continue;
            }
            vcl::TStringList values;
            entry.GetValueNames(values);
            for (std::int32_t v = 0; v < values.GetCount(); ++v) {
                std::string data;
                if (entry.TryReadString(values.Get(v), data) &&
                    vcl::AnsiLowerCase(data).ends_with(command)) {
                    entry.CloseKey();
                    entry.DeleteKey(subKey);
                    break;
                }
            }
        }
    } catch (const std::exception&) {
        // A registry that cannot be changed keeps its entries.
    }
}

void TOptionIntegrationsFrm::SaveSettings() {
    TAppConfigGlobalSystemSection& toolbar = GetToolbarConfig();
    const std::int32_t installed = toolbar.GetInteger(SystemKeys::InstalledComponents);
    if (DeskBandBtn.Checked()) {
        toolbar.SetInteger(SystemKeys::InstalledComponents, installed | kDeskBandBit);
    } else if ((installed & kDeskBandBit) != 0) {
        toolbar.SetInteger(SystemKeys::InstalledComponents, installed & ~kDeskBandBit);
        RemoveDeskbandActivation();
        // A band switched off closes where it is shown.
        CloseTaskbandWindow();
    }
    toolbar.SetBoolean(SystemKeys::UseWinkeyShortcuts, UseWinKeyShortcutsBtn.Checked());
    User().SetBoolean(UserKeys::UseRQMWinkeyShortcuts, UseRQMWinKeyShortcutsBtn.Checked());
    if (IEToolbarOffered()) {
        User().SetBoolean(UserKeys::InstallIEToolbar, IEToolbarCB.Checked());
        RunIntegrationAction(IEToolbarCB.Checked() ? iaInstallIEToolbar : iaUninstallIEToolbar);
    }
    if (Readers::IsFirefoxInstalled() && FirefoxToolbarOffered()) {
        User().SetBoolean(UserKeys::InstallFirefoxToolbar, FirefoxToolbarCB.Checked());
        RunIntegrationAction(FirefoxToolbarCB.Checked() ? iaInstallFirefoxToolbar
                                                        : iaUninstallFirefoxToolbar);
    }
    SaveShortcut(DeskbarShortcutEdit, toolbar, SystemKeys::WinKeyShortcut);
    SaveShortcut(RQMShortcutEdit, User(), UserKeys::RQMWinKeyShortcut);
    NotifyToolbarsSettingsChanged();
}

}  // namespace App
