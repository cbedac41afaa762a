/*
 * Starts child processes with posix_spawnp, giving each a ready-made argument vector. Opening a
 * file goes through a replaceable function pointer, whose default waits for the opener to end. A
 * started program is left running instead: its id goes back to the caller, who passes it to
 * PollProgram until that reaps the process.
 */
#include "platform/DesktopOpen.h"

#include <cerrno>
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

int StartProgram(const std::vector<std::string>& aArgs, int* pError, const std::string& strFolder)
{
    if (aArgs.empty() || aArgs.front().empty())
    {
        if (pError != nullptr)
            *pError = EINVAL;
        return -1;
    }
    // posix_spawnp takes writable char pointers, so the arguments are copied; aCopies must not
    // change once argv points into its strings.
    std::vector<std::string> aCopies = aArgs;
    std::vector<char*> argv;
    argv.reserve(aCopies.size() + 1);
    for (std::string& str : aCopies)
        argv.push_back(str.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A folder that cannot be recorded leaves its error in nError, which skips the spawn and is
    // reported like a failed start.
    int nError =
        strFolder.empty() ? 0 : posix_spawn_file_actions_addchdir_np(&actions, strFolder.c_str());
    pid_t pid = 0;
    if (nError == 0)
        nError = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (pError != nullptr)
        *pError = nError;
    return nError == 0 ? static_cast<int>(pid) : -1;
}

bool PollProgram(int nPid, int& nStatus)
{
    int nRaw = 0;
    const pid_t r = waitpid(static_cast<pid_t>(nPid), &nRaw, WNOHANG);
    if (r == 0)
        return false;
    if (r < 0)
    {
        nStatus = -1; // not a child of ours (any more)
        return true;
    }
    // An exit with code 3 gives 3; an end by signal 9 gives 128 + 9 = 137.
    nStatus = WIFEXITED(nRaw) ? WEXITSTATUS(nRaw) : 128 + (WIFSIGNALED(nRaw) ? WTERMSIG(nRaw) : 0);
    return true;
}
