#include "devices/loads/CommSPPartSource.h"

#include "control/GLInTrack.h"
#include "data/DimloSerialLink.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/SourceOrders.h"
#include "elements/ElementUnits.h"
#include "platform/Archive.h"

#include <cstdint>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLCommSPPartSource, CGLSpecialPartSource, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    COMM_V1 = 1, // link off, port index, size bounds
    COMM_VERSION = COMM_V1,
};
} // namespace

CGLCommSPPartSource::CGLCommSPPartSource()
{
    CGLCommSPPartSource::InitializeElement();
}

CGLCommSPPartSource::~CGLCommSPPartSource() = default;

void CGLCommSPPartSource::InitializeElement()
{
    // The special part source's own initialisation (and its profile section) ran in its
    // constructor; none of the fields below is a profile key.
    m_bLinkOff = 0;
    m_nPortIndex = 0;
    SetSizeBounds(0.6f, 0.3f, 0.6f, 0.3f, 0.4f, 0.2f);
    m_nCommVersion = COMM_VERSION;
}

void CGLCommSPPartSource::SetSizeBounds(float fMaxL, float fMinL, float fMaxW, float fMinW,
                                        float fMaxH, float fMinH)
{
    m_fMaxLength = fMaxL;
    m_fMinLength = fMinL;
    m_fMaxWidth = fMaxW;
    m_fMinWidth = fMinW;
    m_fMaxHeight = fMaxH;
    m_fMinHeight = fMinH;
}

void CGLCommSPPartSource::UpdateSerialLink()
{
    if (m_bLinkOff == 1)
    {
        m_pLink.reset();
        return;
    }
    if (m_pLink == nullptr)
        m_pLink = std::make_unique<CDimloSerialLink>(this);
    m_pLink->SetPortNumber(m_nPortIndex);
}

void CGLCommSPPartSource::MakeRandomSize(CGLElement* pCarton, float& fLength, float& fWidth,
                                         float& fHeight)
{
    RandomizeBox(pCarton, m_fMaxLength, m_fMinLength, m_fMaxWidth, m_fMinWidth, m_fMaxHeight,
                 m_fMinHeight);
    fLength = pCarton->GetLength();
    fWidth = pCarton->GetWidth();
    fHeight = pCarton->GetHeight();
}

int CGLCommSPPartSource::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    if (m_pLink == nullptr)
    {
        if (!HasPendingCartons())
        {
            ShowControlTargets(0);
            return 0;
        }
        ShowControlTargets(1);
    }
    else
    {
        m_pLink->Poll(GetCartonQueue());
        if (!HasPendingCartons())
            return 1;
    }
    bool bTaken = false;
    const int nResult = OfferFirstCarton(&bTaken);
    if (!bTaken)
        return nResult;
    // The device hears that its case has left (once per size record) before the carton is
    // entered in the model.
    if (m_pLink != nullptr)
        m_pLink->Acknowledge(0);
    ReleaseFirstCarton();
    if (!HasPendingCartons())
    {
        if (m_pLink != nullptr)
            m_pLink->Acknowledge(1);
        NotifyConnectedInTracks(this);
    }
    return 1;
}

void CGLCommSPPartSource::Serialize(CArchive& ar)
{
    CGLSpecialPartSource::Serialize(ar);
    // The stored version is not looked at: every version holds these fields.
    ar.SerializeVersion(COMM_VERSION, CArchive::EVERY_VERSION, "CGLCommSPPartSource");
    if (ar.IsStoring())
    {
        ar << static_cast<std::int32_t>(m_bLinkOff) << static_cast<std::int32_t>(m_nPortIndex);
        ar << m_fMaxLength << m_fMinLength << m_fMaxWidth << m_fMinWidth << m_fMaxHeight
           << m_fMinHeight;
        return;
    }
    std::int32_t nOff = 0, nPort = 0;
    ar >> nOff >> nPort;
    ar >> m_fMaxLength >> m_fMinLength >> m_fMaxWidth >> m_fMinWidth >> m_fMaxHeight >>
        m_fMinHeight;
    m_bLinkOff = nOff; // kept as stored: only 1 switches the link off
    m_nPortIndex = nPort;
    m_nCommVersion = COMM_VERSION;
    UpdateSerialLink();
}
