// The customer's worker and record maker as the controllers and the cage stations see them.
#include "customer/TobrelWorkers.h"

#include "customer/TobrelPallet.h"
#include "elements/ElementDocServices.h"
#include "geometry/LocalMatrixCalculator.h"
#include "platform/Archive.h"
#include "workers/walking/GotoAction.h"

#include <algorithm>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CTobrelMan, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
CTobrelDummyMaker* g_pDummyMaker = nullptr;
} // namespace

CTobrelDummyMaker& TobrelDummyMaker()
{
    static CTobrelDummyMaker s_maker;
    return g_pDummyMaker != nullptr ? *g_pDummyMaker : s_maker;
}

void SetTobrelDummyMaker(CTobrelDummyMaker* pMaker)
{
    g_pDummyMaker = pMaker;
}

// ---- The worker ----

namespace
{
enum : int
{
    MAN_V2_VALUES = 2,
    MAN_V3_TEXT6 = 3,
    MAN_V4_WALK = 4,
    MAN_V5_WORDS = 5,
    MAN_V6_FIFTH = 6,
    MAN_V7_THREE = 7,
    MAN_VERSION = MAN_V7_THREE,
};
constexpr float kMinHalfPeriod = 0.001f;
} // namespace

CTobrelMan::CTobrelMan()
    : m_pWalk(std::make_unique<CGotoAction>()), m_pFrame(std::make_unique<CLocalMatrixCalculator>())
{
    InitializeMan();
}

CTobrelMan::~CTobrelMan()
{
    for (CObject* p : m_Objects)
        delete p;
}

void CTobrelMan::InitializeElement()
{
    CGLElement::InitializeElement();
    InitializeMan();
}

void CTobrelMan::InitializeMan()
{
    m_fLength = 1.3f;
    m_fWidth = 1.2f;
    m_fHeight = 0.3f;
    m_fCycleTime = 4.0f;
    SetColor1(0.0f, 0.5f, 0.0f);
    SetColor2(0.7f, 0.5f, 0.5f);
    SetColor3(0.2f, 0.3f, 0.3f);
    m_fSpeedValue = 0.8f;
    m_fTravelSpeed = 1.1f;
    m_fRoomLength = m_fWidth;
    m_nVersion = MAN_VERSION;
    m_fHalfPeriod1 = m_fHalfPeriod2 = 1.0f;
    m_afFigureAngles[0] = m_afAngles[0];
    m_afFigureAngles[1] = m_afAngles[1];
    m_pWalk->SetMover(this);
    m_pWalk->SetSpeed(m_fTravelSpeed);
    m_pWalk->GetTurn().SetSpeed(m_fTravelSpeed);
    ApplyValueRules();
}

void CTobrelMan::ComputeRates()
{
    m_afRates[0] = (m_afAngles[2] - m_afAngles[0]) * 2.0f / m_fHalfPeriod1;
    m_afRates[1] = (m_afAngles[3] - m_afAngles[1]) * 2.0f / m_fHalfPeriod1;
    m_afRates[2] = (m_afAngles[4] - m_afAngles[0]) * 2.0f / m_fHalfPeriod2;
    m_afRates[3] = (m_afAngles[5] - m_afAngles[1]) * 2.0f / m_fHalfPeriod2;
}

void CTobrelMan::ApplyValueRules()
{
    // Also a damaged record (NaN) gets the smallest half period.
    if (!(m_fHalfPeriod1 >= kMinHalfPeriod))
        m_fHalfPeriod1 = kMinHalfPeriod;
    if (!(m_fHalfPeriod2 >= kMinHalfPeriod))
        m_fHalfPeriod2 = kMinHalfPeriod;
    if (!(m_afValuesS[0] >= 2.0f))
        m_afValuesS[0] = 2.0f;
    if (!(m_afValuesS[1] > 0.0f))
        m_afValuesS[1] = 1.3f;
    if (!(m_afValuesS[2] > 0.0f))
        m_afValuesS[2] = 1.1f;
    if (!(m_fSpeedValue > 0.0f))
        m_fSpeedValue = 0.8f;
    ComputeRates();
}

void CTobrelMan::SetHalfPeriods(float f1, float f2)
{
    m_fHalfPeriod1 = f1;
    m_fHalfPeriod2 = f2;
    ApplyValueRules();
}

void CTobrelMan::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    const int nVer = ar.SerializeVersion(MAN_VERSION, "CTobrelMan");
    ar.Field(m_nWordAfterVersion);
    ar.Field(m_nWordB);
    ar.Field(m_fSpeedValue);
    for (int& n : m_anCounters)
        ar.Field(n);
    ar.Field(m_nWordA);
    ar.Field(m_nWordAfterText6);
    ar.Field(m_strCommandFile);
    ar.Field(m_fHalfPeriod1);
    ar.Field(m_fHalfPeriod2);
    for (float& f : m_afRates)
        ar.Field(f);
    for (int i = 1; i <= 4; ++i)
        ar.Field(m_astrTexts[i]);
    ar.Field(m_bFlag);
    ar.Field(m_nWordAfterFlag);
    for (float& f : m_afFigureAngles)
        ar.Field(f);
    for (float& f : m_afValues)
        ar.Field(f);
    for (int& n : m_anLinks)
        ar.Field(n);
    if (nVer >= MAN_V2_VALUES)
    {
        ar.Field(m_afValuesS[0]);
        ar.Field(m_afValuesS[1]);
        ar.Field(m_anWordsAfterS3[1]);
        ar.Field(m_afValuesS[2]);
        ar.Field(m_anWordsAfterS3[0]);
    }
    ar.Field(nVer, MAN_V3_TEXT6, m_astrTexts[5]);
    if (nVer >= MAN_V4_WALK)
    {
        ar.Field(m_astrTexts[0]);
        m_pWalk->Serialize(ar);
    }
    for (int i = 0; i < 3; ++i)
        ar.Field(nVer, MAN_V5_WORDS, m_anFive[i]);
    ar.Field(nVer, MAN_V6_FIFTH, m_anFive[4]);
    for (int& n : m_anWords3)
        ar.Field(nVer, MAN_V7_THREE, n);
    m_pFrame->Serialize(ar);
    if (ar.IsStoring())
        ar.WriteObjectList(m_Objects);
    else
    {
        for (CObject* p : m_Objects)
            delete p;
        m_Objects.clear();
        ar.ReadOwnedObjectList(m_Objects);
        std::erase(m_Objects, nullptr);
        if (ar.m_pElementDocument)
            m_pDocument = ar.m_pElementDocument;
        m_nRunWord = 0;
        m_pWalk->SetMover(this);
        // The stored rates are kept as read; damaged half periods and values are made usable.
        const float afRates[4] = {m_afRates[0], m_afRates[1], m_afRates[2], m_afRates[3]};
        ApplyValueRules();
        std::copy(std::begin(afRates), std::end(afRates), m_afRates);
    }
    m_nVersion = MAN_VERSION;
}
