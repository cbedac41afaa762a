// Settings of the element base: switches and flags, modes, power and lock, auxiliary words,
// branch settings, properties and the hooks derived classes fill.
#include "elements/GLElement.h"

#include "platform/Safeguards.h"

// Keeps the element's switches and auxiliary values, and supplies neutral answers for the hooks
// that derived classes fill. The value setters write a single field without checking it or telling
// anyone, and the numbered flags share the word m_Flags[0], one mask each. The hooks ignore their
// arguments and return a constant, so a value handed to an empty setter cannot be read back from
// its getter.
int CGLElement::GetExtra2()
{
    return m_nExtra2;
}

void CGLElement::SetExtra2(int nValue)
{
    m_nExtra2 = nValue;
}

int CGLElement::GetExtra1()
{
    return m_nExtra1;
}

void CGLElement::SetExtra1(int nValue)
{
    m_nExtra1 = nValue;
}

// Answers -1 rather than 0, because 0 could be taken for a first position.
int CGLElement::SpareIndex()
{
    return -1;
}

int CGLElement::SpareQuery1()
{
    return 0;
}

int CGLElement::SpareQuery2()
{
    return 0;
}

void CGLElement::CustomizeContextMenu(CPopupMenu& /*menu*/)
{
}

// The list is left as it came, and the count of 0 agrees with that.
int CGLElement::GetPropertyPageTexts(std::vector<std::string>& /*texts*/)
{
    return 0;
}

// Reads the same field as GetPower, so the two cannot disagree; SetPowerValue changes both answers
// at once.
int CGLElement::IsPowered()
{
    return m_bPower;
}

bool CGLElement::IsFlag17()
{
    return (m_Flags[0] & ELEMENT_FLAG_17) != 0;
}

void CGLElement::SetFlag17()
{
    m_Flags[0] |= ELEMENT_FLAG_17;
}

void CGLElement::ClearFlag17()
{
    // The inverted mask clears this one bit and keeps the other flags in the word. Assigning
    // instead of masking would wipe them, the movement locks included.
    m_Flags[0] &= ~ELEMENT_FLAG_17;
}

bool CGLElement::IsFlag20() const
{
    return (m_Flags[0] & ELEMENT_FLAG_20) != 0;
}

void CGLElement::ClearFlag20()
{
    m_Flags[0] &= ~ELEMENT_FLAG_20;
}

void CGLElement::SetFlag20()
{
    m_Flags[0] |= ELEMENT_FLAG_20;
}

bool CGLElement::IsFlag12() const
{
    return (m_Flags[0] & ELEMENT_FLAG_12) != 0;
}

void CGLElement::SetFlag12()
{
    m_Flags[0] |= ELEMENT_FLAG_12;
}

int CGLElement::GetSavedWord3()
{
    return m_nSavedWord3;
}

void CGLElement::SetSavedWord3(int nValue)
{
    m_nSavedWord3 = nValue;
}

int CGLElement::GetConveyorMode()
{
    return 0;
}

void CGLElement::SetModeText(const std::string& /*strText*/)
{
}

bool CGLElement::GetFlag15()
{
    return (m_Flags[0] & ELEMENT_FLAG_15) != 0;
}

// One call serves both directions here, where flags 17 and 20 have a setter and a clearer each.
void CGLElement::SetFlag15(bool bOn)
{
    SetBit(ELEMENT_FLAG_15, bOn);
}

void CGLElement::Spare1()
{
}

int CGLElement::GetDoubleMode()
{
    return m_nDoubleMode;
}

void CGLElement::SetDoubleMode(int nValue)
{
    m_nDoubleMode = nValue;
}

void CGLElement::GetStandardProperties(CPropertyList& /*list*/)
{
}

int CGLElement::Spare2()
{
    return 0;
}

int CGLElement::Spare3()
{
    return 0;
}

int CGLElement::Spare4()
{
    return 0;
}

// Answers 1 where the int hooks around it answer 0, so a caller testing for nonzero takes the
// other path by default.
int CGLElement::Spare5()
{
    return 1;
}

int CGLElement::Spare6()
{
    return 0;
}

int CGLElement::Spare7()
{
    return 0;
}

int CGLElement::Spare8()
{
    return 0;
}

void CGLElement::OnViewNotify(int /*nCode*/)
{
}

