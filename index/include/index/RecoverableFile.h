// Small index files held in memory and committed crash-safely: a complete new copy is written
// under the temporary name (valid name + "~"), synced, renamed to the transit name (+ "!"), and
// at commit the valid file is replaced by the transit file.
// States: 0 committed (valid file), 2 changed in memory, 1 pre-committed (valid and transit
// file). At opening, a lone transit file is committed, valid + transit stays state 1 for the
// owner to decide, and a stale temporary file is deleted.
// Not thread-safe: the owner calls it under its own write lock.
#pragma once

#include <cstdint>
#include <string>

#include "index/IndexFileStream.h"

namespace IndexEngine {

class TDesktopIndexRecoverableFile {
public:
    virtual ~TDesktopIndexRecoverableFile() = default;

    virtual void Clear() { m_loaded = false; }
    virtual void LoadFromStream(vcl::TStream& stream) = 0;
    virtual void SaveToStream(vcl::TStream& stream) = 0;
    virtual void PreCommit();
    virtual void Commit();
    virtual void Rollback();
    // The same in steps, for an owner that syncs several files at once and syncs the folder
    // once after all its renames: the new content is written under the temporary name and its
    // stream handed to `syncs` (kept open until PublishTransit); once the owner waited for them,
    // PublishTransit renames it to the transit name, and CommitUnsynced is Commit, both without
    // the folder's sync.
    void WriteTemporary(TIndexFileSyncs& syncs);
    void PublishTransit();
    void CommitUnsynced();

    void MarkChanged() { m_state = 2; }
    std::int32_t State() const { return m_state; }
    const std::string& ValidName() const { return m_validName; }
    const std::string& TemporaryName() const { return m_temporaryName; }
    const std::string& TransitName() const { return m_transitName; }

    // Deletes the temporary, the transit and the valid file, each when present.
    static void DeleteFiles(platform::FileEnv& env, const std::string& validName);

    // A file opened with its load deferred reads its content here, on first use.
    bool IsLoaded() const { return m_loaded; }
    void EnsureLoaded() {
        if (!m_loaded) {
            Load();
        }
    }

protected:
    // The files are on `env`, which outlives the object.
    TDesktopIndexRecoverableFile(platform::FileEnv& env, const std::string& validName,
                                 TDesktopIndexStreamClass streamClass);
    platform::FileEnv& Env() const { return m_env; }
    // Recovers and loads; called by the most derived constructor, once its content can load.
    // With deferLoad, the committed content is read by EnsureLoaded only (the recovery renames
    // are done at once all the same), after opening and after a commit or rollback that leaves
    // nothing in memory; PreCommit loads it first.
    void Open(bool deferLoad = false);
    void Load();

private:
    void FinishCommit(bool syncFolder);

    platform::FileEnv& m_env;
    std::string m_validName;
    std::string m_temporaryName;
    std::string m_transitName;
    TDesktopIndexStreamClass m_streamClass;
    std::int32_t m_state = 0;
    bool m_loaded = false;
    bool m_deferLoad = false;
    // The content in memory is the one under the transit name (written by PreCommit).
    bool m_memoryIsTransit = false;
    // The temporary file written by WriteTemporary, until PublishTransit.
    std::unique_ptr<TDesktopIndexBaseFileStream> m_temporary;
};

// Always empty: its names carry a commit state (the chunk's and the keywords database's info).
class TDesktopIndexEmptyRecoverableFile : public TDesktopIndexRecoverableFile {
public:
    TDesktopIndexEmptyRecoverableFile(platform::FileEnv& env, const std::string& validName);
    void LoadFromStream(vcl::TStream&) override {}
    void SaveToStream(vcl::TStream&) override {}
};

}  // namespace IndexEngine
