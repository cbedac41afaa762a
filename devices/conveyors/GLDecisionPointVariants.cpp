// The decision point's left, T and cross forms.
#include "devices/conveyors/GLDecisionPointConveyer.h"
#include "elements/TypeDefaults.h"
#include "platform/Archive.h"

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLLeftDecisionPointConveyer, CGLDecisionPointConveyer, VERSIONABLE_SCHEMA | 6)
IMPLEMENT_SERIAL(CGLTDecisionPointConveyer, CGLDecisionPointConveyer, VERSIONABLE_SCHEMA | 6)
IMPLEMENT_SERIAL(CGLDecisionPointConveyer3, CGLDecisionPointConveyer, VERSIONABLE_SCHEMA | 6)

namespace
{
// Versions of the cross form's own record part.
enum : int
{
    DP3_V2_OWN_BRANCH2 = 2,  // below it branch 2's loads were kept here
    DP3_V3_NO_REFERENCE = 3, // below it an element reference followed, dropped
    DP3_VERSION = 4,
};
} // namespace

CGLLeftDecisionPointConveyer::CGLLeftDecisionPointConveyer()
{
    m_nRightLeft = SIDE_LEFT;
    CGLLeftDecisionPointConveyer::InitializeElement();
}

// The left and T forms also read their own sections, which the save-defaults command writes
// for them, after the right form's section that the base read.
void CGLLeftDecisionPointConveyer::InitializeElement()
{
    LoadTypeDefaults(this); // unless Ctrl is held
}

CGLTDecisionPointConveyer::CGLTDecisionPointConveyer()
{
    m_nRightLeft = SIDE_T;
    CGLTDecisionPointConveyer::InitializeElement();
}

void CGLTDecisionPointConveyer::InitializeElement()
{
    m_nForm = FORM_PLAIN;
    LoadTypeDefaults(this); // unless Ctrl is held
}

CGLDecisionPointConveyer3::CGLDecisionPointConveyer3()
{
    m_nRightLeft = SIDE_CROSS;
    CGLDecisionPointConveyer3::InitializeElement();
}

void CGLDecisionPointConveyer3::InitializeElement()
{
    m_nVersion3 = DP3_VERSION;
    m_strBarCode2 = "barcode000";
    m_bBarCodeFlag2 = 0;
    m_strDestination2.clear();
    m_bDestinationFlag2 = 0;
    m_nBunkiKan = 3;
    m_nKind = 22;           // its companion word is not kept, as in the base
    LoadTypeDefaults(this); // unless Ctrl is held
}

void CGLDecisionPointConveyer3::Serialize(CArchive& ar)
{
    CGLDecisionPointConveyer::Serialize(ar);
    const int nVer = ar.SerializeVersion(DP3_VERSION, "CGLDecisionPointConveyer3");
    ar.Field(m_strBarCode2);
    ar.Field(m_bBarCodeFlag2);
    ar.Field(m_strDestination2);
    ar.Field(m_bDestinationFlag2);
    if (ar.IsStoring())
        return;
    if (nVer < DP3_V3_NO_REFERENCE)
    {
        CObject* pDropped = nullptr;
        ar >> pDropped; // an element of the model being read, which owns it
    }
    if (nVer < DP3_V2_OWN_BRANCH2)
        ar.ObjectList(m_BranchList2);
    if (nVer <= DP3_V3_NO_REFERENCE)
    {
        AddOldRuleGroup(1, m_bBarCodeFlag, m_strOldBarCode, m_bDestinationFlag, m_strOldDestination,
                        m_nStationNumber);
        AddOldRuleGroup(2, m_bBarCodeFlag2, m_strBarCode2, m_bDestinationFlag2, m_strDestination2,
                        m_nStationNumber2);
        AddOldFinishBranchRow(1);
        AddOldFinishBranchRow(2);
    }
    m_nVersion3 = DP3_VERSION;
}
