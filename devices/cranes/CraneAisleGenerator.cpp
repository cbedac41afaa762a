// The crane-aisle generator and its command (33860): a row of cranes with their stations and one
// closed conveyor loop per in/out level.
#include "devices/cranes/CraneAisleGenerator.h"

#include "control/GLIOSection2.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLDecisionPointConveyer.h"
#include "devices/conveyors/GLMergeConveyer.h"
#include "devices/conveyors/GLTurnConveyer.h"
#include "devices/cranes/GLCrane.h"
#include "document/QoremuDoc.h"
#include "document/SelectionCommands.h"
#include "elements/FlowLinks.h"
#include "elements/SharedFunctions.h"

#include "platform/Safeguards.h"

namespace
{
enum : unsigned
{
    ID_CREATE_CRANE_AISLE = 33860,
};

// Fixed layout values, single precision as the loops are laid out in.
constexpr float kJunctionX = 1.3f;    // X offset of a crane's junctions from the crane
constexpr float kJunctionY = 0.8f;    // Y offset of the junctions from the crane
// Twice kJunctionX, because the junctions lie 1.3 to either side of the crane; the two values must
// change together.
constexpr float kJunctionSpan = 2.6f; // from the output junction to the input junction
constexpr float kPitchAllowance = 0.1f;
constexpr float kTurnFactor = 1.5f; // the factor of the width in the turn offsets
constexpr float kShortestPiece = 0.001f;
} // namespace

// Builds the whole aisle inside the constructor. A non-zero m_nTurn selects the forward direction,
// in which loads travel in the order the pieces are built.
CCraneAisleGenerator::CCraneAisleGenerator(float x, float /*fHeight*/, float y, CQoremuDoc& doc,
                                           const SCraneAisleParameters& values)
    : m_Doc(doc), m_Values(values), m_bForward(values.m_nTurn != 0), m_fX0(x), m_fY0(y),
      m_fW(static_cast<float>(values.m_dIOWidth))
{
    // Every list is indexed by a count: sized to it first, so no count reads past a list.
    m_Values.FitLists();
    // BuildLoops takes the first crane and the first level without asking, and
    // GetReturnPieceLength divides by the branch count, so a count below 1 builds nothing at all.
    if (m_Values.m_nCraneNum < 1 || m_Values.m_nIOSectionNum < 1 || m_Values.m_nBranchNum < 1)
        return;
    m_fHeight = static_cast<float>(m_Values.m_Heights[0]);
    m_fAllowance = 1.5f;
    m_bLastCrane = 0;
    BuildLoops();
}

// Expects a piece whose position, rotation and lengths are set. It gives the piece the common
// width and the height of the level being built, then enters it in the document; callers link it
// only afterwards.
void CCraneAisleGenerator::Finish(CGLElement* p)
{
    // A turn's leg setters leave its run at the class default: its loads would be handed on
    // before the end of the second leg, often before the corner.
    if (auto* pTurn = dynamic_cast<CGLTurnConveyer*>(p))
        pTurn->SetLength(pTurn->GetStartLength() + pTurn->GetEndLength());
    p->SetDocument(&m_Doc);
    p->SetWidth(m_fW);
    p->SetHeight(m_fHeight);
    p->InitializeDeviceLink();
    m_Doc.AddNewElement(p);
    // The piece's own set-up once it is in the model, as for a piece placed by a click: a
    // decision point's pusher timers, without which a pusher never lets its load go.
    std::vector<std::string> created;
    p->GetCreatedNames(created);
}

// pA is the piece built first. In the backward direction the loads run against the building order,
// so the same call makes pB feed pA. Station links bypass this method, because a station's
// direction does not depend on that of the loop.
void CCraneAisleGenerator::Link(CGLElement* pA, CGLElement* pB)
{
    if (m_bForward)
        ConnectElementsSimple(pA, pB, 0, 0);
    else
        ConnectElementsSimple(pB, pA, 0, 0);
}

// The gap from an input junction's far edge to the next crane's output junction: pitch plus crane
// space, less 2.6 and one width. With pitch 6.2, width 1 and space 0.5 it is (3.1 - 1.3 - 0.5) * 2
// + 0.5 = 3.1. It needs m_fPitch, which BuildLoops sets from the first crane.
float CCraneAisleGenerator::GetConnectorLength() const
{
    return (m_fPitch / 2 - kJunctionX - m_fW / 2) * 2 + static_cast<float>(m_Values.m_dCraneSpace);
}

