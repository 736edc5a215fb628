// The temporary files clerk: hands out temporary files and folders in the private temporary
// folder, records each name in a settings section at once, deletes them all when the program
// ends and, at the next start, whatever a run that was killed left behind.
// Not thread-safe: the clerk is used from the UI thread.
#pragma once

#include <memory>
#include <string>

#include "Zem/ConfigSection.h"
#include "vcl/Exception.h"
#include "vcl/Strings.h"

namespace Zem {

class TTempFilesClerkConfigSection : public TBaseConfigSection {
public:
    using TBaseConfigSection::TBaseConfigSection;
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    // Names (no path) separated by "|".
    std::string GetActiveFiles() const { return GetString(0); }
    void SetActiveFiles(const std::string& v) { SetString(0, v); }
    std::string GetActiveFolders() const { return GetString(1); }
    void SetActiveFolders(const std::string& v) { SetString(1, v); }
};

class ETempFilesClerkException : public vcl::ExceptionT<ETempFilesClerkException, vcl::Exception> {
public:
    static constexpr char kClassName[] = "ETempFilesClerkException";
    using ExceptionT::ExceptionT;
};

class ECouldNotCreateTempFile
    : public vcl::ExceptionT<ECouldNotCreateTempFile, ETempFilesClerkException> {
public:
    static constexpr char kClassName[] = "ECouldNotCreateTempFile";
    ECouldNotCreateTempFile() : ExceptionT(std::string("Could not create a temporary file")) {}
};

class ECouldNotCreateTempFolder
    : public vcl::ExceptionT<ECouldNotCreateTempFolder, ETempFilesClerkException> {
public:
    static constexpr char kClassName[] = "ECouldNotCreateTempFolder";
    explicit ECouldNotCreateTempFolder(const std::string& path)
        : ExceptionT(
              vcl::FormatText("Could not create the temporary folder \"%s\"", path.c_str())) {}
};

class TTempFilesClerk : public vcl::TObject {
public:
    TTempFilesClerk() = default;
    // Deletes the recorded files and folders.
    ~TTempFilesClerk() override;

    // Takes ownership of the storage; deletes what an earlier run recorded.
    void Initialize(TBaseConfigStorageEx* storage);
    bool IsInitialized() const { return m_section != nullptr; }
    // An empty file of a unique name; its path.
    std::string CreateTempFile(const std::string& prefix);
    // prefix + four hexadecimal digits + extension.
    std::string CreateTempFileWithExt(const std::string& prefix, const std::string& extension);
    // A folder named name ("Default" when blank), numbered "(1)" ... when taken; its path
    // without a trailing "/". A name that is not one plain path component is refused.
    std::string CreateTempFolder(const std::string& name);
    void GetActiveFiles(vcl::TStrings& list) const;
    void GetActiveFolders(vcl::TStrings& list) const;
    void DeleteActiveFiles();
    void DeleteActiveFolders();

private:
    void Record(bool folder, const std::string& name);

    std::unique_ptr<TTempFilesClerkConfigSection> m_section;
};

// The process-wide clerk, created on first use (not initialised) and freed when the program
// ends.
TTempFilesClerk& GetTempFilesClerk();

}  // namespace Zem
