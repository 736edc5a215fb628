/*
 * Replaces a data file in two phases, so that a crash leaves either the old content or a complete
 * new one to go on from. New content is written under a temporary name, synced and renamed to a
 * transit name by PreCommit; Commit then puts the transit file in place of the valid one, and
 * Rollback drops it and reads the valid file again. Open works out from the names on disk where an
 * earlier run stopped. The state is 1 while a transit file awaits its commit and 0 when there is
 * none.
 */
#include "index/RecoverableFile.h"

#include <cstdio>

#include "index/IndexErrors.h"
#include "index/IndexFileSystem.h"
#include "platform/SystemError.h"

namespace IndexEngine {

namespace {

std::string Hex8(std::uint32_t code) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%08X", code);
    return buffer;
}

}  // namespace

// For "words.dat" the other names are "words.dat~" and "words.dat!". All three lie in one folder,
// so the renames stay within one file system and one folder sync covers them.
TDesktopIndexRecoverableFile::TDesktopIndexRecoverableFile(platform::FileEnv& env,
                                                           const std::string& validName,
                                                           TDesktopIndexStreamClass streamClass)
    : m_env(env),
      m_validName(validName),
      m_temporaryName(validName + "~"),
      m_transitName(validName + "!"),
      m_streamClass(streamClass) {}

void TDesktopIndexRecoverableFile::Open(bool deferLoad) {
    m_deferLoad = deferLoad;
    // A leftover temporary file never reached its transit name and may be half written, so it is
    // dropped, never recovered.
    if (IndexFiles::FileExists(m_env, m_temporaryName) &&
        !IndexFiles::DeleteFile(m_env, m_temporaryName)) {
        throw EDesktopIndexFileError(
            vcl::FormatText("Error: cannot delete old temp file \"%s\" (0x%s)",
                            m_temporaryName.c_str(), Hex8(platform::GetLastError()).c_str()));
    }
    const bool valid = IndexFiles::FileExists(m_env, m_validName);
    const bool transit = IndexFiles::FileExists(m_env, m_transitName);
    // The valid file is deleted only once the transit file is complete, so a transit file alone
    // means a commit was cut short, and it is finished here.
    if (!valid && transit) {
        m_state = 1;
        Commit();
    } else if (valid && transit) {
        // Pre-committed but undecided: the old content is loaded, and the owner has to call Commit
        // or Rollback.
        m_state = 1;
        if (!m_deferLoad) {
            Load();
        }
    } else if (m_deferLoad) {
        m_state = 0;
    } else {
        m_state = 0;
        Load();
        // Loading can itself leave state 2, and the content in memory is then written out at once
        // through both phases.
        if (m_state == 2) {
            PreCommit();
            Commit();
        }
    }
}

void TDesktopIndexRecoverableFile::Load() {
    {
        // The inner block lets go of the stream before the file is marked loaded; if reading
        // throws, the mark is not set.
        auto stream = m_streamClass(m_env, m_validName, kAccessRead, kShareRead, kOpenAlways);
        LoadFromStream(*stream);
    }
    m_loaded = true;
}

void TDesktopIndexRecoverableFile::PreCommit() {
    TIndexFileSyncs syncs;
    WriteTemporary(syncs);
    // The data must be on disk before the rename, or a crash could leave a transit name on
    // incomplete content, which Open would take as good.
    syncs.Wait();
    PublishTransit();
    if (!IndexFiles::SyncFolderOf(m_env, m_transitName)) {
        throw EDesktopIndexFileError(vcl::FormatText(
            "Error: cannot rename temp file \"%s\" to transit file \"%s\" in pre-commit process",
            m_temporaryName.c_str(), m_transitName.c_str()));
    }
}

void TDesktopIndexRecoverableFile::WriteTemporary(TIndexFileSyncs& syncs) {
    // With loading deferred the memory may still be empty, and saving it would replace the real
    // content with nothing.
    EnsureLoaded();
    // The assignment below would open the new stream before releasing the old one, and the file is
    // opened without sharing.
    m_temporary.reset();
    // The rename to the transit name syncs the folder for the new entry.
    m_temporary =
        m_streamClass(m_env, m_temporaryName, kAccessReadWrite, kShareNone, kCreateTemporary);
    SaveToStream(*m_temporary);
    // An empty file has nothing to sync: its name is made durable with the folder's.
    if (m_temporary->GetSize() > 0) {
        syncs.Add(*m_temporary);
    }
}