// Spreads the length of the crane row evenly over the merges and decision points of the return
// line, so both lines end flush. Each crane takes 2.6 plus one width. Three cranes with connectors
// of 3.1, width 1 and two branches give (3.1 * 2 + 3.6 * 3) / 4 = 17 / 4 = 4.25.
float CCraneAisleGenerator::GetReturnPieceLength() const
{
    const int nCranes = m_Values.m_nCraneNum;
    return (GetConnectorLength() * static_cast<float>(nCranes - 1) +
            (kJunctionSpan - m_fW + 2 * m_fW) * static_cast<float>(nCranes)) /
           static_cast<float>(2 * m_Values.m_nBranchNum);
}

// Builds each level in one round: the junctions along the crane row, the far turn, the return line
// and the near turn, then the link that closes the loop. pEnd carries the last piece so that the
// next one can be linked to it.
void CCraneAisleGenerator::BuildLoops()
{
    const int nCranes = m_Values.m_nCraneNum;
    m_Cranes.assign(static_cast<std::size_t>(nCranes), nullptr);
    for (int g = 0; g < m_Values.m_nIOSectionNum; ++g)
    {
        m_fHeight = static_cast<float>(m_Values.m_Heights[static_cast<std::size_t>(g)]);
        m_bLastCrane = nCranes == 1 ? 1 : 0;
        // Each level closes onto its own first piece, never onto one of the level before.
        m_pLineStart = nullptr;
        float x = m_fX0;
        if (g == 0)
        {
            m_Cranes[0] = CreateCrane(m_fX0, m_fY0);
            // The pitch rests on the width of the crane as CreateCrane leaves it. It is three
            // crane widths plus 0.2: a width of 2 gives 2 * 2.1 + 2 = 6.2. The crane space is
            // added to it between neighbours.
            const float fCraneWidth = m_Cranes[0]->GetWidth();
            m_fPitch = 2 * (fCraneWidth + kPitchAllowance) + fCraneWidth;
        }
        CGLElement* pEnd = AddOutputJunction(m_Cranes[0], nullptr);
        pEnd = AddInputJunction(m_Cranes[0], pEnd);
        for (int k = 1; k < nCranes; ++k)
        {
            if (k == nCranes - 1)
                m_bLastCrane = 1;
            // The cranes are made once, on the first level; later levels give them new stations.
            x = x + static_cast<float>(m_Values.m_dCraneSpace) + m_fPitch;
            if (g == 0)
                m_Cranes[static_cast<std::size_t>(k)] = CreateCrane(x, m_fY0);
            pEnd = AddOutputJunction(m_Cranes[static_cast<std::size_t>(k)], pEnd);
            pEnd = AddInputJunction(m_Cranes[static_cast<std::size_t>(k)], pEnd);
        }
        // The innermost call runs first. Null passes through all three, so a row whose last
        // junction yielded nothing gets no turns and no return line, and its loop stays open.
        CGLElement* pTurn = AddNearTurn(AddReturnLine(AddFarTurn(pEnd)));
        if (pTurn != nullptr && m_pLineStart != nullptr)
            Link(pTurn, m_pLineStart);
        m_LineStarts.push_back(m_pLineStart);
    }
}

CGLElement* CCraneAisleGenerator::CreateCrane(float x, float y)
{
    std::string strName;
    const int nId = m_Doc.NewElementName("CRANE_", strName);
    auto* pCrane = new CGLCrane;
    pCrane->SetDocument(&m_Doc);
    pCrane->m_nId = nId;
    pCrane->SetPositionXY(x, y);
    pCrane->Rename(strName, 0);
    pCrane->SetCraneNo(m_Values.m_CraneNo[m_nNextCrane]);
    pCrane->SetFirstBank(m_Values.m_BankStart[m_nNextCrane]);
    ++m_nNextCrane;
    pCrane->SetBayCount(m_Values.m_nBayCount);
    pCrane->SetLevelCount(m_Values.m_nLevelCount);
    pCrane->RebuildForAisle();
    m_Doc.AddNewElement(pCrane);
    return pCrane;
}

