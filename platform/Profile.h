#pragma once

#include <string>

// Profile files (the element type defaults): "[Section]" lines and "Key=Value" lines, read and
// written with the classic semantics. Section and key names compare without ASCII case; names
// and values are trimmed of blanks, and a value in matching quotes loses them. The first
// occurrence of a section or key counts. A missing file, section or key gives the default. An
// empty path does nothing: reads give the default and writes are dropped.
//
// Files are bytes (CP932 or ASCII): values come back as stored, and a write changes only the
// line of its key (or adds a key line or a section) and keeps every other byte of the file.
// The parsed file is cached and read again only when its time or size on disk changes.
std::string GetProfileString(const std::string& strPath, const std::string& strSection,
                             const std::string& strKey, const std::string& strDefault);

// The value read as a lenient integer (qtext::Atoi: "12abc" gives 12, "abc" gives 0), or
// nDefault when the key is missing.
int GetProfileInt(const std::string& strPath, const std::string& strSection,
                  const std::string& strKey, int nDefault);

// Replaces the value of the key in place, or adds the key at the end of its section, or adds
// the section with the key at the end of the file; the file is created on the first write.
// Returns false when the path is empty or the file cannot be written.
bool WriteProfileString(const std::string& strPath, const std::string& strSection,
                        const std::string& strKey, const std::string& strValue);

// Forgets every cached profile file (tests, or after the files were replaced wholesale).
void FlushProfileCache();
