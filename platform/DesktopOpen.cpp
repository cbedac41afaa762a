#include "platform/DesktopOpen.h"

#include <spawn.h>
#include <sys/wait.h>

#include "platform/Safeguards.h"

extern char** environ;

namespace
{
int OpenThroughXdg(const std::string& strPath)
{
    std::string strProgram = "xdg-open";
    std::string strArgument = strPath;
    char* argv[] = {strProgram.data(), strArgument.data(), nullptr};
    pid_t pid = 0;
    const int nError = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (nError != 0)
        return nError;
    // xdg-open hands the file on and ends at once; waiting leaves no zombie behind.
    int nStatus = 0;
    waitpid(pid, &nStatus, 0);
    return 0;
}

PFN_DESKTOP_OPENER g_pfnOpener = &OpenThroughXdg;
} // namespace

int OpenWithDesktop(const std::string& strPath)
{
    return g_pfnOpener(strPath);
}

PFN_DESKTOP_OPENER SetDesktopOpener(PFN_DESKTOP_OPENER pfnOpener)
{
    PFN_DESKTOP_OPENER pfnPrevious = g_pfnOpener;
    g_pfnOpener = pfnOpener != nullptr ? pfnOpener : &OpenThroughXdg;
    return pfnPrevious;
}