// A station of the crane (output or input), offered to the crane; null when the crane takes no
// more (it is then not in the model).
CGLElement* CCraneAisleGenerator::MakeStation(CGLElement* pElement, int bOutput, bool bByClassName)
{
    auto* pCrane = dynamic_cast<CGLCrane*>(pElement);
    if (pCrane == nullptr)
        return nullptr;
    std::string strName;
    const int nId = m_Doc.NewElementName(bOutput ? "OUTPUT_" : "INPUT_", strName);
    CGLIOSection2* pStation = nullptr;
    if (bByClassName)
        pStation = dynamic_cast<CGLIOSection2*>(CreateElementByClassName(
            RUNTIME_CLASS(CGLIOSection2), 0.0f, 0.0f, 0.0f, strName, nId, &m_Doc));
    else
    {
        pStation = new CGLIOSection2;
        pStation->SetDocument(&m_Doc);
        pStation->m_nId = nId;
        pStation->Rename(strName, 0);
    }
    if (pStation == nullptr)
        return nullptr;
    pStation->SetMode(bOutput);
    pStation->m_bPlacedDevice = 0;
    pStation->SetPosition(0.0f, 0.0f, 0.0f);
    pStation->SetWidth(m_fW);
    pStation->SetHeight(m_fHeight);
    // A crane holds at most 256 stations: past that it refuses, and the junction yields nothing.
    if (!pCrane->CanAddIOSection() || pCrane->AttachIOSection(pStation) == 0)
    {
        // AddNewElement has not run for this station yet, so it is still this method's to free.
        delete pStation;
        return nullptr;
    }
    pStation->InitializeDeviceLink();
    m_Doc.AddNewElement(pStation);
    return pStation;
}

// Puts an output station on the crane, a merge beside it and a straight piece towards the input
// junction, and returns the last of them for the caller to continue from. Without a predecessor
// the merge becomes the start of the level's line.
CGLElement* CCraneAisleGenerator::AddOutputJunction(CGLElement* pCrane, CGLElement* pPrev)
{
    CGLElement* pStation = MakeStation(pCrane, 1, false);
    if (pStation == nullptr)
        return nullptr;
    const float cx = pCrane->GetPositionX(), cz = pCrane->GetPositionZ(),
                cy = pCrane->GetPositionY();
    const float fStationLength = pStation->GetLength();
    const float w = m_fW;

    std::string strName;
    const int nId = m_Doc.NewElementName(
        m_bForward ? "LEFT_MERGE_CONVEYER_" : "RIGHT_MERGE_CONVEYER_", strName);
    auto* pMerge = new CGLMergeConveyer(cx - kJunctionX, cz, cy + kJunctionY + fStationLength / 2,
                                        strName, nId, m_bForward ? 2 : 1, &m_Doc);
    if (!m_bForward)
        pMerge->SetRotationZ(180.0f);
    pMerge->SetBranchLength(w / 2 + static_cast<float>(m_Values.m_dIOLength));
    // The merge lies a full branch length beyond the station: for a station 1 long, width 1 and
    // m_dIOLength 0.6 the branch is 1.1 and the line runs at 0.8 + 0.5 + 1.1 = 2.4 from the crane.
    // The y given to the constructor lacked the branch, hence the second positioning.
    const float yL = cy + kJunctionY + fStationLength / 2 + pMerge->GetBranchLength();
    pMerge->SetPositionXY(cx - kJunctionX, yL);
    pMerge->SetLength(w);
    Finish(pMerge);

    // The station stands beside the merge on its branch side: its loads join the line through
    // the branch inlet and the merge's waiting queue, not at the input end of the main inlet.
    ConnectElementsSimple(pStation, pMerge, 0, CGLMergeConveyer::INLET_BRANCH);
    if (pPrev != nullptr)
        Link(pPrev, pMerge);
    else
        m_pLineStart = pMerge;

    // The junction centres are 2.6 apart and each junction piece takes half a width of that. At
    // width 1 the straight piece is 1.6 long and reaches from -0.8 to 0.8 about the crane; at a
    // width of 2.6 it vanishes and the merge itself is the end to continue from.
    const float fStraight = kJunctionSpan - w;
    if (!(fStraight > kShortestPiece))
        return pMerge;
    const int nStraightId = m_Doc.NewElementName("STRAIGHT_CONVEYER_", strName);
    auto* pStraight = new CGLConveyer(cx - kJunctionX, cz, yL, strName, nStraightId, &m_Doc);
    if (!m_bForward)
        pStraight->SetRotationZ(180.0f);
    pStraight->SetPositionXY(cx, yL);
    pStraight->SetLength(fStraight);
    Finish(pStraight);
    Link(pMerge, pStraight);
    return pStraight;
}

