// The rule rows that passing terminals and their switch answer themselves.
#include "control/service/PassingRows.h"

#include "control/service/GLPassingTerminal.h"
#include "platform/Messages.h"

#include "platform/Safeguards.h"

namespace
{
// The row words, loaded once: rows are answered at every step, without copies.
struct SPassingWords
{
    // Numbers in the program's string resources. The loaded texts are compared with the cells by
    // exact equality, so a row is recognised only while it is written in the words of the loaded
    // resources.
    std::string strPassCount = LoadResourceString(858);
    std::string strSwitchTime = LoadResourceString(857);
    std::string strIdleTime = LoadResourceString(856);
    std::string strCondition = LoadResourceString(12499);
    std::string strPassed = LoadResourceString(854);
    std::string strNotPassed = LoadResourceString(853);
    std::string strOver = LoadResourceString(11751);
    std::string strNotOver = LoadResourceString(855);
    std::string strMet = LoadResourceString(852);
    std::string strNotMet = LoadResourceString(851);
};

const SPassingWords& Words()
{
    // Loaded at the first call, not at program start, and alive until exit, so the references
    // handed out stay valid.
    static const SPassingWords words;
    return words;
}

// 1 for the first word, 0 for the second, -1 for anything else.
int WhichWord(const std::string& str, const std::string& strYes, const std::string& strNo)
{
    if (str == strYes)
        return 1;
    return str == strNo ? 0 : -1;
}
} // namespace

// A row counts when both its category and its item are known. The item then picks the state or its
// opposite: with the pass count reached, strPassed gives true and strNotPassed false. An unknown
// item leaves nWhich at -1 and gives false, not the opposite.
bool AnswerPassingRow(const std::vector<std::string>& row, CGLPassingTerminal* pTerminal,
                      bool bWithCondition)
{
    if (row.size() < 4 || !row[1].empty() || pTerminal == nullptr)
        return false;
    const SPassingWords& w = Words();
    const std::string& strCategory = row[2];
    const std::string& strItem = row[3];
    int nWhich = -1;
    bool bState = false;
    if (strCategory == w.strPassCount)
    {
        nWhich = WhichWord(strItem, w.strPassed, w.strNotPassed);
        bState = pTerminal->IsPassCountReached();
    }
    else if (strCategory == w.strSwitchTime)
    {
        nWhich = WhichWord(strItem, w.strOver, w.strNotOver);
        bState = pTerminal->IsSwitchTimeOver();
    }
    else if (strCategory == w.strIdleTime)
    {
        nWhich = WhichWord(strItem, w.strOver, w.strNotOver);
        bState = pTerminal->IsIdleTimeOver();
    }
    else if (bWithCondition && strCategory == w.strCondition)
    {
        // The terminal is asked for its switch condition after the item is recognised, so a row
        // with an unknown item does not evaluate it.
        nWhich = WhichWord(strItem, w.strMet, w.strNotMet);
        if (nWhich >= 0)
            bState = pTerminal->IsSwitchConditionMet();
    }
    if (nWhich < 0)
        return false;
    return nWhich == 1 ? bState : !bState;
}

void MakePassingTemplateRow(std::vector<std::string>& texts, bool bFilled)
{
    // Old cells are dropped first, whatever their number, so callers can rely on indices 0 to 6.
    texts.assign(7, std::string());
    if (!bFilled)
        return;
    texts[2] = Words().strPassCount;
    texts[3] = Words().strPassed;
    texts[5] = "false";
}

// Kind 1 runs from 0.1 to 50, kinds 2 and 3 from 0.1 to 10. The base function is called just for
// what is left, such as kind 4 or a bUpper other than 0 and 1.
float PassingDimensionOffset(int nKind, int bUpper, const std::function<float()>& base)
{
    if (bUpper == 0 && nKind >= 1 && nKind <= 3)
        return 0.1f;
    if (bUpper == 1 && nKind == 1)
        return 50.0f;
    if (bUpper == 1 && (nKind == 2 || nKind == 3))
        return 10.0f;
    return base();
}
