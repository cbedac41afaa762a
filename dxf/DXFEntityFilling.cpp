/*
 * Turns the code and value pairs of DXF entities into the records of a drawing. FillDXFEntities
 * cuts the pairs into runs, each ending after a SEQEND, and gives each run to a fresh filler;
 * ParseDXFEntities does the same for one run, with or without a block. A pair of code 0 files the
 * entity before it and starts the next; the other pairs fill the record in hand. Geometry goes
 * into the group the run makes, dimensions and leaders into the drawing, and texts and block
 * references into the block when there is one. Layers, line types, styles and blocks are looked up
 * as their names are read, so those tables must be filled before.
 */
#include "dxf/DXFEntityFilling.h"

#include "dxf/DXFAnnotationRecords.h"
#include "dxf/DXFEntityRecords.h"
#include "dxf/DXFTableRecords.h"
#include "platform/Text.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>

#include "platform/Safeguards.h"

namespace
{
// Which class the record in hand has. The casts of m_pFilling rely on it, so the kind and the
// record must change together. A polyline is the exception: its record is m_pPolyline, and
// m_pFilling is null.
enum class EKind
{
    None,
    Line,
    Arc,
    Circle,
    Ellipse,
    Trace,
    Face,
    Solid,
    Polyline,
    LWPolyline,
    Text,
    Insert,
    Attrib,
    MText,
    Dimension,
    Leader,
    Spline,
    MLine,
};

// A CIRCLE is drawn as an arc just short of a full turn.
constexpr float CIRCLE_END_ANGLE = 359.99899f;

float ToFloat(const std::string& str)
{
    return static_cast<float>(qtext::Atof(str));
}

// A number cut to an integer; 0 for one that no integer holds.
std::int32_t CutToInt(double d)
{
    // The range is tested before the cast, because casting a double that the integer cannot hold
    // is undefined. A value of -1.9 gives -1; 3e9 and NaN give 0.
    return std::isfinite(d) && std::fabs(d) < 2147483647.0 ? static_cast<std::int32_t>(d) : 0;
}

// The record of a map under a name when it is of the expected class; none when the map is
// missing, lacks the name or holds something else there.
template <class T> T* FindRecord(const CMapStringToOb* pMap, const std::string& strName)
{
    // Find answers the place of the entry, so both that place and the object in it are tested
    // before the object is asked for its class.
    CObject* const* pp = pMap != nullptr ? pMap->Find(strName) : nullptr;
    return pp != nullptr && *pp != nullptr && (*pp)->IsKindOf(RUNTIME_CLASS(T))
               ? static_cast<T*>(*pp)
               : nullptr;
}

// Into 0 to 360 by whole turns, as adding 360 below 0 and taking 360 above 360 bring it: a
// whole number of turns above 0 stays 360, so an arc ending at 360 or 720 closes its circle.
float NormalizeAngle(float fDegrees)
{
    // Without this a NaN would pass every comparison below and be stored, and an infinity would
    // become NaN in fmod.
    if (!std::isfinite(fDegrees))
        return 0.0f;
    if (fDegrees < 0.0f)
    {
        // fmod keeps the sign: -450 gives -90 and then 270. -720 gives a zero, which is not below
        // 0, so the result is 0 and not 360.
        fDegrees = std::fmod(fDegrees, 360.0f);
        return fDegrees < 0.0f ? fDegrees + 360.0f : 0.0f;
    }
    if (fDegrees > 360.0f)
    {
        // 725 gives 5, while 720 leaves 0 and is answered as 360.
        fDegrees = std::fmod(fDegrees, 360.0f);
        return fDegrees == 0.0f ? 360.0f : fDegrees;
    }
    return fDegrees;
}

// Sets coordinate nAxis (0 x, 1 y, 2 z) of a vertex.
void SetAxis(CVertex& vertex, int nAxis, float f)
{
    (nAxis == 0 ? vertex.m_fX : nAxis == 1 ? vertex.m_fY : vertex.m_fZ) = f;
}

// Reads one run of pairs: Begin for each code 0, Group for each other pair, then End once and
// TakeGroup last. A new record belongs to m_pCurrent until it is filed into a list. m_pFilling
// only points at it and may go on doing so after the filing, which lets later groups reach a
// record that is already in its list.
class CEntityFiller
{
public:
    CEntityFiller(CDXFDataEntry& entry, bool bFlat, CBlockEntry* pBlock)
        : m_Entry(entry), m_bFlat(bFlat), m_pBlock(pBlock)
    {
    }

    void Begin(const std::string& strName);
    void Group(const CDXFGroupPair& pair);
    void End()
    {
        // An attribute the pairs end on, its SEQEND missing, stays with its reference: it was
        // read whole and would be lost otherwise.
        FileCurrent();
        delete m_pPolyline; // one whose SEQEND never came
        m_pPolyline = nullptr;
    }

    // The caller owns the group from here on. Call it after End and only once: the filler has no
    // group to file into afterwards.
    CPolygonListEntry* TakeGroup() { return m_pGroup.release(); }

private:
    int CompleteCount() const;
    bool SetCoordinate(std::uint16_t nCode, float f);
    void FileCurrent();
    void FileText(CTextEntry& text);
    void FileMText(CMTextEntry& text);
    const CStyleEntry* FilingStyle(std::int32_t& nStyleIndex) const;
    void FillMText(CMTextEntry& text, const CDXFGroupPair& pair, float f);
    void FillDimension(CDimensionEntry& dimension, const CDXFGroupPair& pair, float f);
    void FillLeader(CLeaderEntry& leader, const CDXFGroupPair& pair, float f);
    void FillSpline(CSplineEntry& spline, const CDXFGroupPair& pair, float f);
    void FillMLine(CMLineEntry& mline, const CDXFGroupPair& pair, float f);
    void SetStyleGroups(CDXFLineStyle& style, const CDXFGroupPair& pair);
    // The list a reference, text or multi-line text goes into: the block's own (made on first
    // use) inside a block, else the drawing's.
    CObList& ContextList(CObList* CBlockEntry::*pBlockList, CObList& entryList)
    {
        if (m_pBlock == nullptr)
            return entryList;
        // Bound by reference, so that a list made here is stored in the block itself and found
        // again by the next entity of that kind.
        CObList*& pList = m_pBlock->*pBlockList;
        if (pList == nullptr)
            pList = new CObList;
        return *pList;
    }
    // Begins a record and forgets all that was noted about the entity before. FileCurrent must
    // have run first, since resetting m_pCurrent deletes a record that is still waiting to be
    // filed.
    template <class T> T* Start(EKind kind)
    {
        auto* p = new T;
        m_pCurrent.reset(p);
        m_pFilling = p;
        m_Kind = kind;
        m_nCount = 0;
        m_bComplete = false;
        m_bGroupTaken = false;
        m_pFileOnFirstGroup = nullptr;
        return p;
    }
    // A record that goes into its list with its first group; later groups still fill it.
    template <class T> T* StartFiled(EKind kind, CObList& list)
    {
        T* p = Start<T>(kind);
        // Set after Start, which clears it.
        m_pFileOnFirstGroup = &list;
        return p;
    }
    // An entity becomes a record with its first group: one that gives none is not kept.
    void TakeFirstGroup()
    {
        if (m_bGroupTaken)
            return;
        m_bGroupTaken = true;
        // Once released, the record belongs to the list. m_pFilling still points at it for the
        // later groups, and FileCurrent then finds nothing left to file.
        if (m_pFileOnFirstGroup != nullptr && m_pCurrent != nullptr)
            m_pFileOnFirstGroup->AddTail(m_pCurrent.release());
        m_pFileOnFirstGroup = nullptr;
    }

