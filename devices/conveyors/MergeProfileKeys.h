#pragma once

#include "elements/GLElement.h"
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
        else // an absent switch gets its fixed default, not the element's value
            WriteProfileBool(m_strSection, m_strFile, pszKey,
                             m_bWrite ? b != 0 : ProfileSwitchDefault(pszKey, b != 0));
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

    // The lengths along the main line ("StartLength", "EndLength"), the element's height and
    // width, and the branch length ("BranchLength").
    void Sizes(CGLElement& element, float& fStart, float& fEnd, float& fBranch)
    {
        Float("StartLength", fStart);
        Float("EndLength", fEnd);
        Float("Height", element.m_fHeight);
        Float("Width", element.m_fWidth);
        Float("BranchLength", fBranch);
    }
    // The element's colours 1 and 2, and with bThird its colour 3.
    void Colors(CGLElement& element, bool bThird)
    {
        Color(1, element.m_fColor1R, element.m_fColor1G, element.m_fColor1B);
        Color(2, element.m_fColor2R, element.m_fColor2G, element.m_fColor2B);
        if (bThird)
            Color(3, element.m_fColor3R, element.m_fColor3G, element.m_fColor3B);
    }
    // The three forms, the arrow and the legs of a branching conveyor T.
    template <class T> void FormsArrowAndLegs(T& conveyer)
    {
        Form("Form_1", conveyer.m_nForm);
        Form("Form_2", conveyer.m_nForm2);
        Form("Form_3", conveyer.m_nForm3);
        Bool("Arrow", conveyer.m_nShowMark1);
        Bool("Legs", conveyer.m_bLegs);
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

// A merge's type-defaults exchange: its key pass keys(section, file, bWrite) writes or reads
// the section, and after a read the merge takes its parameters anew.
template <class T>
void ExchangeMergeSection(T& merge, int bWrite, const std::string& strSection,
                          void (T::*keys)(const std::string&, const std::string&, bool))
{
    ExchangeProfileSection(
        bWrite, strSection,
        [&](const std::string& s, const std::string& f) { (merge.*keys)(s, f, true); },
        [&](const std::string& s, const std::string& f)
        {
            (merge.*keys)(s, f, false);
            merge.OnParametersChanged();
        });
}
