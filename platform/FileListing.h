#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One file found by ListFilesWithTwoCharacters.
struct SListedFile
{
    std::string strPath;
    std::string strTitle;        // the name without the extension
    std::int64_t nWriteTime = 0; // last write, in the file system's clock ticks
};

// The regular files of the folder named strFolder + strTitle + two characters + strExtension
// ("title??.ext"), in no particular order. A folder that cannot be read lists nothing.
std::vector<SListedFile> ListFilesWithTwoCharacters(const std::string& strFolder,
                                                    const std::string& strTitle,
                                                    const std::string& strExtension);
