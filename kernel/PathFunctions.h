#pragma once

#include <string>

// Path functions over the system's path texts ("\" and drive letters, as model files store
// them) and this machine's paths. None of them changes the working directory.

// Folder (drive and directory, with its trailing separator), title and extension (with its dot).
void SplitPathParts(const std::string& strPath, std::string& strFolder, std::string& strTitle,
                    std::string& strExtension);
// The absolute form of a path (this machine's form), or the path unchanged when there is none.
std::string GetFullPathText(const std::string& strPath);
// Replaces the path by its form relative to the folder of the base file, written as model files
// store it ('.\data\a.txt'); false, path unchanged, when no relative form exists.
bool MakeRelativePath(std::string& strPath, const std::string& strBaseFile);
// Replaces a relative path by its full form resolved against the folder of the base file, in
// this machine's form, ready to open; false, path unchanged, on failure.
bool MakeAbsolutePath(std::string& strPath, const std::string& strBaseFile);
// Splits at the last separator: folder up to and including it (empty when there is none) and
// the name after it.
void SplitDirAndFileName(const std::string& strPath, std::string& strFolder, std::string& strName);
