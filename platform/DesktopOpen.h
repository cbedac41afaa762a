#pragma once

#include <string>
#include <vector>

// Opens a file with the program the desktop associates with it (xdg-open), started with the
// path as its one argument, never through a shell. Answers 0 when the opener was started.
int OpenWithDesktop(const std::string& strPath);

// Tests install their own opener (null restores the desktop's); answers the one it replaces.
using PFN_DESKTOP_OPENER = int (*)(const std::string& strPath);
PFN_DESKTOP_OPENER SetDesktopOpener(PFN_DESKTOP_OPENER pfnOpener);

// Starts a program with its arguments (aArgs[0] is the program, looked up on PATH), never
// through a shell, and does not wait for it; with a folder given it runs in that folder (a
// relative program path is then taken from there). Answers its process id, or -1 when it could
// not be started (the error number in *pError when given).
int StartProgram(const std::vector<std::string>& aArgs, int* pError = nullptr,
                 const std::string& strFolder = std::string());
// Whether a started program has ended; when it has, its exit status (or 128 + the signal that
// ended it) goes to nStatus and the process is reaped. False while it still runs.
bool PollProgram(int nPid, int& nStatus);
