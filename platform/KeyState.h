#pragma once

#include <functional>

// The state of modifier keys at this moment, for decisions made outside an input event (holding
// Ctrl while an element is created skips its type defaults). The shell installs a provider that
// asks the window system; without one (headless runs, tests) no key is held.
bool IsCtrlKeyHeld();

// Installs the provider (an empty function removes it) and returns the one it replaces.
std::function<bool()> SetCtrlKeyStateProvider(std::function<bool()> provider);
