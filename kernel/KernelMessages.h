#pragma once

#include <string>

// Messages the kernel's own functions show through the platform's message interface.

// String 512 with the location text, OK button; it stops nothing.
void ShowLocationFormatError(const std::string& strLocation);