CGLElement* CCraneAisleGenerator::AddInputJunction(CGLElement* pCrane, CGLElement* pPrev)
{
    CGLElement* pStation = MakeStation(pCrane, 0, m_bForward);
    if (pStation == nullptr)
        return nullptr;
    const float cx = pCrane->GetPositionX(), cz = pCrane->GetPositionZ(),
                cy = pCrane->GetPositionY();
    const float fStationLength = pStation->GetLength();
    const float xi = cx + kJunctionX;
    const float w = m_fW;

    std::string strName;
    const int nId = m_Doc.NewElementName("DECISION_POINT_CONVEYER_", strName);
    CGLDecisionPointConveyer* pPoint = nullptr;
    if (m_bForward)
        pPoint = dynamic_cast<CGLDecisionPointConveyer*>(CreateElementByClassName(
            RUNTIME_CLASS(CGLDecisionPointConveyer), 0.0f, 0.0f, 0.0f, strName, nId, &m_Doc));
    else
    {
        pPoint = new CGLDecisionPointConveyer;
        pPoint->InitializeElement();
        pPoint->m_nId = nId;
        pPoint->Rename(strName, 0);
        pPoint->SetRotationZ(180.0f);
    }
    if (pPoint == nullptr)
        return nullptr;
    pPoint->SetBranchLength(static_cast<float>(m_Values.m_dIOLength) + w / 2);
    // The same sum as in AddOutputJunction, so with stations of equal length merge and decision
    // point share one line.
    const float yd = cy + kJunctionY + fStationLength / 2 + pPoint->GetBranchLength();
    pPoint->SetPositionXY(xi, yd);
    pPoint->SetLength(w);
    Finish(pPoint);

    // The input station takes loads off the line: it is the decision point's branch outlet (a
    // link from the station to the point would give the station nothing to receive).
    ConnectElementsSimple(pPoint, pStation, 1, 0);
    if (pPrev != nullptr)
        Link(pPrev, pPoint);

    const float fConnector = GetConnectorLength();
    if (!(fConnector > kShortestPiece) || m_bLastCrane != 0)
        return pPoint;
    const int nConnectorId = m_Doc.NewElementName("STRAIGHT_CONVEYER_", strName);
    // Centred in the gap: with point length 1 and connector 3.1 the centre is 1.3 + 2.05 = 3.35
    // from the crane, so the piece spans 1.8 to 4.9. The next crane, 6.7 further on, has its
    // merge's edge at 6.7 - 1.3 - 0.5 = 4.9.
    auto* pConnector = new CGLConveyer(xi + (pPoint->GetLength() + fConnector) / 2, cz, yd, strName,
                                       nConnectorId, &m_Doc);
    if (!m_bForward)
        pConnector->SetRotationZ(180.0f);
    pConnector->SetLength(fConnector);
    Finish(pConnector);
    Link(pPoint, pConnector);
    return pConnector;
}

