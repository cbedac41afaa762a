/*
 * Walks one folder without going into its subfolders, and keeps the regular files whose names fit,
 * skipping an entry whose type or time cannot be read.
 */
#include "platform/FileListing.h"

#include <filesystem>
#include <system_error>

#include "platform/Safeguards.h"

std::vector<SListedFile> ListFilesWithTwoCharacters(const std::string& strFolder,
                                                    const std::string& strTitle,
                                                    const std::string& strExtension)
{
    namespace fs = std::filesystem;
    std::vector<SListedFile> files;
    std::error_code ec;
    const fs::path folder = strFolder.empty() ? fs::path(".") : fs::path(strFolder);
    fs::directory_iterator it(folder, ec);
    if (ec)
        return files;
    for (const fs::directory_entry& entry : it)
    {
        const std::string strName = entry.path().filename().string();
        // The length test comes first: it keeps both compares within the name and stops title and
        // extension from overlapping. With "run" and ".mdl" the name needs 3 + 2 + 4 = 9
        // characters, so "run01.mdl" passes and "run1.mdl" does not.
        if (strName.size() != strTitle.size() + 2 + strExtension.size() ||
            strName.compare(0, strTitle.size(), strTitle) != 0 ||
            strName.compare(strName.size() - strExtension.size(), strExtension.size(),
                            strExtension) != 0)
            continue;
        std::error_code ecFile;
        if (!entry.is_regular_file(ecFile))
            continue;
        const auto time = entry.last_write_time(ecFile);
        if (ecFile)
            continue;
        files.push_back({entry.path().string(), strName.substr(0, strTitle.size() + 2),
                         static_cast<std::int64_t>(time.time_since_epoch().count())});
    }
    return files;
}
