#pragma once

#include "platform/Profile.h"

#include <functional>
#include <string>

class CGLElement;

// Type defaults: each kind of element keeps the values new elements start with in a section of
// the application's profile file. Forms in the file: floats "%-f" (1.500000); whole numbers the
// digits before the "." of that text; speeds in metres per minute; colour components 0..255;
// forms counted from 1; booleans "TRUE"/"FALSE"; texts as they are. A key whose value reads as
// the number -1 counts as absent, like a missing one.

// The profile file of the type defaults, set by the application; an empty name switches the
// type defaults off.
void SetProfileFileName(const std::string& strPath);
const std::string& GetProfileFileName();
// Whether the profile file is there to read and write; with bCreate a missing one is made,
// readable and writable by its owner only.
bool OpenProfileFile(const std::string& strFile, bool bCreate);

std::string FormatProfileNumber(double dValue);         // "%-f"
double ProfileTextToNumber(const std::string& strText); // atof
std::string FormatProfileWhole(double dValue);          // "12" for 12, "-3" for -3, "2" for 2.7
int ProfileNumberToInt(double dValue);                  // toward zero, kept in int range

// Reads a key under the presence rule: false when absent; else its text and number.
bool ReadProfileValue(const std::string& strSection, const std::string& strFile,
                      const std::string& strKey, std::string& strText, double& dNumber);

// Writers of the forms, for the classes' WriteProfile and for absent keys.
void WriteProfileFloat(const std::string& strSection, const std::string& strFile,
                       const std::string& strKey, double dValue);
void WriteProfileWhole(const std::string& strSection, const std::string& strFile,
                       const std::string& strKey, double dValue);
void WriteProfileSpeed(const std::string& strSection, const std::string& strFile,
                       const std::string& strKey, float fMetersPerSecond);
void WriteProfileColorComponent(const std::string& strSection, const std::string& strFile,
                                const std::string& strKey, float fComponent);
void WriteProfileForm(const std::string& strSection, const std::string& strFile,
                      const std::string& strKey, int nForm);
void WriteProfileBool(const std::string& strSection, const std::string& strFile,
                      const std::string& strKey, bool bValue);
void WriteProfileText(const std::string& strSection, const std::string& strFile,
                      const std::string& strKey, const std::string& strText);
void WriteProfileColor1(const std::string& strSection, const std::string& strFile,
                        CGLElement* pElement);
void WriteProfileColor2(const std::string& strSection, const std::string& strFile,
                        CGLElement* pElement);
void WriteProfileColor3(const std::string& strSection, const std::string& strFile,
                        CGLElement* pElement);

// Conversions of the read side.
float ProfileSpeedToModel(double dMetersPerMinute);
float ProfileColorToModel(double dComponent255);
bool ProfileTextToBool(const std::string& strText); // "TRUE" in any letter case

// What a switch key that a section lacks is filled in with: the key's fixed default ("TRUE" for
// the display switches such as "Arrow", "Legs" or "PalletVisible", "FALSE" for the modes such as
// "Limit", "Random" or "ReverseCellOrder"), whatever the reading element's own value is. A key
// with no fixed default gets bOwn.
bool ProfileSwitchDefault(const std::string& strKey, bool bOwn);

// ---- Sync operations ----
// Each reads its key: when present, converts it and passes it to the setter; when absent,
// writes the element's current value (a boolean: the given default) and leaves the element as
// it is. Getters and setters are member operations of the element's class.

template <class T, class S>
void SyncProfileBool(const std::string& strSection, const std::string& strFile,
                     const std::string& strKey, T* pElement, S set, bool bDefault)
{
    std::string strText;
    double d = 0.0;
    if (ReadProfileValue(strSection, strFile, strKey, strText, d))
        (pElement->*set)(ProfileTextToBool(strText));
    else
        WriteProfileBool(strSection, strFile, strKey, bDefault);
}

template <class T, class G, class S>
void SyncProfileInt(const std::string& strSection, const std::string& strFile,
                    const std::string& strKey, T* pElement, G get, S set)
{
    std::string strText;
    double d = 0.0;
    if (ReadProfileValue(strSection, strFile, strKey, strText, d))
        (pElement->*set)(ProfileNumberToInt(d));
    else
        WriteProfileWhole(strSection, strFile, strKey,
                          static_cast<double>(static_cast<float>((pElement->*get)())));
}

