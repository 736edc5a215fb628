// Update descriptions: the XML that lists components and application updates, scrambled on
// disk with the description key, and (downloaded ones) signed. The same format, written by the
// program, is the local list of installed shared components.
// Not thread-safe: one reader or writer per list.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "services/update/SoftwareComponent.h"
#include "vcl/Exception.h"

namespace Services::Update {

class EUpdateFileOpenError : public vcl::ExceptionT<EUpdateFileOpenError, vcl::Exception> {
public:
    static constexpr char kClassName[] = "EFOpenError";
    using ExceptionT::ExceptionT;
};

// Reads and writes the XML text of a description.
class TUpdateInformationStream : public vcl::TObject {
public:
    explicit TUpdateInformationStream(std::string language) : Language(std::move(language)) {}

    std::string Language;
    bool FilterLanguage = false;
    std::string Text;  // the XML

    // Clears list and adds the entries read from Text.
    virtual void LoadComponents(TSoftwareComponentList& list);
    // Replaces Text by the entries of list that qualify (empty when none does).
    virtual void SaveComponents(const TSoftwareComponentList& list, bool includeNotShared);
};

// A scrambled, unsigned description file (the local list).
class TUpdateInformationFile : public TUpdateInformationStream {
public:
    // Reads and unscrambles the file; EUpdateFileOpenError when it cannot be read.
    TUpdateInformationFile(std::string fileName, std::string language);
    // createNew: the file's folder and an empty file are made when missing.
    static std::unique_ptr<TUpdateInformationFile> CreateForFile(const std::string& fileName,
                                                                 bool createNew,
                                                                 const std::string& language);
    // Writes the XML scrambled into the file, atomically; raises EUpdateFileOpenError when it
    // cannot be written.
    void SaveComponents(const TSoftwareComponentList& list, bool includeNotShared) override;

    const std::string FileName;

    struct NoRead {};
    TUpdateInformationFile(std::string fileName, std::string language, NoRead);
};

// A signed, scrambled description; a file that fails verification reads as no entries and
// sends 30011.
class TRSAUpdateInformationFile : public TUpdateInformationStream {
public:
    using TGetPublicKey = std::function<void(std::string& key)>;
    TRSAUpdateInformationFile(const std::string& fileName, const TGetPublicKey& onGetPublicKey,
                              std::string language);
    bool Verified() const { return m_verified; }

private:
    bool m_verified = false;
};

// The id of the notice of a description that failed verification.
constexpr std::int32_t kNotifyDescriptionNotVerified = 30011;

}  // namespace Services::Update
