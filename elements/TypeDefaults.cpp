/*
 * Moves element settings between CGLElement objects and sections of one text profile file. An
 * exchange starts at LoadTypeDefaults or at a class's own section function, goes through
 * ExchangeProfileSection, which finds or makes the file, and then runs a write or a read callback.
 * The write side turns model values into the file's units and text; the read side parses them back
 * and hands them to setters, filling keys that are absent as it goes. The file name and the count
 * of standing CNoTypeDefaults objects are shared by the whole process, so the name must be set
 * before the first element loads its defaults.
 */
#include "elements/TypeDefaults.h"

#include "elements/GLElement.h"
#include "platform/KeyState.h"
#include "platform/Text.h"

#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

#include "platform/Safeguards.h"

namespace
{
// Being local to the function, the string is constructed at the first call, so setter and getter
// work even during static initialisation of other files.
std::string& ProfileFileName()
{
    static std::string strPath;
    return strPath;
}

// Given to GetProfileString as the fallback text, so a missing key and a stored -1 take the same
// path in ReadProfileValue.
const char* const PROFILE_ABSENT = "-1";
} // namespace

void SetProfileFileName(const std::string& strPath)
{
    ProfileFileName() = strPath;
}

const std::string& GetProfileFileName()
{
    return ProfileFileName();
}

// Keeps six decimals: 1.5 gives 1.500000, and 0.0000004 is stored as 0.000000.
std::string FormatProfileNumber(double dValue)
{
    return qtext::Format("%-f", dValue);
}

// Takes the leading number and ignores what follows; text with no leading number, such as TRUE,
// gives 0.
double ProfileTextToNumber(const std::string& strText)
{
    return qtext::Atof(strText);
}

std::string FormatProfileWhole(double dValue)
{
    // The digits are cut after rounding to six decimals: 2.7 becomes 2.700000 and then 2, while
    // 2.9999999 becomes 3.000000 and then 3.
    const std::string strText = FormatProfileNumber(dValue);
    const std::size_t nDot = strText.find('.');
    // Infinity and not-a-number print without a dot, so their text is returned whole.
    return nDot == std::string::npos ? strText : strText.substr(0, nDot);
}

