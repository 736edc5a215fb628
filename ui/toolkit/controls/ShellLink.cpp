#include "toolkit/controls/ShellLink.h"

#include "platform/ShellLink.h"

namespace toolkit {

bool TShellLink::Open(const std::string& fileName) {
    return platform::ReadShellLinkTarget(fileName, m_path);
}

std::string GetShellLinkTarget(const std::string& fileName) {
    TShellLink link;
    return link.Open(fileName) ? link.GetPath() : std::string();
}

}  // namespace toolkit
