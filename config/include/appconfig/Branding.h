// The brand's readers: names, URLs, registry locations, defaults and switches that an edition
// of the program changes without a rebuild, from the folder "Branding/" beside the program
// file. branding.cfg holds one value a line (read once per process); branding.ini is read
// afresh for every value. Without the folder, or without a value, every reader gives its
// built-in default. Paths are UTF-8; "/" is the separator.
// Thread-safe: the branding.cfg lines are loaded once under a lock; branding.ini reads share
// nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Com.h"

namespace App {

// Built-in values of the readers.
constexpr char kProductName[] = "Talvoren Desktop Search";
constexpr char kBrandShortName[] = "Talvoren";
constexpr char kDefaultBaseRegistryKey[] = "SOFTWARE\\Talvoren\\ZoderizEderer";
constexpr char kDefaultCompanyRegistryKey[] = "SOFTWARE\\Talvoren\\";
constexpr char kDefaultUpdateServer[] = "http://update.talvoren.example";
constexpr char kDefaultUpdatePage[] = "sud.aspx";

// The branding.cfg lines that are read, by role.
enum TBrandingLine : std::int32_t {
    kBrandingAppTitle = 0,
    kBrandingProductName = 1,
    kBrandingWebHomeUrl = 2,
    kBrandingWebSearchUrl = 3,
    kBrandingPrivacyUrl = 9,
    kBrandingShortName = 10,
    kBrandingUpdateServer = 11,
    kBrandingUpdateInfoFile = 12,
    kBrandingCompanyHomeUrl = 13,
    kBrandingHelpUrl = 14,
    kBrandingSupportUrl = 15,
    kBrandingFeedbackUrl = 16,
    kBrandingHomePageUrl = 17,
    kBrandingCopyright = 18,
    kBrandingCompanySiteUrl = 19,
    kBrandingToolbarIniFile = 21,
    kBrandingDeskbandDescription = 22,
    kBrandingErrorReportPrivacyUrl = 23,
    kBrandingErrorReportText = 24,
    kBrandingWelcomeUrl = 25,
    kBrandingLegalWarning = 26,
    kBrandingFirefoxAboutUrl = 27,
};

// The program's folder (of the running module's file) with a trailing "/".
std::string GetProgramFolder();
// The program folder followed by "Branding/".
std::string GetBrandingFolder();
// Tests point the readers at a folder of their own (with a trailing "/"); an empty text
// restores the program's. Either way branding.cfg is read again on the next request.
void SetBrandingFolderForTesting(const std::string& folder);
// How many times branding.cfg was loaded since the last SetBrandingFolderForTesting.
std::int32_t BrandingConfigLoadCount();

// A line of branding.cfg when it exists and is not empty, with every "\n" made a line feed
// and every "\r" a carriage return; otherwise the default.
std::string GetBrandingConfigLine(std::int32_t line, const std::string& def);
// The branding folder followed by the line's text, or the default without a line.
std::string GetBrandingConfigFile(std::int32_t line, const std::string& def);

// branding.ini [Application] and the other sections.
std::string ReadBrandingIniString(const std::string& section, const std::string& key);
// -1 when absent or not a number.
std::int32_t ReadBrandingIniInteger(const std::string& section, const std::string& key);
// The "name=value" lines of a section; true when there is at least one.
bool ReadBrandingIniSection(const std::string& section, std::vector<std::string>& lines);
std::string ReadBrandingIniSectionLine(const std::string& section, std::int32_t n);
bool BrandingIniSectionExists(const std::string& section);

// Brand switches: true when the [Application] key is 1.
bool GetBrandingButtonsResetDefaultsVisible();
bool IsIEToolbarDisabledByBrand();
bool IsFirefoxToolbarDisabledByBrand();
bool IsReportSearchCountEnabled();
bool IsReportActivationEnabled();
bool GetBrandingSUDOff();
bool GetBrandingUseLastQueryForWebSearch();
bool IsErrorReportingDisabled();
bool IsRememberSearchTermsDisabled();
bool IsHideSystrayIconOptionEnabled();
// True unless DisableWelcomePage is 1.
bool IsWelcomePageEnabled();

// "http://" in front of an address that does not begin with it (compared without case).
std::string GetSoftwareUpdateAddress();
std::string GetSoftwareUpdatePage();
// [Application] UserDataFolder with every "\" made "/" (the program folder's separator).
std::string ReadBrandingUserDataFolder();
bool GetBrandingBuildNumber(std::string& value);
bool GetBrandingVersionNumber(std::string& value);
bool GetBrandedDefaultSearchCategory(std::string& value);
// The configured delay, except that 3 becomes UpdaterCheckForUpdateDayDelay when that is
// positive.
std::int32_t GetBrandedCheckForUpdateDayDelay(std::int32_t configured);

// [InitialIndexing]: true and the value when the key is 0 or 1.
bool ReadInitialIndexingChoice(const std::string& name, std::int32_t& value);
// [CategoriesOrder]: its lines, true only for exactly the nine categories, each once.
bool ReadCategoriesOrder(std::vector<std::string>& lines);
void GetDefaultCategoriesOrder(std::vector<std::string>& list);
bool IsHelpMenuItemVisible(const std::string& name);
bool HasBrandingHelpSection();
// The [Help] file of a context number, else of "0", resolved by ResolveBrandingPath.
std::string GetBrandedHelpFile(std::int32_t context);
// An absolute path or an "http://" address as it is; otherwise under the program folder.
std::string ResolveBrandingPath(const std::string& text);
// False only when the [CategoryVisibility] key is 0.
bool IsCategoryVisibleByBrand(const std::string& identifier);
// [ApplicationColors] "red,green,blue" as a Windows colour (red + green * 256 + blue * 65536).
bool ReadBrandingColor(const std::string& name, std::uint32_t& color);
// [ApplicationCore] value, or the default text, as a GUID; an invalid text raises
// vcl::EConvertError.
void ReadBrandingGuid(const std::string& key, const std::string& def, platform::GUID& guid);

// Registry locations.
std::string GetBaseRegistryKey();
std::string GetBrandingCompanyRegistryKey();
std::string GetDisplayRegistryKey();
std::string GetSearchHistoryRegistryKey();
std::string GetPopupBlockerRegistryKey();
std::string GetCustomExtractorsRegistryKey();
std::string GetQuorRegistryKey();
std::string GetGooglePluginBridgeRegistryKey();
std::string GetInstallIDRegistryKey();

// Branding line 10, or "Talvoren".
std::string GetBrandShortName();
std::string GetStartupEventName();
// The running module's file name without folder and extension.
std::string GetExeNameWithoutExtension();

// "%EDITION%", "%LANGUAGE%", "%LOCALIP%" and "%ESCAPEDIP%" replaced, without regard to case.
// The local address is the first IPv4 address of the host name (the system resolver).
std::string ExpandBrandingPlaceholders(const std::string& text);
// Tests give the local address, so that no name is looked up; an empty function restores the
// resolver.
void SetLocalAddressLookupForTesting(std::string (*lookup)());

}  // namespace App