int ProfileNumberToInt(double dValue)
{
    // A number from the file outside the int range (or not a number) must not be converted
    // as it is: that conversion is undefined.
    if (std::isnan(dValue))
        return 0;
    // Both int limits are exact in a double, so the cast at the end sees only values strictly
    // between them; 1e12 gives 2147483647. Not-a-number has to be caught earlier because it fails
    // both comparisons.
    if (dValue >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (dValue <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(dValue);
}

// strText and dNumber are overwritten even when the result is false, so callers must test the
// result before using them. The test is on the number alone: TRUE converts to 0 and counts as
// present, while a text that begins with the number -1, such as "-1 m", counts as absent.
bool ReadProfileValue(const std::string& strSection, const std::string& strFile,
                      const std::string& strKey, std::string& strText, double& dNumber)
{
    // The whole value is read, not a fixed-size buffer's worth: cutting it would lose the end
    // of a long file path.
    strText = GetProfileString(strFile, strSection, strKey, PROFILE_ABSENT);
    dNumber = ProfileTextToNumber(strText);
    return dNumber != -1.0;
}

void WriteProfileFloat(const std::string& strSection, const std::string& strFile,
                       const std::string& strKey, double dValue)
{
    // WriteProfileString takes the file before the section, the reverse of the wrappers here; both
    // are strings, so the compiler would not notice a swap.
    WriteProfileString(strFile, strSection, strKey, FormatProfileNumber(dValue));
}

void WriteProfileWhole(const std::string& strSection, const std::string& strFile,
                       const std::string& strKey, double dValue)
{
    WriteProfileString(strFile, strSection, strKey, FormatProfileWhole(dValue));
}

// 1.5 metres per second is stored as 90.000000; ProfileSpeedToModel divides by the same 60.
void WriteProfileSpeed(const std::string& strSection, const std::string& strFile,
                       const std::string& strKey, float fMetersPerSecond)
{
    // The file holds metres per minute.
    WriteProfileFloat(strSection, strFile, strKey, static_cast<double>(fMetersPerSecond * 60.0f));
}

// The fraction is cut, not rounded: 0.5 gives 127.5 and is stored as 127. Nothing is clamped here.
void WriteProfileColorComponent(const std::string& strSection, const std::string& strFile,
                                const std::string& strKey, float fComponent)
{
    WriteProfileWhole(strSection, strFile, strKey, static_cast<double>(fComponent * 255.0f));
}

// Form 0 is stored as 1. The shift also keeps a form of -1 apart from an absent key, since it is
// stored as 0.
void WriteProfileForm(const std::string& strSection, const std::string& strFile,
                      const std::string& strKey, int nForm)
{
    WriteProfileWhole(strSection, strFile, strKey, static_cast<double>(nForm) + 1.0);
}

void WriteProfileBool(const std::string& strSection, const std::string& strFile,
                      const std::string& strKey, bool bValue)
{
    WriteProfileString(strFile, strSection, strKey, bValue ? "TRUE" : "FALSE");
}

void WriteProfileText(const std::string& strSection, const std::string& strFile,
                      const std::string& strKey, const std::string& strText)
{
    WriteProfileString(strFile, strSection, strKey, strText);
}

namespace
{
void WriteTriplet(const std::string& strSection, const std::string& strFile, int nColor, float r,
                  float g, float b)
{
    // For colour 1 this builds Color_1_Red and its siblings, the names SyncProfileColor1 spells
    // out; the two must stay equal or written colours are not found again.
    const std::string strPrefix = qtext::Format("Color_%d_", nColor);
    WriteProfileColorComponent(strSection, strFile, strPrefix + "Red", r);
    WriteProfileColorComponent(strSection, strFile, strPrefix + "Green", g);
    WriteProfileColorComponent(strSection, strFile, strPrefix + "Blue", b);
}
} // namespace

void WriteProfileColor1(const std::string& strSection, const std::string& strFile,
                        CGLElement* pElement)
{
    WriteTriplet(strSection, strFile, 1, pElement->GetColor1R(), pElement->GetColor1G(),
                 pElement->GetColor1B());
}

void WriteProfileColor2(const std::string& strSection, const std::string& strFile,
                        CGLElement* pElement)
{
    WriteTriplet(strSection, strFile, 2, pElement->GetColor2R(), pElement->GetColor2G(),
                 pElement->GetColor2B());
}

void WriteProfileColor3(const std::string& strSection, const std::string& strFile,
                        CGLElement* pElement)
{
    WriteTriplet(strSection, strFile, 3, pElement->GetColor3R(), pElement->GetColor3G(),
                 pElement->GetColor3B());
}

float ProfileSpeedToModel(double dMetersPerMinute)
{
    // Divided in double: a float reciprocal moved the speed by a step at each save and read.
    return static_cast<float>(dMetersPerMinute / 60.0);
}

float ProfileColorToModel(double dComponent255)
{
    // Scales 0..255 back to 0..1, so 0 gives 0 and 255 gives 1; values outside that range pass
    // through unclamped.
    return static_cast<float>(dComponent255 * static_cast<double>(1.0f / 255.0f));
}

// Any other text, including 1 or yes, reads as false.
bool ProfileTextToBool(const std::string& strText)
{
    return qtext::EqualsNoCase(strText, "TRUE");
}

// Keys are compared exactly, letter case included. An entry must be spelled as the caller passes
// it, otherwise the key falls through to bOwn.
bool ProfileSwitchDefault(const std::string& strKey, bool bOwn)
{
    // clang-format off
    static const char* const aOn[] = {
        "Arrow", "AutoArrow", "AutoBoadWidth", "AutoMode", "AutoReverse", "Barrier",
        "BoadVisible", "ColumnVisible", "ForcAccessLimit", "FrontofLocation",
        "HoseiOfDestination", "IOMarkVisible", "Legs", "NextLight", "PalletVisible",
        "Rack1Visible", "Rack2Visible", "RandomColor", "StairwayLowerLanding",
        "StairwayUpperLanding", "TrackVisible", "UseViewDistance"};
    static const char* const aOff[] = {
        "3DSDraw", "AutoIDSet", "BatchOperation", "BranchRotation", "DirectBatchMode",
        "DisableMaxLevel", "DoubleFork", "DoubleMode", "DoubleRack", "DrawChildOricon",
        "EnableBatchID", "Limit", "ManAutoDel", "ManAutoGen", "MergePointRotation", "Random",
        "RandomGenerationTime", "Ratio", "ReturnInpout", "ReverseCellOrder", "Texture",
        "VisibleRackWall", "WithCartMan", "WorkerEnableStreetGroup", "WorkerHT",
        "WorkerRunningTurn", "WorkerSmoothing", "WorkerUsePenaltyTime"};
    // clang-format on
    for (const char* psz : aOn)
        if (strKey == psz)
            return true;
    for (const char* psz : aOff)
        if (strKey == psz)
            return false;
    return bOwn;
}

// The components are handled separately: if the section holds only Color_1_Red, red comes from the
// file while green and blue keep the element's values and are written there.
void SyncProfileColor1(const std::string& strSection, const std::string& strFile,
                       CGLElement* pElement)
{
    using E = CGLElement;
    SyncProfileColorComponent(strSection, strFile, "Color_1_Red", pElement, &E::GetColor1R,
                              &E::SetColor1R);
    SyncProfileColorComponent(strSection, strFile, "Color_1_Green", pElement, &E::GetColor1G,
                              &E::SetColor1G);
    SyncProfileColorComponent(strSection, strFile, "Color_1_Blue", pElement, &E::GetColor1B,
                              &E::SetColor1B);
}

void SyncProfileColor2(const std::string& strSection, const std::string& strFile,
                       CGLElement* pElement)
{
    using E = CGLElement;
    SyncProfileColorComponent(strSection, strFile, "Color_2_Red", pElement, &E::GetColor2R,
                              &E::SetColor2R);
    SyncProfileColorComponent(strSection, strFile, "Color_2_Green", pElement, &E::GetColor2G,
                              &E::SetColor2G);
    SyncProfileColorComponent(strSection, strFile, "Color_2_Blue", pElement, &E::GetColor2B,
                              &E::SetColor2B);
}

void SyncProfileColor3(const std::string& strSection, const std::string& strFile,
                       CGLElement* pElement)
{
    using E = CGLElement;
    SyncProfileColorComponent(strSection, strFile, "Color_3_Red", pElement, &E::GetColor3R,
                              &E::SetColor3R);
    SyncProfileColorComponent(strSection, strFile, "Color_3_Green", pElement, &E::GetColor3G,
                              &E::SetColor3G);
    SyncProfileColorComponent(strSection, strFile, "Color_3_Blue", pElement, &E::GetColor3B,
                              &E::SetColor3B);
}

void ExchangeProfileSection(int bWrite, const std::string& strSection,
                            const CProfileSectionIO& write, const CProfileSectionIO& read)
{
    // A copy, so the whole exchange uses one name even if a callback sets another.
    const std::string strFile = GetProfileFileName();
    if (strFile.empty())
        return;
    // Tried without creating first, because only this tells an existing file, which may be read,
    // from a new one, which has nothing to read.
    if (OpenProfileFile(strFile, false))
    {
        if (bWrite)
            write(strSection, strFile);
        else
            read(strSection, strFile);
        // Returning here keeps an existing file from also getting the full write below.
        return;
    }
    if (!OpenProfileFile(strFile, true))
        return;                 // neither there nor creatable: the element keeps its initial values
    write(strSection, strFile); // a new file gets every current value, whatever the flag
}

void ExchangeProfileBox(int bWrite, const std::string& strSection, CGLElement* pElement)
{
    // The callbacks hold the bare element pointer, which is enough because ExchangeProfileSection
    // runs them before it returns.
    ExchangeProfileSection(
        bWrite, strSection,
        [pElement](const std::string& s, const std::string& f)
        {
            WriteProfileFloat(s, f, "Length", pElement->m_fLength);
            WriteProfileFloat(s, f, "Height", pElement->m_fHeight);
            WriteProfileFloat(s, f, "Width", pElement->m_fWidth);
            WriteProfileColor1(s, f, pElement);
        },
        [pElement](const std::string& s, const std::string& f)
        {
            using E = CGLElement;
            SyncProfileFloat(s, f, "Length", pElement, &E::GetLength, &E::SetLength);
            SyncProfileFloat(s, f, "Height", pElement, &E::GetHeight, &E::SetHeight);
            SyncProfileFloat(s, f, "Width", pElement, &E::GetWidth, &E::SetWidth);
            SyncProfileColor1(s, f, pElement);
            // The write callback leaves the second colour out, so after a new file is made these
            // keys are added by the first later read that finds them absent.
            SyncProfileColor2(s, f, pElement);
        });
}

// Asks for read and write access together, since a read exchange may also write absent keys; a
// file that can only be read counts as not there.
bool OpenProfileFile(const std::string& strFile, bool bCreate)
{
    // Opened only to learn whether the file is there, or to make it.
    int fd = ::open(strFile.c_str(), O_RDWR | O_CLOEXEC);
    // Without O_TRUNC or O_EXCL, a file that appeared since the first try is opened with its
    // contents kept.
    if (fd < 0 && bCreate)
        fd = ::open(strFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

namespace
{
// A count rather than a flag, so nested guards work: with two standing, the end of the inner one
// leaves 1 and defaults stay off.
int g_nNoTypeDefaults = 0; // CNoTypeDefaults standing
} // namespace

CNoTypeDefaults::CNoTypeDefaults()
{
    ++g_nNoTypeDefaults;
}

CNoTypeDefaults::~CNoTypeDefaults()
{
    --g_nNoTypeDefaults;
}

// Passes 0, the read direction, yet the profile file can still change: absent keys are filled in
// and a missing file is created. A null element is ignored.
void LoadTypeDefaults(CGLElement* pElement)
{
    if (pElement && g_nNoTypeDefaults == 0 && !IsCtrlKeyHeld())
        pElement->ExchangeProfileDefaults(0);
}
