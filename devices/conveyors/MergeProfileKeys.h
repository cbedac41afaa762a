#pragma once

#include "elements/TypeDefaults.h"

#include <string>

// One pass over the keys of a merge's type-defaults section, in the order of the file. Writing
// writes every key from its field; reading takes every present key into its field and writes
// every absent one (or one that reads as -1) from the field.
class CMergeProfileKeys
{
public:
    CMergeProfileKeys(const std::string& strSection, const std::string& strFile, bool bWrite)
        : m_strSection(strSection), m_strFile(strFile), m_bWrite(bWrite)
    {
    }
    void Float(const char* pszKey, float& f)
    {
        if (Read(pszKey))
            f = static_cast<float>(m_dValue);
        else
            WriteProfileFloat(m_strSection, m_strFile, pszKey, f);
    }
    void Speed(const char* pszKey, float& f) // metres per minute in the file
    {
        if (Read(pszKey))
            f = ProfileSpeedToModel(m_dValue);
        else
            WriteProfileSpeed(m_strSection, m_strFile, pszKey, f);
    }
    void Bool(const char* pszKey, int& b)
    {
        if (Read(pszKey))
            b = ProfileTextToBool(m_strText) ? 1 : 0;
        else
            WriteProfileBool(m_strSection, m_strFile, pszKey, b != 0);
    }
    void Int(const char* pszKey, int& n)
    {
        if (Read(pszKey))
            n = ProfileNumberToInt(m_dValue);
        else
            WriteProfileWhole(m_strSection, m_strFile, pszKey, n);
    }
    void Form(const char* pszKey, int& n) // counted from 1 in the file
    {
        if (Read(pszKey))
            n = ProfileNumberToInt(m_dValue - 1.0);
        else
            WriteProfileForm(m_strSection, m_strFile, pszKey, n);
    }
    // "Color_<n>_Red", "_Green", "_Blue", as 0..255.
    void Color(int n, float& r, float& g, float& b)
    {
        const std::string strPrefix = "Color_" + std::to_string(n) + "_";
        Component((strPrefix + "Red").c_str(), r);
        Component((strPrefix + "Green").c_str(), g);
        Component((strPrefix + "Blue").c_str(), b);
    }

private:
    bool Read(const char* pszKey)
    {
        return !m_bWrite && ReadProfileValue(m_strSection, m_strFile, pszKey, m_strText, m_dValue);
    }
    void Component(const char* pszKey, float& f)
    {
        if (Read(pszKey))
            f = ProfileColorToModel(m_dValue);
        else
            WriteProfileColorComponent(m_strSection, m_strFile, pszKey, f);
    }

    const std::string& m_strSection;
    const std::string& m_strFile;
    const bool m_bWrite;
    std::string m_strText;
    double m_dValue = 0.0;
};