void TDesktopIndexRecoverableFile::PublishTransit() {
    // The stream stays open from WriteTemporary up to here because its sync may still be running;
    // call this only after the wait.
    m_temporary.reset();
    // Memory and transit file now agree, so FinishCommit can keep the memory and need not read the
    // file again.
    m_memoryIsTransit = true;
    if (!IndexFiles::RenameFile(m_env, m_temporaryName, m_transitName, false)) {
        throw EDesktopIndexFileError(vcl::FormatText(
            "Error: cannot rename temp file \"%s\" to transit file \"%s\" in pre-commit process",
            m_temporaryName.c_str(), m_transitName.c_str()));
    }
    m_state = 1;
}

void TDesktopIndexRecoverableFile::Commit() {
    FinishCommit(true);
}

// Leaves the folder sync to the caller; until that is done, a crash may undo the renaming.
void TDesktopIndexRecoverableFile::CommitUnsynced() {
    FinishCommit(false);
}

void TDesktopIndexRecoverableFile::FinishCommit(bool syncFolder) {
    if (m_state == 1) {
        // The rename's folder sync makes the delete durable too; a crash between them leaves the
        // transit file, with or without the valid one: both are pre-committed states.
        if (IndexFiles::FileExists(m_env, m_validName) &&
            !IndexFiles::DeleteFile(m_env, m_validName, false)) {
            throw EDesktopIndexFileError(vcl::FormatText(
                "Error: cannot delete file \"%s\" to rename transit file \"%s\" in commit process",
                m_validName.c_str(), m_transitName.c_str()));
        }
        if (!IndexFiles::RenameFile(m_env, m_transitName, m_validName, syncFolder)) {
            throw EDesktopIndexFileError(vcl::FormatText(
                "Error: cannot rename transit file \"%s\" to valid data file \"%s\" in commit "
                "process",
                m_transitName.c_str(), m_validName.c_str()));
        }
        m_state = 0;
        // Opened pre-committed, the memory holds the old content: the new one is read now.
        if (m_loaded && !m_memoryIsTransit) {
            Clear();
        }
    }
    m_memoryIsTransit = false;
    // Also serves Open finishing an interrupted commit, when nothing has been read yet.
    if (!m_loaded && !m_deferLoad) {
        Load();
    }
}

void TDesktopIndexRecoverableFile::Rollback() {
    m_temporary.reset();
    // With no transit file pending, the valid file was not touched, and closing the temporary
    // stream is enough.
    if (m_state != 1 && m_state != 2) {
        return;
    }
    if (IndexFiles::FileExists(m_env, m_temporaryName) &&
        !IndexFiles::DeleteFile(m_env, m_temporaryName)) {
        throw EDesktopIndexFileError(
            vcl::FormatText("Error: cannot delete temp file \"%s\" in rollback process (0x%s)",
                            m_temporaryName.c_str(), Hex8(platform::GetLastError()).c_str()));
    }
    if (IndexFiles::FileExists(m_env, m_transitName) &&
        !IndexFiles::DeleteFile(m_env, m_transitName)) {
        throw EDesktopIndexFileError(
            vcl::FormatText("Error: cannot delete transit file \"%s\" in rollback process (0x%s)",
                            m_transitName.c_str(), Hex8(platform::GetLastError()).c_str()));
    }
    // The memory may hold the dropped content, so it is cleared and the valid file read again, at
    // once or, if deferred, on first need.
    if (m_loaded) {
        Clear();
    }
    m_state = 0;
    m_memoryIsTransit = false;
    if (!m_deferLoad) {
        Load();
    }
}

void TDesktopIndexRecoverableFile::DeleteFiles(platform::FileEnv& env,
                                               const std::string& validName) {
    // The valid file goes last: were it deleted before the transit file, a crash between the two
    // would leave a transit file alone, which Open would commit and so bring the data back.
    for (const std::string& name : {validName + "~", validName + "!", validName}) {
        if (IndexFiles::FileExists(env, name) && !IndexFiles::DeleteFile(env, name)) {
            throw EDesktopIndexFileError(
                vcl::FormatText("Error: cannot cleanup file \"%s\"", name.c_str()));
        }
    }
}

TDesktopIndexEmptyRecoverableFile::TDesktopIndexEmptyRecoverableFile(platform::FileEnv& env,
                                                                     const std::string& validName)
    : TDesktopIndexRecoverableFile(env, validName, kPlainStreamClass) {
    // Opening is part of construction, so the constructor can throw a file error and may finish a
    // commit left over on disk.
    Open();
}

}  // namespace IndexEngine
