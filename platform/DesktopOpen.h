#pragma once

#include <string>

// Opens a file with the program the desktop associates with it (xdg-open), started with the
// path as its one argument, never through a shell. Answers 0 when the opener was started.
int OpenWithDesktop(const std::string& strPath);

// Tests install their own opener (null restores the desktop's); answers the one it replaces.
using PFN_DESKTOP_OPENER = int (*)(const std::string& strPath);
PFN_DESKTOP_OPENER SetDesktopOpener(PFN_DESKTOP_OPENER pfnOpener);