template <class T, class G, class S>
void SyncProfileFloat(const std::string& strSection, const std::string& strFile,
                      const std::string& strKey, T* pElement, G get, S set)
{
    std::string strText;
    double d = 0.0;
    if (ReadProfileValue(strSection, strFile, strKey, strText, d))
        (pElement->*set)(static_cast<float>(d));
    else
        WriteProfileFloat(strSection, strFile, strKey, static_cast<double>((pElement->*get)()));
}

template <class T, class G, class S>
void SyncProfileFloatWhole(const std::string& strSection, const std::string& strFile,
                           const std::string& strKey, T* pElement, G get, S set)
{
    std::string strText;
    double d = 0.0;
    if (ReadProfileValue(strSection, strFile, strKey, strText, d))
        (pElement->*set)(static_cast<float>(d));
    else
        WriteProfileWhole(strSection, strFile, strKey,
                          static_cast<double>(static_cast<float>((pElement->*get)())));
}

template <class T, class G, class S>
void SyncProfileString(const std::string& strSection, const std::string& strFile,
                       const std::string& strKey, T* pElement, G get, S set)
{
    std::string strText;
    double d = 0.0;
    if (ReadProfileValue(strSection, strFile, strKey, strText, d))
        (pElement->*set)(strText);
    else
        WriteProfileText(strSection, strFile, strKey, (pElement->*get)());
}

template <class T, class G, class S>
void SyncProfileSpeed(const std::string& strSection, const std::string& strFile,
                      const std::string& strKey, T* pElement, G get, S set)
{
    std::string strText;
    double d = 0.0;
    if (ReadProfileValue(strSection, strFile, strKey, strText, d))
        (pElement->*set)(ProfileSpeedToModel(d));
    else
        WriteProfileSpeed(strSection, strFile, strKey, static_cast<float>((pElement->*get)()));
}

template <class T, class G, class S>
void SyncProfileColorComponent(const std::string& strSection, const std::string& strFile,
                               const std::string& strKey, T* pElement, G get, S set)
{
    std::string strText;
    double d = 0.0;
    if (ReadProfileValue(strSection, strFile, strKey, strText, d))
        (pElement->*set)(ProfileColorToModel(d));
    else
        WriteProfileColorComponent(strSection, strFile, strKey,
                                   static_cast<float>((pElement->*get)()));
}

template <class T, class G, class S>
void SyncProfileForm(const std::string& strSection, const std::string& strFile,
                     const std::string& strKey, T* pElement, G get, S set)
{
    std::string strText;
    double d = 0.0;
    if (ReadProfileValue(strSection, strFile, strKey, strText, d))
        (pElement->*set)(ProfileNumberToInt(d - 1.0)); // forms count from 1 in the file
    else
        WriteProfileForm(strSection, strFile, strKey, static_cast<int>((pElement->*get)()));
}

void SyncProfileColor1(const std::string& strSection, const std::string& strFile,
                       CGLElement* pElement);
void SyncProfileColor2(const std::string& strSection, const std::string& strFile,
                       CGLElement* pElement);
void SyncProfileColor3(const std::string& strSection, const std::string& strFile,
                       CGLElement* pElement);

// ---- The exchange ----
// What every class's ExchangeProfileDefaults does with its section: nothing without a profile
// file; a file that does not exist yet is created and gets the whole section (whatever the
// flag); otherwise bWrite 1 writes the section and 0 reads it.
using CProfileSectionIO =
    std::function<void(const std::string& strSection, const std::string& strFile)>;
void ExchangeProfileSection(int bWrite, const std::string& strSection,
                            const CProfileSectionIO& write, const CProfileSectionIO& read);
// The section of an element that keeps only its box there: written, its length, height, width
// and first colour; read, the same and its second colour.
void ExchangeProfileBox(int bWrite, const std::string& strSection, CGLElement* pElement);

// Element initialisation: the element takes its type defaults unless Ctrl is held or a
// CNoTypeDefaults stands.
void LoadTypeDefaults(CGLElement* pElement);

// While one stands, the elements made take no type defaults: a load the document makes for a
// device or a message is made as its run-time constructor makes it, which reads none (and a run
// neither reads nor writes the profile file for it).
class CNoTypeDefaults
{
public:
    CNoTypeDefaults();
    ~CNoTypeDefaults();
    CNoTypeDefaults(const CNoTypeDefaults&) = delete;
    CNoTypeDefaults& operator=(const CNoTypeDefaults&) = delete;
};
