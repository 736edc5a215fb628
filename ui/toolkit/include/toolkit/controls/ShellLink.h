// Shell links: where a link file points. Here a link is a symbolic link or a desktop entry
// (".desktop") of type Link or Application; any other file, or a missing one, has no target.
// Thread-safe: every call reads the file on its own.
#pragma once

#include <string>

namespace toolkit {

class TShellLink {
public:
    // True when the file is a link that could be read.
    bool Open(const std::string& fileName);
    // The link's target path; empty when none was read.
    const std::string& GetPath() const { return m_path; }

private:
    std::string m_path;
};

// The target path of a link file; empty when the file does not exist or is no link.
std::string GetShellLinkTarget(const std::string& fileName);

}  // namespace toolkit
