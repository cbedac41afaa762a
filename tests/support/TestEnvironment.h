#pragma once

#include <gtest/gtest.h>
#include <string>
#include <vector>

// Whether the tests run under CI (CI=true), where scripts/test provides what the tests need from
// the machine: an X display, the test locales.
bool IsCiRun();

// The folder of the tests' data files (tests/data in the source tree).
const std::string& TestDataDir();

// The seed models of the fuzz corpus that stand for device families and installations (a name
// with a capital first, not the one-class "Class_" ones), sorted by name.
std::vector<std::string> SeedModelFiles();

// A test's name for a seed model's file: the name without ".emu", other than letters and digits
// as "_" (for the sweeps that run one test per seed model).
std::string SeedModelTestName(const ::testing::TestParamInfo<std::string>& info);

// Ends a test that lacks something the machine should provide: a failure under CI, elsewhere a
// skip that ctest reports with the reason.
#define QOREMU_END_TEST_MISSING(reason)                                                            \
    do                                                                                             \
    {                                                                                              \
        if (IsCiRun())                                                                             \
            GTEST_FAIL() << (reason);                                                              \
        else                                                                                       \
            GTEST_SKIP() << (reason);                                                              \
    } while (0)

// Switches the process to a decimal-comma locale (German numbers: "1,5") for its lifetime, as
// the program runs under a user's locale; the previous locale comes back at the end.
class CDecimalCommaLocale
{
public:
    CDecimalCommaLocale();
    ~CDecimalCommaLocale();
    CDecimalCommaLocale(const CDecimalCommaLocale&) = delete;
    CDecimalCommaLocale& operator=(const CDecimalCommaLocale&) = delete;

    bool IsActive() const { return m_bActive; }
    const std::string& GetReason() const { return m_strReason; } // why it is not active

private:
    bool m_bActive = false;
    std::string m_strOld;
    std::string m_strReason;
};

// Makes a folder the process's current folder for its lifetime (where the devices' logs go);
// the previous one comes back at the end.
class CScopedCurrentFolder
{
public:
    explicit CScopedCurrentFolder(const std::string& strFolder);
    ~CScopedCurrentFolder();
    CScopedCurrentFolder(const CScopedCurrentFolder&) = delete;
    CScopedCurrentFolder& operator=(const CScopedCurrentFolder&) = delete;

private:
    std::string m_strPrevious;
};