    CDXFDataEntry& m_Entry;
    // Without z an entity is complete with fewer groups; see CompleteCount.
    bool m_bFlat;
    CBlockEntry* m_pBlock; // the block whose entities these are; none in ENTITIES
    std::unique_ptr<CPolygonListEntry> m_pGroup = std::make_unique<CPolygonListEntry>();
    std::unique_ptr<CObject> m_pCurrent; // the record being filled, until it is filed
    CObject* m_pFilling = nullptr; // the record being filled (a block reference is filed early)
    EKind m_Kind = EKind::None;
    int m_nCount = 0;                           // coordinate groups taken
    bool m_bComplete = false;                   // filed already: the rest of the entity is ignored
    bool m_bGroupTaken = false;                 // the entity being filled has given a group
    CObList* m_pFileOnFirstGroup = nullptr;     // where its first group files it
    CInsertEntry* m_pAttributeHolder = nullptr; // the reference whose attributes follow
    CPolylineListEntry* m_pPolyline = nullptr;  // the polyline whose vertices follow
    // The vertex being filled, held by the list of m_pPolyline. While it is null the groups
    // describe the polyline itself, and that is how Group tells the two apart.
    CVertex* m_pVertex = nullptr;
};

// How many counted groups complete an entity, the lower number being the one without z. A line
// takes x and y of two points, 4, or 6 with z. An arc takes a centre, a radius and two angles: 5
// or 6. An ellipse takes two points, a ratio and two parameters: 7 or 9. The answer 0 means the
// kind is not counted and its groups go to the second switch in Group.
int CEntityFiller::CompleteCount() const
{
    switch (m_Kind)
    {
    case EKind::Line:
        return m_bFlat ? 4 : 6;
    case EKind::Arc:
        return m_bFlat ? 5 : 6;
    case EKind::Circle:
        return m_bFlat ? 3 : 4;
    case EKind::Ellipse:
        return m_bFlat ? 7 : 9;
    case EKind::Trace:
    case EKind::Face:
        return m_bFlat ? 8 : 12;
    default:
        return 0;
    }
}

// Closes the entity before and opens the one named. VERTEX, SEQEND and ATTRIB are tested first
// because they continue something already open; any other name ends the attributes of a reference.
// A name that is not known sets the kind None, and its groups are passed over.
void CEntityFiller::Begin(const std::string& strName)
{
    // A VERTEX with no polyline open matches nothing further down either, so its groups are
    // ignored.
    if (strName == "VERTEX" && m_pPolyline != nullptr)
    {
        // An entity of another kind between the vertices ends there; the polyline goes on.
        if (m_Kind != EKind::Polyline)
        {
            // FileCurrent comes before the holder is cleared: a pending attribute is put into the
            // list of that holder.
            FileCurrent();
            m_pAttributeHolder = nullptr;
            m_Kind = EKind::Polyline;
        }
        m_pVertex = new CVertex;
        m_pPolyline->m_Vertices.AddTail(m_pVertex);
        return;
    }
    if (strName == "SEQEND")
    {
        FileCurrent(); // the pending attribute, or whatever entity came before
        if (m_pPolyline != nullptr)
        {
            // Done only now, when every vertex of the polyline has been read.
            FillPolyfaceVertexArray(*m_pPolyline);
            m_pGroup->m_Polylines.AddTail(m_pPolyline);
            m_pPolyline = nullptr;
            m_pVertex = nullptr;
        }
        m_pAttributeHolder = nullptr;
        // The kind must leave Polyline together with the record: a group that follows the SEQEND,
        // such as its layer, would otherwise be written through the null m_pPolyline.
        m_Kind = EKind::None;
        return;
    }
    // An open polyline is not touched by this. It was never in m_pCurrent, so it waits for its
    // next VERTEX or its SEQEND while other entities are read.
    FileCurrent();
    // The reference must have named its block, which sets the holder, and have given a group 66
    // other than 0. Returning before the holder is cleared lets several attributes follow one
    // reference.
    if (strName == "ATTRIB" && m_pAttributeHolder != nullptr &&
        m_pAttributeHolder->m_bAttributesFollow != 0)
    {
        Start<CAttribEntry>(EKind::Attrib);
        return;
    }
    m_pAttributeHolder = nullptr;
    // The drawing's line-type scale is only the starting value; a group 48 of the entity replaces
    // it. The same holds for the other kinds that are given it below.
    if (strName == "LINE")
        Start<CLineListEntry>(EKind::Line)->m_Style.m_fLTScale = m_Entry.m_fLTScale;
    else if (strName == "ARC")
        Start<CArcListEntry>(EKind::Arc)->m_Style.m_fLTScale = m_Entry.m_fLTScale;
    else if (strName == "CIRCLE")
    {
        // A circle shares the arc's record. Group takes the angles 50 and 51 for an arc only, so
        // the end angle set here stays.
        auto* pArc = Start<CArcListEntry>(EKind::Circle);
        pArc->m_Style.m_fLTScale = m_Entry.m_fLTScale;
        pArc->m_fEndAngle = CIRCLE_END_ANGLE;
    }
    else if (strName == "ELLIPSE")
        Start<CEllipseListEntry>(EKind::Ellipse)->m_Style.m_fLTScale = m_Entry.m_fLTScale;
    else if (strName == "TRACE")
        Start<CTraceListEntry>(EKind::Trace);
    else if (strName == "3DFACE")
        Start<C3DFaceListEntry>(EKind::Face);
    else if (strName == "SOLID")
        Start<CSolidEntry>(EKind::Solid);
    else if (strName == "POLYLINE")
    {
        delete m_pPolyline; // one whose SEQEND never came
        // Kept apart from m_pCurrent, because another entity may come between the vertices and
        // needs m_pCurrent for itself.
        m_pPolyline = new CPolylineListEntry;
        m_pPolyline->m_Style.m_fLTScale = m_Entry.m_fLTScale;
        m_pVertex = nullptr;
        m_Kind = EKind::Polyline;
    }
    else if (strName == "LWPOLYLINE")
        Start<CLWPolylineListEntry>(EKind::LWPolyline)->m_Style.m_fLTScale = m_Entry.m_fLTScale;
    else if (strName == "TEXT")
        Start<CTextEntry>(EKind::Text);
    else if (strName == "INSERT")
        Start<CInsertEntry>(EKind::Insert);
    else if (strName == "MTEXT")
        Start<CMTextEntry>(EKind::MText);
    else if (strName == "DIMENSION")
        StartFiled<CDimensionEntry>(EKind::Dimension, m_Entry.m_listDimensions);
    else if (strName == "LEADER")
        StartFiled<CLeaderEntry>(EKind::Leader, m_Entry.m_listLeaders);
    else if (strName == "SPLINE")
        StartFiled<CSplineEntry>(EKind::Spline, m_pGroup->m_Splines)->m_fLTScale =
            m_Entry.m_fLTScale;
    else if (strName == "MLINE")
        StartFiled<CMLineEntry>(EKind::MLine, m_pGroup->m_MLines)->m_fLTScale = m_Entry.m_fLTScale;
    else
        m_Kind = EKind::None;
}

// Stores a coordinate group in the point it belongs to and answers whether the code was one for
// this kind; only then does the group count towards completion. The tens digit gives the axis and
// the last digit the point: 21 is axis 1 (y) of point 1, the end of a line. Code 8 gives axis -1
// and code 40 axis 3, and both are refused.
bool CEntityFiller::SetCoordinate(std::uint16_t nCode, float f)
{
    const int nAxis = nCode / 10 - 1; // 10.. x, 20.. y, 30.. z
    const int nPoint = nCode % 10;
    if (nAxis < 0 || nAxis > 2)
        return false;
    switch (m_Kind)
    {
    case EKind::Line:
        if (nPoint > 1)
            return false;
        SetAxis(nPoint == 0 ? static_cast<CLineListEntry*>(m_pFilling)->m_Start
                            : static_cast<CLineListEntry*>(m_pFilling)->m_End,
                nAxis, f);
        return true;
    case EKind::Arc:
    case EKind::Circle:
        if (nPoint != 0)
            return false;
        SetAxis(static_cast<CArcListEntry*>(m_pFilling)->m_Centre, nAxis, f);
        return true;
    case EKind::Ellipse:
        if (nPoint > 1)
            return false;
        SetAxis(nPoint == 0 ? static_cast<CEllipseListEntry*>(m_pFilling)->m_Centre
                            : static_cast<CEllipseListEntry*>(m_pFilling)->m_Axis,
                nAxis, f);
        return true;
    case EKind::Trace:
    case EKind::Face:
    {
        if (nPoint > 3)
            return false;
        CObList& corners = m_Kind == EKind::Trace
                               ? static_cast<CTraceListEntry*>(m_pFilling)->m_Corners
                               : static_cast<C3DFaceListEntry*>(m_pFilling)->m_Corners;
        // The corners are written in place. Nothing here adds them, so the record must come with
        // its four vertices already in the list.
        SetAxis(*static_cast<CVertex*>(corners.GetAt(static_cast<std::size_t>(nPoint))), nAxis, f);
        return true;
    }
    default:
        return false;
    }
}

// The groups shared by the records that have a CDXFLineStyle. Other codes are ignored, so callers
// may pass on whatever they did not use themselves.
void CEntityFiller::SetStyleGroups(CDXFLineStyle& style, const CDXFGroupPair& pair)
{
    switch (pair.m_nCode)
    {
    case 6:
        style.m_strLTypeName = pair.m_strValue;
        // The index is resolved at once and the name is kept beside it.
        style.m_nLTypeIndex = FindDXFLineTypeIndex(pair.m_strValue, &m_Entry);
        break;
    case 8:
        style.m_nLayerIndex = FindDXFLayerIndex(&m_Entry, pair.m_strValue);
        break;
    case 48:
        style.m_fLTScale = ToFloat(pair.m_strValue);
        break;
    case 62:
        style.m_nColour = static_cast<std::int16_t>(qtext::Atoi(pair.m_strValue));
        break;
    default:
        break;
    }
}

// Gives one pair to the entity in hand. Polylines come first, as their record is not in
// m_pFilling; then the kinds filed as soon as enough groups are counted; then those that take
// groups until the next entity begins.
void CEntityFiller::Group(const CDXFGroupPair& pair)
{
    const std::uint16_t nCode = pair.m_nCode;
    // Converted for every pair, names and texts too; only the cases of numeric codes use it.
    const float f = ToFloat(pair.m_strValue);
    if (m_Kind == EKind::Polyline)
    {
        // From the first VERTEX on every group belongs to a vertex, so the polyline's own widths,
        // flags and style must come before it. Codes 40, 41 and 70 mean one thing for the polyline
        // and another for its vertex.
        if (m_pVertex != nullptr)
        {
            switch (nCode)
            {
            case 10:
                m_pVertex->m_fX = f;
                break;
            case 20:
                m_pVertex->m_fY = f;
                break;
            case 30:
                m_pVertex->m_fZ = f;
                break;
            case 40:
                m_pVertex->m_fStartWidth = f;
                break;
            case 41:
                m_pVertex->m_fEndWidth = f;
                break;
            case 42:
                m_pVertex->m_fBulge = f;
                break;
            case 70:
                m_pVertex->m_nFlags = qtext::Atoi(pair.m_strValue);
                break;
            case 71:
            case 72:
            case 73:
            case 74:
                // Codes 71 to 74 fill the places 0 to 3.
                m_pVertex->m_nFaceIndex[nCode - 71] = qtext::Atoi(pair.m_strValue);
                break;
            default:
                break;
            }
            return;
        }
        if (nCode == 40)
            m_pPolyline->m_fStartWidth = f;
        else if (nCode == 41)
            m_pPolyline->m_fEndWidth = f;
        else if (nCode == 70)
            m_pPolyline->m_nFlags = qtext::Atoi(pair.m_strValue);
        else
            SetStyleGroups(m_pPolyline->m_Style, pair);
        return;
    }
    // Nothing takes the group: the entity has no known kind, or it was filed when its count was
    // reached. A layer or colour that follows the last coordinate of a line is therefore not read.
    if (m_pFilling == nullptr || m_bComplete)
        return;
    // Has to come before any filing below, since FileCurrent drops an entity that is not marked as
    // having given a group.
    TakeFirstGroup();
    const int nComplete = CompleteCount();
    if (nComplete > 0)
    {
        bool bCounted = SetCoordinate(nCode, f);
        auto* pArc = m_Kind == EKind::Arc || m_Kind == EKind::Circle
                         ? static_cast<CArcListEntry*>(m_pFilling)
                         : nullptr;
        auto* pEllipse =
            m_Kind == EKind::Ellipse ? static_cast<CEllipseListEntry*>(m_pFilling) : nullptr;
        // Radius, angles, ratio and parameters are no coordinates to SetCoordinate, but they count
        // towards completion as well.
        if (pArc != nullptr && nCode == 40)
            pArc->m_fRadius = f, bCounted = true;
        else if (pArc != nullptr && m_Kind == EKind::Arc && (nCode == 50 || nCode == 51))
            (nCode == 50 ? pArc->m_fStartAngle : pArc->m_fEndAngle) = NormalizeAngle(f),
                                                 bCounted = true;
        else if (pEllipse != nullptr && nCode == 40)
            pEllipse->m_fRatio = f, bCounted = true;
        else if (pEllipse != nullptr && (nCode == 41 || nCode == 42))
        {
            // The parameters come in radians: half of pi gives about 90. A start of 360 is stored
            // as 0 while an end of 360 stays, so a full ellipse runs from 0 to 360 and does not
            // shrink to 0 to 0.
            const float fDegrees = NormalizeAngle(f * 180.0f / 3.14159265f);
            if (nCode == 41)
                pEllipse->m_fStart = fDegrees == 360.0f ? 0.0f : fDegrees; // below a whole turn
            else // whole turns below 0 close the ellipse as a positive whole turn does
                pEllipse->m_fEnd = fDegrees == 0.0f && f != 0.0f ? 360.0f : fDegrees;
            bCounted = true;
        }
        if (!bCounted)
        {
            // Traces and faces have no line style; they take only a colour and a layer, each into
            // a field of their own.
            CDXFLineStyle* pStyle = m_Kind == EKind::Line
                                        ? &static_cast<CLineListEntry*>(m_pFilling)->m_Style
                                    : pArc != nullptr     ? &pArc->m_Style
                                    : pEllipse != nullptr ? &pEllipse->m_Style
                                                          : nullptr;
            if (pStyle != nullptr)
                SetStyleGroups(*pStyle, pair);
            else if (m_Kind == EKind::Trace || m_Kind == EKind::Face)
            {
                auto* pTrace =
                    m_Kind == EKind::Trace ? static_cast<CTraceListEntry*>(m_pFilling) : nullptr;
                auto* pFace =
                    m_Kind == EKind::Face ? static_cast<C3DFaceListEntry*>(m_pFilling) : nullptr;
                if (nCode == 62)
                    (pTrace != nullptr ? pTrace->m_nColour : pFace->m_nColour) =
                        static_cast<std::int16_t>(qtext::Atoi(pair.m_strValue));
                else if (nCode == 8)
                    (pTrace != nullptr ? pTrace->m_nLayerIndex : pFace->m_nLayerIndex) =
                        FindDXFLayerIndex(&m_Entry, pair.m_strValue);
            }
            // Style groups do not count, so any number of them may stand before or between the
            // coordinates.
            return;
        }
        if (++m_nCount >= nComplete)
        {
            // FileCurrent compares m_nCount with the full count before it clears it, so the count
            // is raised first. m_bComplete then makes Group pass over the rest of the entity.
            FileCurrent();
            m_bComplete = true;
        }
        return;
    }
    switch (m_Kind)
    {
    case EKind::Solid:
    {
        auto& solid = *static_cast<CSolidEntry*>(m_pFilling);
        // Code 33 gives axis 2 and point 3, the z of the last corner. Solids are not counted:
        // colour and layer may also follow the corners, and a corner that is not given keeps the
        // value the record began with.
        const int nAxis = nCode / 10 - 1, nPoint = nCode % 10;
        if (nCode >= 10 && nCode <= 33 && nAxis <= 2 && nPoint <= 3)
            SetAxis(solid.m_Corners[nPoint], nAxis, f);
        else if (nCode == 62)
            solid.m_nColour = static_cast<std::int16_t>(qtext::Atoi(pair.m_strValue));
        else if (nCode == 8)
            solid.m_nLayerIndex = FindDXFLayerIndex(&m_Entry, pair.m_strValue);
        break;
    }
    case EKind::LWPolyline:
    {
        auto& polyline = *static_cast<CLWPolylineListEntry*>(m_pFilling);
        // A group 10 begins a vertex, and y, widths and bulge belong to the vertex begun last.
        // Before the first vertex those codes reach SetStyleGroups, which ignores them.
        auto* pLast = static_cast<CVertex*>(
            polyline.m_Vertices.IsEmpty() ? nullptr : polyline.m_Vertices.m_aObjects.back());
        if (nCode == 10)
        {
            auto* pVertex = new CVertex;
            pVertex->m_fX = f;
            polyline.m_Vertices.AddTail(pVertex);
        }
        else if (pLast != nullptr && (nCode == 20 || nCode == 40 || nCode == 41 || nCode == 42))
            (nCode == 20   ? pLast->m_fY
             : nCode == 40 ? pLast->m_fStartWidth
             : nCode == 41 ? pLast->m_fEndWidth
                           : pLast->m_fBulge) = f;
        else if (nCode == 43)
            polyline.m_fStartWidth = polyline.m_fEndWidth = f;
        else if (nCode == 70)
            polyline.m_nFlags = qtext::Atoi(pair.m_strValue);
        else
            SetStyleGroups(polyline.m_Style, pair);
        break;
    }
    case EKind::Text:
    case EKind::Attrib:
    {
        // Attributes are filled through the same cast, so CAttribEntry has to remain derived from
        // CTextEntry.
        auto& text = *static_cast<CTextEntry*>(m_pFilling);
        switch (nCode)
        {
        case 1:
            text.m_strText = pair.m_strValue;
            break;
        case 6:
            text.m_nLTypeIndex = FindDXFLineTypeIndex(pair.m_strValue, &m_Entry);
            break;
        case 7:
        {
            const auto* pStyle =
                FindRecord<CStyleEntry>(m_Entry.m_pStyleMap, qtext::Trimmed(pair.m_strValue));
            // A name without a style leaves -1, and FileText then falls back to the style
            // "STANDARD".
            text.m_nStyleIndex = pStyle != nullptr ? pStyle->m_nStyleIndex : -1;
            if (pStyle != nullptr && (pStyle->m_nFlags & 4) != 0)
                text.m_bVertical = 1;
            break;
        }
        case 8:
            // The layer given by an attribute is not taken over.
            if (m_Kind == EKind::Text)
                text.m_nLayerIndex = FindDXFLayerIndex(&m_Entry, pair.m_strValue);
            break;
        case 10:
            text.m_fX = f;
            break;
        case 20:
            text.m_fY = f;
            break;
        case 30:
            text.m_fZ = f;
            break;
        case 11:
            text.m_fAlignX = f;
            break;
        case 21:
            text.m_fAlignY = f;
            break;
        case 31:
            text.m_fAlignZ = f;
            break;
        case 40:
            // The bit records that the text gave its own height. FileText replaces only values
            // without their bit, as the value alone cannot tell whether it was read or is a
            // default.
            text.m_fHeight = f, text.m_nGiven |= CTextEntry::GIVEN_HEIGHT;
            break;
        case 41:
            text.m_fWidthFactor = f, text.m_nGiven |= CTextEntry::GIVEN_WIDTH_FACTOR;
            break;
        case 50:
            text.m_fRotation = f;
            break;
        case 51:
            text.m_fOblique = f, text.m_nGiven |= CTextEntry::GIVEN_OBLIQUE;
            break;
        case 62:
            text.m_nColour = static_cast<std::int16_t>(qtext::Atoi(pair.m_strValue));
            break;
        case 71:
            text.m_nGenerationFlags = qtext::Atoi(pair.m_strValue);
            text.m_nGiven |= CTextEntry::GIVEN_GENERATION;
            break;
        case 72:
            text.m_nHJustify = qtext::Atoi(pair.m_strValue);
            break;
        case 73:
            text.m_nVJustify = qtext::Atoi(pair.m_strValue);
            break;
        default:
            break;
        }
        break;
    }
    case EKind::Insert:
    {
        auto& insert = *static_cast<CInsertEntry*>(m_pFilling);
        switch (nCode)
        {
        case 2:
        {
            insert.m_strBlockName = pair.m_strValue;
            // A name that the map lacks leaves the reference without a block record, though the
            // name is kept. A second group 2 changes both but files nothing more, because
            // m_pCurrent was released at the first.
            insert.m_Block.Set(FindRecord<CBlockEntry>(m_Entry.m_pBlockMap, pair.m_strValue));
            // A reference is filed when its block is named; later groups still fill it.
            if (m_pCurrent != nullptr)
                ContextList(&CBlockEntry::m_pInserts, m_Entry.m_listInserts)
                    .AddTail(m_pCurrent.release());
            // Attributes can follow only from here on. A reference that names no block never
            // becomes a holder.
            m_pAttributeHolder = &insert;
            break;
        }
        case 6:
            insert.m_nLTypeIndex = FindDXFLineTypeIndex(pair.m_strValue, &m_Entry);
            break;
        case 8:
            insert.m_nLayerIndex = FindDXFLayerIndex(&m_Entry, pair.m_strValue);
            break;
        case 10:
            insert.m_fX = f;
            break;
        case 20:
            insert.m_fY = f;
            break;
        case 30:
            insert.m_fZ = f;
            break;
        case 41:
            insert.m_fScaleX = f;
            break;
        case 42:
            insert.m_fScaleY = f;
            break;
        case 43:
            insert.m_fScaleZ = f;
            break;
        case 44:
            insert.m_fColumnSpacing = f;
            break;
        case 45:
            insert.m_fRowSpacing = f;
            break;
        case 50:
        {
            // -90 is stored as 270, and 720 comes back as 360 and is stored as 0.
            const float fTurn = NormalizeAngle(f);
            insert.m_fRotation = fTurn == 360.0f ? 0.0f : fTurn; // below a whole turn
            break;
        }
        case 62:
            insert.m_nColour = static_cast<std::int16_t>(qtext::Atoi(pair.m_strValue));
            break;
        case 66:
            insert.m_bAttributesFollow = qtext::Atoi(pair.m_strValue) != 0 ? 1 : 0;
            break;
        case 70:
            insert.m_nColumns = qtext::Atoi(pair.m_strValue);
            break;
        case 71:
            insert.m_nRows = qtext::Atoi(pair.m_strValue);
            break;
        default:
            break;
        }
        break;
    }
    case EKind::MText:
        FillMText(*static_cast<CMTextEntry*>(m_pFilling), pair, f);
        break;
    case EKind::Dimension:
        FillDimension(*static_cast<CDimensionEntry*>(m_pFilling), pair, f);
        break;
    case EKind::Leader:
        FillLeader(*static_cast<CLeaderEntry*>(m_pFilling), pair, f);
        break;
    case EKind::Spline:
        FillSpline(*static_cast<CSplineEntry*>(m_pFilling), pair, f);
        break;
    case EKind::MLine:
        FillMLine(*static_cast<CMLineEntry*>(m_pFilling), pair, f);
        break;
    default:
        break;
    }
}

// Fills a multi-line text, which stays in m_pCurrent until the next entity begins; only then does
// FileMText complete it from its style.
void CEntityFiller::FillMText(CMTextEntry& text, const CDXFGroupPair& pair, float f)
{
    const std::uint16_t nCode = pair.m_nCode;
    // The last digit chooses the insertion point (0) or the direction (1), the tens digit the
    // axis: 21 goes to m_fDirection[1].
    if (nCode >= 10 && nCode <= 31 && nCode % 10 <= 1)
    {
        (nCode % 10 == 0 ? text.m_fPoint : text.m_fDirection)[nCode / 10 - 1] = f;
        return;
    }
    switch (nCode)
    {
    case 1:
    case 3:
        // A long text comes in pieces, those of group 3 before the last one in group 1, so each
        // piece is appended in the order read.
        text.m_strText += pair.m_strValue;
        break;
    case 7:
    {
        const auto* pStyle = FindRecord<CStyleEntry>(m_Entry.m_pStyleMap, pair.m_strValue);
        // With -1 FilingStyle looks for "STANDARD" when the text is filed.
        text.m_nStyleIndex = pStyle != nullptr ? pStyle->m_nStyleIndex : -1;
        break;
    }
    case 8:
        text.m_nLayerIndex = FindDXFLayerIndex(&m_Entry, pair.m_strValue);
        break;
    case 40:
        text.m_fHeight = f, text.m_nGiven |= CTextEntry::GIVEN_HEIGHT;
        break;
    case 41:
        text.m_fRefWidth = f;
        break;
    case 44:
        text.m_fLineSpacingFactor = f;
        break;
    case 50:
        text.m_fRotation = f;
        break;
    case 62:
        text.m_nColour = static_cast<std::int16_t>(qtext::Atoi(pair.m_strValue));
        break;
    case 71:
        text.m_nAttachment = qtext::Atoi(pair.m_strValue);
        break;
    case 72:
        text.m_nDrawingDirection = qtext::Atoi(pair.m_strValue);
        break;
    case 73:
        // Read as a number and then cut, so that a value no integer holds becomes 0.
        text.m_nLineSpacingStyle = CutToInt(qtext::Atof(pair.m_strValue));
        break;
    default:
        break;
    }
}

// Fills a dimension that is already in the drawing's list: it went there with its first group,
// also when it stands inside a block. Its group 2 names the block that holds its picture.
void CEntityFiller::FillDimension(CDimensionEntry& dimension, const CDXFGroupPair& pair, float f)
{
    const std::uint16_t nCode = pair.m_nCode;
    // Five points of three axes: 23 is the y of point 3, m_fPoints[3][1]. The test on the last
    // digit keeps codes such as 15 or 29 out of the array.
    if (nCode >= 10 && nCode <= 34 && nCode % 10 <= 4)
        dimension.m_fPoints[nCode % 10][nCode / 10 - 1] = f;
    else if (nCode == 2)
        dimension.m_Block.Set(FindRecord<CBlockEntry>(m_Entry.m_pBlockMap, pair.m_strValue));
    else if (nCode == 8)
        dimension.m_nLayerIndex = FindDXFLayerIndex(&m_Entry, pair.m_strValue);
    else if (nCode == 50)
        dimension.m_fRotation = f;
    else if (nCode == 70)
        dimension.m_nType = qtext::Atoi(pair.m_strValue);
}

// Fills a leader, which like a dimension is in the drawing's list from its first group on. A group
// 10 begins a vertex; 20 and 30 complete the last one and are ignored while there is none.
void CEntityFiller::FillLeader(CLeaderEntry& leader, const CDXFGroupPair& pair, float f)
{
    auto* pLast = static_cast<CVertex*>(
        leader.m_Vertices.IsEmpty() ? nullptr : leader.m_Vertices.m_aObjects.back());
    switch (pair.m_nCode)
    {
    case 10:
        pLast = new CVertex;
        pLast->m_fX = f;
        leader.m_Vertices.AddTail(pLast);
        break;
    case 20:
    case 30:
        if (pLast != nullptr)
            (pair.m_nCode == 20 ? pLast->m_fY : pLast->m_fZ) = f;
        break;
    case 3:
        leader.m_DimStyle.Set(FindRecord<CDimensionStyleEntry>(m_Entry.m_pDimStyleMap,
                                                               qtext::Trimmed(pair.m_strValue)));
        break;
    case 8:
        leader.m_nLayerIndex = FindDXFLayerIndex(&m_Entry, pair.m_strValue);
        break;
    case 41:
        leader.m_fTextHeight = f;
        break;
    case 71: // the arrowhead flag lands in the colour too
        leader.m_bArrowhead = qtext::Atoi(pair.m_strValue);
        leader.m_nColour = static_cast<std::int16_t>(leader.m_bArrowhead);
        break;
    case 72:
        leader.m_nPathType = qtext::Atoi(pair.m_strValue);
        break;
    case 74:
        leader.m_nHookDirection = qtext::Atoi(pair.m_strValue);
        break;
    case 75:
        leader.m_bHookLine = qtext::Atoi(pair.m_strValue);
        break;
    case 77:
        // Writes the same field as group 71, so the later of the two stands.
        leader.m_nColour = static_cast<std::int16_t>(qtext::Atoi(pair.m_strValue));
        break;
    default:
        break;
    }
}

// Fills a spline already filed in the group. Knots, weights and points are appended as they come;
// the counts the entity states are stored beside them and are not compared with what was read.
void CEntityFiller::FillSpline(CSplineEntry& spline, const CDXFGroupPair& pair, float f)
{
    const std::uint16_t nCode = pair.m_nCode;
    const int nAxis = nCode / 10 - 1, nPoint = nCode % 10;
    if (nCode >= 10 && nCode <= 33 && nPoint <= 3)
    {
        // Codes ending in 2 set the start tangent and those ending in 3 the end tangent: 32 is the
        // z of the start.
        if (nPoint >= 2)
        {
            (nPoint == 2 ? spline.m_fStartTangent : spline.m_fEndTangent)[nAxis] = f;
            return;
        }
        // 10 and 11 begin a control or fit point; 20/30 and 21/31 go to the last one.
        CObList& points = nPoint == 0 ? spline.m_ControlPoints : spline.m_FitPoints;
        if (nAxis == 0)
            points.AddTail(new CVertex);
        // A y or z before any point of its list finds the list empty and is dropped.
        if (!points.IsEmpty())
            SetAxis(*static_cast<CVertex*>(points.m_aObjects.back()), nAxis, f);
        return;
    }
    switch (nCode)
    {
    case 6:
        spline.m_nLTypeIndex = FindDXFLineTypeIndex(pair.m_strValue, &m_Entry);
        break;
    case 8:
        spline.m_nLayerIndex = FindDXFLayerIndex(&m_Entry, pair.m_strValue);
        break;
    case 40:
        // Taken from the string again and not from f, which is already rounded to float.
        spline.m_aKnots.push_back(qtext::Atof(pair.m_strValue));
        break;
    case 41:
        spline.m_aWeights.push_back(qtext::Atof(pair.m_strValue));
        break;
    case 42:
    case 44:
        spline.m_fTolerance1 = f;
        break;
    case 43:
        spline.m_fTolerance2 = f;
        break;
    case 48:
        spline.m_fLTScale = f;
        break;
    case 62:
        spline.m_nColour = static_cast<std::int16_t>(qtext::Atoi(pair.m_strValue));
        break;
    case 70:
        spline.m_nFlags = qtext::Atoi(pair.m_strValue);
        break;
    case 71:
        spline.m_nDegree = qtext::Atoi(pair.m_strValue);
        break;
    case 72:
        spline.m_nKnotCount = qtext::Atoi(pair.m_strValue);
        break;
    case 73:
        spline.m_nControlCount = qtext::Atoi(pair.m_strValue);
        break;
    case 74:
        spline.m_nFitCount = qtext::Atoi(pair.m_strValue);
        break;
    default:
        break;
    }
}

// Fills a multi-line already filed in the group. A group 11 begins a vertex, and directions,
// miters and parameters go to the last one begun; before the first they are ignored.
void CEntityFiller::FillMLine(CMLineEntry& mline, const CDXFGroupPair& pair, float f)
{
    const std::uint16_t nCode = pair.m_nCode;
    if (nCode == 11)
        mline.m_Vertices.AddTail(new CMLineVertex);
    // Fetched after the new vertex is added, so that the group 11 which began it also gives it its
    // x.
    auto* pVertex = static_cast<CMLineVertex*>(
        mline.m_Vertices.IsEmpty() ? nullptr : mline.m_Vertices.m_aObjects.back());
    const int nAxis = nCode / 10 - 1, nPoint = nCode % 10;
    // The last digit must be 1 to 3, which leaves out 10, 20 and 30; those match no case below and
    // are ignored.
    if (nCode >= 11 && nCode <= 33 && nPoint >= 1 && nPoint <= 3)
    {
        if (pVertex != nullptr)
            (nPoint == 1   ? pVertex->m_fPosition
             : nPoint == 2 ? pVertex->m_fDirection
                           : pVertex->m_fMiter)[nAxis] = f;
        return;
    }
    switch (nCode)
    {
    case 2:
        mline.m_Style.Set(FindRecord<CMLineStyleEntry>(m_Entry.m_pMLineStyleMap,
                                                       qtext::Trimmed(pair.m_strValue)));
        break;
    case 8:
        mline.m_nLayerIndex = FindDXFLayerIndex(&m_Entry, pair.m_strValue);
        break;
    case 40:
        mline.m_fScale = f;
        break;
    case 41:
        // Parameters of all elements of a vertex lie in one row; the starts stored by group 74
        // divide it.
        if (pVertex != nullptr)
            pVertex->m_aParameters.push_back(qtext::Atof(pair.m_strValue));
        break;
    case 48:
        mline.m_fLTScale = f;
        break;
    case 70:
        mline.m_nJustification = qtext::Atoi(pair.m_strValue);
        break;
    case 71:
        mline.m_nFlags = qtext::Atoi(pair.m_strValue);
        break;
    case 72:
        mline.m_nVertexCount = qtext::Atoi(pair.m_strValue);
        break;
    case 73:
        mline.m_nElementCount = qtext::Atoi(pair.m_strValue);
        break;
    case 74: // an element begins where the parameters read so far end; its own count follows
        if (pVertex != nullptr)
        {
            // m_nParametersRead adds up the counts stated by group 74, not the values pushed. From
            // a sum of 0, counts of 2 and then 3 give the starts 0 and 2 and leave the sum at 5.
            pVertex->m_aStarts.push_back(pVertex->m_nParametersRead);
            // A damaged count must not wrap the sum: it stops at the ends of the range, where
            // the elements after it start beyond every parameter read.
            const std::int64_t nEnd =
                std::int64_t{pVertex->m_nParametersRead} + qtext::Atoi(pair.m_strValue);
            // With a sum of 2 and a count of 2147483647 the 64-bit result 2147483649 is stored as
            // 2147483647.
            pVertex->m_nParametersRead =
                static_cast<std::int32_t>(std::clamp<std::int64_t>(nEnd, INT32_MIN, INT32_MAX));
            ++pVertex->m_nElements;
        }
        break;
    default:
        break;
    }
}

// The style a text takes when it is filed: the one at its index, or without an index the style
// "STANDARD", whose index it then takes. None when there is no such style.
const CStyleEntry* CEntityFiller::FilingStyle(std::int32_t& nStyleIndex) const
{
    if (nStyleIndex < 0)
    {
        // nStyleIndex refers to the text's own field, so the index found here is stored in the
        // text.
        const auto* pStyle = FindRecord<CStyleEntry>(m_Entry.m_pStyleMap, "STANDARD");
        if (pStyle != nullptr)
            nStyleIndex = pStyle->m_nStyleIndex;
        return pStyle;
    }
    // A negative index was dealt with above, so the cast keeps the value and one comparison is
    // enough.
    if (static_cast<std::size_t>(nStyleIndex) >= m_Entry.m_arrStyles.m_aObjects.size())
        return nullptr;
    const CObject* p = m_Entry.m_arrStyles.m_aObjects[static_cast<std::size_t>(nStyleIndex)];
    return p != nullptr && p->IsKindOf(RUNTIME_CLASS(CStyleEntry))
               ? static_cast<const CStyleEntry*>(p)
               : nullptr;
}

// Completes a text or an attribute from its style just before it is filed: each value whose bit is
// missing is taken from the style. Without a style it keeps what it has and is filed all the same.
void CEntityFiller::FileText(CTextEntry& text)
{
    // Must be noted before FilingStyle, which may replace the negative index. For a named style
    // Group has already set the vertical mark from the same flag; only the fallback style still
    // has to do so.
    const bool bStandard = text.m_nStyleIndex < 0;
    const CStyleEntry* pStyle = FilingStyle(text.m_nStyleIndex);
    if (pStyle == nullptr)
        return;
    if (bStandard && (pStyle->m_nFlags & 4) != 0)
        text.m_bVertical = 1;
    if ((text.m_nGiven & CTextEntry::GIVEN_HEIGHT) == 0)
        text.m_fHeight = pStyle->m_fFixedHeight;
    if ((text.m_nGiven & CTextEntry::GIVEN_WIDTH_FACTOR) == 0)
        text.m_fWidthFactor = pStyle->m_fWidthFactor;
    if ((text.m_nGiven & CTextEntry::GIVEN_OBLIQUE) == 0)
        text.m_fOblique = pStyle->m_fObliqueAngle;
    if ((text.m_nGiven & CTextEntry::GIVEN_GENERATION) == 0)
        text.m_nGenerationFlags = pStyle->m_nGenerationFlags;
}

// Height is the only value a multi-line text takes from its style. FilingStyle is called for every
// text, as it also stores the index of the fallback style.
void CEntityFiller::FileMText(CMTextEntry& text)
{
    const CStyleEntry* pStyle = FilingStyle(text.m_nStyleIndex);
    if (pStyle != nullptr && (text.m_nGiven & CTextEntry::GIVEN_HEIGHT) == 0)
        text.m_fHeight = pStyle->m_fFixedHeight;
}

// Ends the entity in hand: the record moves into its list or is deleted. Records filed early are
// no longer in m_pCurrent, so for them only the pointers are cleared, and a second call in a row
// does no harm.
void CEntityFiller::FileCurrent()
{
    CObject* p = m_pCurrent.get();
    m_pFilling = nullptr;
    m_pFileOnFirstGroup = nullptr;
    if (p == nullptr)
        return;
    CObList* pList = nullptr;
    // An entity that gave no group is treated as None and so finds no list.
    switch (m_bGroupTaken ? m_Kind : EKind::None)
    {
    // Lines, arcs and circles are filed even when groups are missing, with the values read so far.
    // Ellipses, traces and faces below need their full count.
    case EKind::Line:
        pList = &m_pGroup->m_Lines;
        break;
    case EKind::Arc:
    case EKind::Circle:
        pList = &m_pGroup->m_Arcs;
        break;
    case EKind::Solid:
        pList = &m_pGroup->m_Solids;
        break;
    case EKind::LWPolyline:
        pList = &m_pGroup->m_LWPolylines;
        break;
    case EKind::Ellipse:
        pList = m_bComplete || m_nCount >= CompleteCount() ? &m_pGroup->m_Ellipses : nullptr;
        break;
    case EKind::Trace:
        pList = m_nCount >= CompleteCount() ? &m_pGroup->m_Traces : nullptr;
        break;
    case EKind::Face:
        pList = m_nCount >= CompleteCount() ? &m_pGroup->m_Faces : nullptr;
        break;
    case EKind::Text:
        FileText(*static_cast<CTextEntry*>(p));
        pList = &ContextList(&CBlockEntry::m_pTexts, m_Entry.m_listTexts);
        break;
    case EKind::MText:
        FileMText(*static_cast<CMTextEntry*>(p));
        pList = &ContextList(&CBlockEntry::m_pMTexts, m_Entry.m_listMTexts);
        break;
    case EKind::Attrib:
        FileText(*static_cast<CTextEntry*>(p));
        // The attribute joins its reference, whose list is made with the first one. Begin and End
        // call this function while the holder is still set.
        if (m_pAttributeHolder != nullptr)
        {
            if (m_pAttributeHolder->m_pAttributes == nullptr)
                m_pAttributeHolder->m_pAttributes = new CObList;
            pList = m_pAttributeHolder->m_pAttributes;
        }
        break;
    // A reference that is still here never named its block, since naming it would have filed it.
    // It gets no list.
    default:
        break;
    }
    // An incomplete trace, 3-D face or ellipse, or an entity that gave no group, is dropped;
    // the next entity starts afresh.
    if (pList != nullptr)
        pList->AddTail(m_pCurrent.release());
    // Deletes a record that found no list; after a release there is nothing left to delete.
    m_pCurrent.reset();
    m_nCount = 0;
}
} // namespace