void CGLElement::Spare9()
{
}

int CGLElement::Spare10()
{
    return 0;
}

int CGLElement::Spare11()
{
    return 0;
}

void CGLElement::Spare12()
{
}

int CGLElement::Spare13()
{
    return 0;
}

void CGLElement::Spare14()
{
}

void CGLElement::Spare15()
{
}

int CGLElement::Spare16()
{
    return 0;
}

void CGLElement::Spare17()
{
}

void CGLElement::Spare18()
{
}

void CGLElement::SetExtraFlag(int nValue)
{
    m_nExtraFlag = nValue;
}

// Changes the lock value alone; power and the flag word are not touched.
void CGLElement::SetLock(int nValue)
{
    m_bLock = nValue;
}

void CGLElement::SetPowerValue(int nValue)
{
    m_bPower = nValue;
}

void CGLElement::SetAux1(float fValue)
{
    m_fAux1 = fValue;
}

void CGLElement::SetAux2(float fValue)
{
    m_fAux2 = fValue;
}

void CGLElement::SetAux3(float fValue)
{
    m_fAux3 = fValue;
}

int CGLElement::GetExtraFlag()
{
    return m_nExtraFlag;
}

float CGLElement::GetAux1()
{
    return m_fAux1;
}

float CGLElement::GetAux2()
{
    return m_fAux2;
}

float CGLElement::GetAux3()
{
    return m_fAux3;
}

int CGLElement::GetSectionMode()
{
    return 0;
}

void CGLElement::SetBranchCode(const std::string& /*strCode*/)
{
}

// Empty whatever was passed to SetBranchCode, which drops its text. A class that stores a code has
// to supply both methods.
std::string CGLElement::GetBranchCode()
{
    return {};
}

void CGLElement::Spare19()
{
}

void CGLElement::Spare20()
{
}

void CGLElement::Spare21()
{
}

void CGLElement::Spare22()
{
}

void CGLElement::Spare23()
{
}

int CGLElement::Spare24()
{
    return 0;
}

void CGLElement::Spare25()
{
}

float CGLElement::GetSorterOffset()
{
    return 0.0f;
}

int CGLElement::GetLock()
{
    return m_bLock;
}

int CGLElement::GetPower()
{
    return m_bPower;
}

void CGLElement::Spare26()
{
}

int CGLElement::Spare27()
{
    return 0;
}

void CGLElement::Spare28()
{
}

void CGLElement::Spare29()
{
}

int CGLElement::Spare30()
{
    return 0;
}

int CGLElement::Spare31()
{
    return 0;
}

void CGLElement::Spare32()
{
}

void CGLElement::Spare33()
{
}

int CGLElement::GetSpareWord()
{
    return m_nSpareWord;
}

// This and the next two answer true, so a derived class has to override them to refuse.
bool CGLElement::SpareTrue1()
{
    return true;
}

bool CGLElement::SpareTrue2()
{
    return true;
}

bool CGLElement::SpareTrue3()
{
    return true;
}

void CGLElement::SetBranchMode(int /*nMode*/)
{
}

int CGLElement::GetBranchMode()
{
    return 0;
}

void CGLElement::SetBranchAngle(float /*fAngle*/)
{
}

// SetBranchAngle keeps nothing: after setting 45 this still answers 0. The branch mode and the
// second angle behave in the same way.
float CGLElement::GetBranchAngle()
{
    return 0.0f;
}

void CGLElement::SetBranchAngle2(float /*fAngle*/)
{
}

float CGLElement::GetBranchAngle2()
{
    return 0.0f;
}

void CGLElement::ExchangeProfileDefaults(int /*bWrite*/)
{
}

// The 0 matches the empty ExchangeProfileDefaults; a class that gives one of them a body should
// keep the other in step.
int CGLElement::HasProfileDefaults()
{
    return 0;
}

int CGLElement::IsBothSidesMerge(int /*nSide*/)
{
    return 0;
}

// The setters above that write a field directly do not call this, so code that changes parameters
// has to call it where a derived class must react.
void CGLElement::OnParametersChanged()
{
}

void CGLElement::SelectCommandMode(int /*nMode*/)
{
}

void CGLElement::RunViewCommand()
{
}

int CGLElement::GetPropertyPattern()
{
    return 0;
}