// Two turns carry the loop over to the return line. Each has a leg along a line, half a width plus
// the allowance, and a cross leg of (distance + width) / 2; the two cross legs together bridge the
// distance plus one width. At width 1 and distance 2 that is 1.5 + 1.5 = 3.
CGLElement* CCraneAisleGenerator::AddFarTurn(CGLElement* pPrev)
{
    if (pPrev == nullptr)
        return nullptr;
    const float w = m_fW, a = m_fAllowance;
    const auto fDistance = static_cast<float>(m_Values.m_dConveyerDistance);
    std::string strName;
    CGLTurnConveyer* pFirst = nullptr;
    CGLTurnConveyer* pSecond = nullptr;
    if (m_bForward)
    {
        int nId = m_Doc.NewElementName("RIGHT_CONVEYER_", strName);
        pFirst = new CGLRightTurnConveyer(pPrev->GetPositionX(), 0.0f,
                                          pPrev->GetPositionY() - w / 2, strName, nId, &m_Doc);
        pFirst->SetStartLength(w / 2 + a);
        pFirst->SetEndLength((fDistance + w) / 2);
        pFirst->SetPositionXY(pPrev->GetPositionX() + pFirst->GetStartLength() + w / 2,
                              pPrev->GetPositionY() - w / 2);
        Finish(pFirst);
        Link(pPrev, pFirst);

        nId = m_Doc.NewElementName("RIGHT_CONVEYER_", strName);
        pSecond = new CGLRightTurnConveyer(pFirst->GetPositionX() + w / 2, 0.0f,
                                           pFirst->GetPositionY() + kTurnFactor * w + fDistance,
                                           strName, nId, &m_Doc);
        pSecond->SetRotationZ(-90.0f);
        pSecond->SetStartLength((fDistance + w) / 2);
        pSecond->SetEndLength(w / 2 + a);
    }
    else
    {
        int nId = m_Doc.NewElementName("LEFT_CONVEYER_", strName);
        pFirst = new CGLLeftTurnConveyer(pPrev->GetPositionX(), 0.0f, pPrev->GetPositionY(),
                                         strName, nId, &m_Doc);
        pFirst->SetRotationZ(90.0f);
        // Loads run the other way here, from the second turn through the first into the row, so
        // the end leg lies along the row and the start leg across it.
        pFirst->SetEndLength(w / 2 + a);
        pFirst->SetStartLength((w + fDistance) / 2);
        pFirst->SetPositionXY(pPrev->GetPositionX() + pFirst->GetEndLength(),
                              pPrev->GetPositionY());
        Finish(pFirst);
        Link(pPrev, pFirst);

        nId = m_Doc.NewElementName("LEFT_CONVEYER_", strName);
        pSecond = new CGLLeftTurnConveyer(pFirst->GetPositionX() + w / 2, 0.0f,
                                          pFirst->GetPositionY() + w / 2 + fDistance, strName, nId,
                                          &m_Doc);
        pSecond->SetEndLength((w + fDistance) / 2);
        pSecond->SetStartLength(w / 2 + a);
    }
    Finish(pSecond);
    Link(pFirst, pSecond);
    return pSecond;
}

// Lays the merges and then the decision points back along the row, towards smaller x. Going
// forward a load meets the merges first; backward it meets the decision points first, as Link
// reverses each pair.
CGLElement* CCraneAisleGenerator::AddReturnLine(CGLElement* pPrev)
{
    auto* pTurn = dynamic_cast<CGLTurnConveyer*>(pPrev);
    if (pTurn == nullptr)
        return nullptr;
    const float w = m_fW;
    const float d = GetReturnPieceLength();
    const float fBranch = w + static_cast<float>(m_Values.m_dBranchLength);
    float y = pTurn->GetPositionY();
    // One piece length beyond the first centre, because the loops step by d before placing. Either
    // direction starts flush with the row's end: at width 1, allowance 1.5 and d 4.25 the first
    // centre is 2.125 inside that edge.
    float x = pTurn->GetPositionX() - (pTurn->GetEndLength() + w / 2 - d / 2);
    if (!m_bForward)
    {
        // The second left turn stands half a width short of the line it serves, unlike the right
        // turn.
        y = pTurn->GetPositionY() + w / 2;
        x = pTurn->GetPositionX() - (pTurn->GetStartLength() - d / 2);
    }
    std::string strName;
    CGLElement* pLast = pPrev;
    for (int i = 0; i < m_Values.m_nBranchNum; ++i)
    {
        x = x - d;
        const int nId = m_Doc.NewElementName(
            m_bForward ? "LEFT_MERGE_CONVEYER_" : "RIGHT_MERGE_CONVEYER_", strName);
        auto* pMerge = new CGLMergeConveyer(x, 0.0f, y, strName, nId, m_bForward ? 2 : 1, &m_Doc);
        // This line runs opposite to the crane row, so here the forward direction takes the half
        // turn; in the junctions the backward one does.
        if (m_bForward)
            pMerge->SetRotationZ(180.0f);
        pMerge->SetBranchLength(fBranch);
        pMerge->SetLength(d);
        Finish(pMerge);
        Link(pLast, pMerge);
        pLast = pMerge;
    }
    for (int i = 0; i < m_Values.m_nBranchNum; ++i)
    {
        x = x - d;
        const int nId = m_Doc.NewElementName("DECISION_POINT_CONVEYER_", strName);
        CGLDecisionPointConveyer* pPoint =
            m_bForward ? new CGLLeftDecisionPointConveyer : new CGLDecisionPointConveyer;
        pPoint->InitializeElement();
        pPoint->m_nId = nId;
        pPoint->Rename(strName, 0);
        pPoint->SetDocument(&m_Doc);
        pPoint->SetPosition(x, 0.0f, y);
        if (m_bForward)
            pPoint->SetRotationZ(180.0f);
        pPoint->SetBranchLength(fBranch);
        pPoint->SetLength(d);
        Finish(pPoint);
        Link(pLast, pPoint);
        pLast = pPoint;
    }
    return pLast;
}

