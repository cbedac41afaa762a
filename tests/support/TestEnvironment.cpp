/*
 * Gives the tests their data files and puts process-wide settings in place for a scope. The seed
 * model functions supply the file names and test names for parameterised sweeps, while the two
 * scope classes save the locale or current folder when made and put it back when destroyed.
 */
#include "tests/support/TestEnvironment.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>

bool IsCiRun()
{
    const char* psz = std::getenv("CI");
    // Only the exact text "true" counts; CI=1 does not.
    return psz != nullptr && std::strcmp(psz, "true") == 0;
}

const std::string& TestDataDir()
{
    static const std::string str = QOREMU_TEST_DATA;
    return str;
}

std::vector<std::string> SeedModelFiles()
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(TestDataDir() + "/fuzz/model"))
    {
        const std::string strName = entry.path().filename().string();
        // The length test comes first, so the suffix position cannot wrap below zero and
        // strName[0] exists.
        if (strName.size() > 4 && strName.compare(strName.size() - 4, 4, ".emu") == 0 &&
            strName.rfind("Class_", 0) != 0 && std::isupper(static_cast<unsigned char>(strName[0])))
            files.push_back(strName);
    }
    // A directory is iterated in no specified order; sorting keeps the tests' order the same
    // everywhere.
    std::sort(files.begin(), files.end());
    return files;
}

std::string SeedModelTestName(const ::testing::TestParamInfo<std::string>& info)
{
    // For example, "Crane-2.emu" gives "Crane_2".
    std::string strName = info.param.substr(0, info.param.size() - 4);
    for (char& c : strName)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return strName;
}

CDecimalCommaLocale::CDecimalCommaLocale()
{
    const char* pszOld = std::setlocale(LC_ALL, nullptr);
    // Copied, because a later setlocale call may overwrite the string it returned.
    m_strOld = pszOld ? pszOld : "C";
    // The build compiles the locale into the test folder; an installed one serves as well.
    ::setenv("LOCPATH", QOREMU_TEST_LOCALES, 1);
    for (const char* pszName : {"de_DE.UTF-8", "de_DE.utf8"})
        if (std::setlocale(LC_ALL, pszName) != nullptr)
        {
            m_bActive = std::localeconv()->decimal_point[0] == ',';
            break;
        }
    if (!m_bActive)
        m_strReason =
            "no decimal-comma locale (de_DE.UTF-8) in " QOREMU_TEST_LOCALES " or installed";
}

CDecimalCommaLocale::~CDecimalCommaLocale()
{
    std::setlocale(LC_ALL, m_strOld.c_str());
}

CScopedCurrentFolder::CScopedCurrentFolder(const std::string& strFolder)
    : m_strPrevious(std::filesystem::current_path().string())
{
    std::filesystem::current_path(strFolder);
}

CScopedCurrentFolder::~CScopedCurrentFolder()
{
    // The error_code form does not throw on a failed change, which a destructor must not do.
    std::error_code ec;
    std::filesystem::current_path(m_strPrevious, ec);
}
