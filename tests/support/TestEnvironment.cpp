#include "tests/support/TestEnvironment.h"

#include <clocale>
#include <cstdlib>
#include <cstring>

bool IsCiRun()
{
    const char* psz = std::getenv("CI");
    return psz != nullptr && std::strcmp(psz, "true") == 0;
}

const std::string& TestDataDir()
{
    static const std::string str = QOREMU_TEST_DATA;
    return str;
}

CDecimalCommaLocale::CDecimalCommaLocale()
{
    const char* pszOld = std::setlocale(LC_ALL, nullptr);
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
