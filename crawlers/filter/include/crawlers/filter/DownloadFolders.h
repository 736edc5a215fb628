// The folders where other programs store what they download or receive, read from their
// settings in the registry store and their INI files: each function appends the folders it
// finds that exist and lie on a local fixed drive (a mount point here, never the mount point
// itself), each with a trailing "/"; a program that is absent gives nothing. Also the user's
// XDG download folder.
// Thread-safe: each call reads the store and the files afresh; no state.
#pragma once

#include <string>
#include <vector>

namespace Crawlers {

using TFolderList = std::vector<std::string>;

void GetKazaaDownloadFolders(TFolderList& folders);
void GetEMuleIncomingFolders(TFolderList& folders);
void GetMovieMakerFolders(TFolderList& folders);
void GetGoZillaDownloadFolders(TFolderList& folders);
void GetMsnMessengerReceiveFolders(TFolderList& folders);
void GetAimUserFolders(TFolderList& folders);
void GetIcqLiteFolders(TFolderList& folders);
void GetAimTalkFolders(TFolderList& folders);
void GetYahooMessengerFolders(TFolderList& folders);
void GetDivXMovieFolders(TFolderList& folders);
void GetIEDownloadFolders(TFolderList& folders);
void GetMircDownloadFolders(TFolderList& folders);
// The XDG download folder of the user (user-dirs.dirs "DOWNLOAD") when it exists.
void GetUserDownloadFolders(TFolderList& folders);

// Absolute, and on a mount point of the fixed kind.
bool IsLocalFixedDrivePath(const std::string& path);
// The path is a mount point itself ("/", "/home/" when /home is mounted ...).
bool IsDriveRootPath(const std::string& path);
bool IsValidDownloadFolder(const std::string& path);
// Backslashes become "/", "." segments are dropped and each ".." segment takes the folder
// before it with it. A name that merely begins with a dot is a name like any other.
void NormalizeFolderPath(const std::string& path, std::string& normalized);

}  // namespace Crawlers