// The counterpart of AddFarTurn at the other end: its second turn comes back to the row's line,
// and its leg ends at the first merge's edge, where BuildLoops closes the loop.
CGLElement* CCraneAisleGenerator::AddNearTurn(CGLElement* pPrev)
{
    if (pPrev == nullptr)
        return nullptr;
    const float w = m_fW, a = m_fAllowance;
    const auto fDistance = static_cast<float>(m_Values.m_dConveyerDistance);
    const float qx = pPrev->GetPositionX(), qy = pPrev->GetPositionY();
    // Half the last piece's own length leads to the end of the line; return pieces are
    // GetReturnPieceLength long, not one width as at the far turn.
    const float fHalf = pPrev->GetLength() / 2;
    std::string strName;
    CGLTurnConveyer* pFirst = nullptr;
    CGLTurnConveyer* pSecond = nullptr;
    if (m_bForward)
    {
        int nId = m_Doc.NewElementName("RIGHT_CONVEYER_", strName);
        pFirst = new CGLRightTurnConveyer(qx - fHalf, 0.0f, qy + w / 2, strName, nId, &m_Doc);
        pFirst->SetRotationZ(180.0f);
        pFirst->SetStartLength(w / 2 + a);
        pFirst->SetEndLength((fDistance + w) / 2);
        pFirst->SetPositionXY(qx - fHalf - pFirst->GetStartLength(), qy + w / 2);
        Finish(pFirst);
        Link(pPrev, pFirst);

        nId = m_Doc.NewElementName("RIGHT_CONVEYER_", strName);
        pSecond = new CGLRightTurnConveyer(pFirst->GetPositionX() - w / 2, 0.0f,
                                           pFirst->GetPositionY() - (kTurnFactor * w + fDistance),
                                           strName, nId, &m_Doc);
        pSecond->SetRotationZ(90.0f);
        pSecond->SetStartLength((fDistance + w) / 2);
        pSecond->SetEndLength(w / 2 + a);
    }
    else
    {
        int nId = m_Doc.NewElementName("LEFT_CONVEYER_", strName);
        const float fx = qx - (fHalf - w / 2);
        pFirst = new CGLLeftTurnConveyer(fx, 0.0f, qy, strName, nId, &m_Doc);
        pFirst->SetRotationZ(-90.0f);
        pFirst->SetEndLength(w / 2 + a);
        pFirst->SetStartLength((fDistance + w) / 2);
        pFirst->SetPositionXY(fx - pFirst->GetEndLength(), qy);
        Finish(pFirst);
        Link(pPrev, pFirst);

        nId = m_Doc.NewElementName("LEFT_CONVEYER_", strName);
        pSecond = new CGLLeftTurnConveyer(pFirst->GetPositionX() - w / 2, 0.0f,
                                          pFirst->GetPositionY() - (w / 2 + fDistance), strName,
                                          nId, &m_Doc);
        pSecond->SetRotationZ(180.0f);
        pSecond->SetEndLength((fDistance + w) / 2);
        pSecond->SetStartLength(w / 2 + a);
    }
    Finish(pSecond);
    Link(pFirst, pSecond);
    return pSecond;
}

// ---- Command 33860 ----

namespace
{
void PlaceCraneAisle(CQoremuDoc& doc)
{
    float x = 0.0f, h = 0.0f, y = 0.0f;
    doc.GetPlacementPoint(x, h, y);
    SCraneAisleParameters& values = doc.GetCraneAisleParameters();
    {
        const CCraneAisleGenerator generator(x, h, y, doc, values);
    }
    // The lists served this aisle; the dialog makes new ones for the next.
    values.m_Heights.clear();
    values.m_CraneNo.clear();
    values.m_BankStart.clear();
    doc.SetModifiedFlag(true);
}

// Only asks for the values and arms the placement; no piece is made until the callback runs. The
// callback holds the document by reference, so the document has to outlive it.
void CreateCraneAisle(CQoremuDoc& doc)
{
    if (doc.EditCraneAisleParameters())
        doc.ArmPlacementCallback([&doc] { PlaceCraneAisle(doc); });
}
} // namespace

void RegisterCraneAisleCommand()
{
    RegisterSelectionCommand(ID_CREATE_CRANE_AISLE, &CreateCraneAisle);
}