// Reads the pairs from pFirst up to, but not including, pEnd and answers a new group that the
// caller owns. With a block, its texts and references go into the block's own lists and only the
// geometry into the group. Pairs before the first code 0 belong to no entity and are ignored.
CPolygonListEntry* ParseDXFEntities(CDXFDataEntry& entry, const CDXFGroupPair* pFirst,
                                    const CDXFGroupPair* pEnd, bool bFlat, CBlockEntry* pBlock)
{
    CEntityFiller filler(entry, bFlat, pBlock);
    for (const CDXFGroupPair* p = pFirst; p != pEnd; ++p)
    {
        if (p->m_nCode == 0)
            filler.Begin(p->m_strValue);
        else
            filler.Group(*p);
    }
    // Has to come before TakeGroup: it files the last entity, often into that very group.
    filler.End();
    return filler.TakeGroup();
}

void FillDXFEntities(CDXFDataEntry& entry, const std::vector<CDXFGroupPair>& aPairs, bool bFlat)
{
    // Each run of entities ends after a SEQEND (the last one with the pairs) and makes one group.
    const CDXFGroupPair* pRun = aPairs.data();
    // With no pairs at all both pointers are equal, the loop does not run and no group is added.
    const CDXFGroupPair* const pEnd = pRun + aPairs.size();
    while (pRun != pEnd)
    {
        const CDXFGroupPair* p = pRun;
        while (p != pEnd && !(p->m_nCode == 0 && p->m_strValue == "SEQEND"))
            ++p;
        // The SEQEND belongs to the run it ends, because the filler needs it to file an open
        // polyline. Groups that follow it, such as its layer, begin the next run and are ignored
        // there, as no entity is open yet.
        if (p != pEnd)
            ++p;
        // A polyline with its SEQEND and a line after it thus make two groups. Each run has its
        // own filler, so nothing left open passes from one to the next.
        entry.m_listEntityGroups.AddTail(ParseDXFEntities(entry, pRun, p, bFlat, nullptr));
        pRun = p;
    }
}
