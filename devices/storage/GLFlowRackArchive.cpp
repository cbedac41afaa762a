// The flow rack's construction, archive record, type defaults, properties and drawing.
#include "devices/storage/GLFlowRack.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "elements/RackModels.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "platform/Archive.h"
#include "platform/KeyState.h"

#include <GL/gl.h>
#include <cmath>

#include "platform/Safeguards.h"

// Sets up a flow rack, saves and loads it, exchanges its type defaults and property lists, and
// draws it with its loads. Both constructors run InitializeElement, which fills in fixed numbers,
// lays the type defaults over them and rebuilds cells and geometry; a rack built in a stock then
// copies the stock's settings and rebuilds once more. Loading fills the same members from the
// record and ends with a validation. Draw is const and takes the slope angle, lane length, span
// lengths and level heights as it finds them.
IMPLEMENT_SERIAL(CGLFlowRack, CGLRack, VERSIONABLE_SCHEMA | 1)

namespace
{
// Record versions, each named after what it added. The numbers are written into saved records, so
// an existing one must keep its value and a new field needs a new, higher number.
enum : int
{
    FLOW_V1 = 1,
    FLOW_V2_DEPTH = 2,
    FLOW_V3_BARRIER = 3,
    FLOW_V4_SLOPE_MODE = 4,
    FLOW_V5_REMOVE_EMPTY = 5,
    FLOW_V6_FLAT_TOP = 6,
};
} // namespace

CGLFlowRack::CGLFlowRack()
{
    CGLFlowRack::InitializeElement();
}

// Without a stock the defaults from InitializeElement stand, and the rebuilds below simply run
// again on them. With one, the stock's values replace both the fixed numbers and the type
// defaults.
CGLFlowRack::CGLFlowRack(float x, float fHeight, float y, const std::string& strName, int nNumber,
                         CElementDocServices* pDocument, CGLElement* pStock)
    : CGLRack(x, fHeight, y, strName, nNumber, pDocument, pStock)
{
    CGLFlowRack::InitializeElement();
    if (const CGLStock* p = GetStock())
    {
        m_nRackDepthCount = p->GetRackDepthCount();
        m_bFlowRackBarrier = p->GetFlowRackBarrier();
        m_fRackSlopeHeight = p->GetRackSlopeHeight();
        m_nFlowRackMode = p->GetFlowRackMode();
        TakeStockCellSizes(*p);
        m_fRackCount = p->GetRackScale();
        m_nSpanCount = p->GetRackSpanCount();
        m_nSpanCellCount = p->GetRackSpanCellCount();
        m_nLevelCount = p->GetRackLevelCount();
        m_nBayCount = p->GetRackBayCount();
    }
    // The cell arrays follow the copied counts at once, so no address of the new counts runs
    // past them.
    CGLRack::ValidateDimensions();
    RebuildCells();
    // Painted after the rebuild, so that the cells belonging to the copied counts get the colour
    // too.
    SetAllCellColors(m_fColor3R, m_fColor3G, m_fColor3B);
    RebuildGeometry();
    UpdatePlateGeometry();
    ValidateDimensions();
    UpdateLocalMatrix();
}

CGLFlowRack::~CGLFlowRack() = default;

void CGLFlowRack::SetFlowDefaults()
{
    m_nFlowRackVersion = FLOW_RACK_VERSION;
    m_fHeight = 5.0f;
    m_fLength = 0.8f;
    m_fWidth = 1.0f;
    m_fCellLength = m_fCellHeight = m_fCellWidth = 1.1f;
    m_nSpanCount = 3;
    m_nLevelCount = 3;
    m_fRackCount = 1.0f;
    SetColor2(0.6f, 0.6f, 0.9f);
    SetColor1(0.2f, 0.4f, 0.8f);
    m_nBank = 1;
    m_nStartBayNumber = 1;
    m_nStockKubun = 1;
    m_bBarrier = 1;
    // Depth 1, mode 1 and slope 0 are also what Serialize gives a record too old to hold these
    // fields.
    m_nRackDepthCount = 1;
    m_nFlowRackMode = 1;
    m_nMaxOfAccess = 1;
    m_fRackSeparation = 2.2f;
    m_fRackBarDiameter = 0.05f;
    m_fRackInputPosition = 0.65f;
    m_fRackSlopeHeight = 0.0f;
    // Three spans of four cells make the 12 bays of the next line; the three numbers have to
    // change together.
    m_nSpanCellCount = 4;
    m_nBayCount = 12;
    m_fCycleTime = 5.0f;
    m_nNextFreeCell = 0;
    m_nAutoPalletGeneration = 0;
    m_bReverseCellOrder = 0;
    m_fSpeed = 0.3f;
    m_bFlatTopLevel = 0;
}

// The order matters: the fixed numbers come first so that the type defaults can replace some of
// them, and the geometry is rebuilt afterwards because a loaded value such as the first level's
// height changes it. The cells exist before the load since reading the section ends by painting
// them.
void CGLFlowRack::InitializeElement()
{
    SetFlowDefaults();
    ValidateDimensions();
    RebuildCells();
    m_bRemoveEmptyAfterPick = 0;
    LoadTypeDefaults(this);
    RebuildGeometry();
    UpdatePlateGeometry();
    // The rebuilt spans measured the bays: the element Length goes back to the lane depth, and
    // what the section gave stays as it reads (a new rack validates it no more).
    UpdateLaneGeometry();
    UpdateLocalMatrix();
}

// ---- Archive ----

void CGLFlowRack::Serialize(CArchive& ar)
{
    // The base record comes first, then this class's own version and fields. Storing and loading
    // run through the same calls, so their order is the file layout.
    CGLRack::Serialize(ar);
    const bool bStore = ar.IsStoring();
    const int nVer = ar.SerializeVersion(FLOW_RACK_VERSION, "CGLFlowRack");
    // Versions start at 1, so a zero or negative number on loading stops the read before any field
    // of this class is touched.
    if (!bStore && nVer < FLOW_V1)
        throw CArchiveException(CArchiveException::generic,
                                "CGLFlowRack " + m_strName + ": record version " +
                                    std::to_string(nVer) + " is not one this program wrote");
    // Fields the old record lacks are filled in below, so once loaded the rack counts as current
    // whatever version it was read from.
    if (!bStore)
        m_nFlowRackVersion = FLOW_RACK_VERSION;
    // Each call names the version that introduced its field and the value used for older records.
    // A version 3 record, for example, supplies depth and barrier itself, while slope becomes 0,
    // mode 1, and the last two flags 0.
    ar.Field(nVer, FLOW_V2_DEPTH, m_nRackDepthCount, 1);
    ar.Field(nVer, FLOW_V3_BARRIER, m_bFlowRackBarrier, 0);
    // An older record reads the same everywhere: level lanes in slot mode, whatever slope the
    // type defaults give a new rack.
    ar.Field(nVer, FLOW_V4_SLOPE_MODE, m_fRackSlopeHeight, 0.0f);
    ar.Field(nVer, FLOW_V4_SLOPE_MODE, m_nFlowRackMode, 1);
    ar.Field(nVer, FLOW_V5_REMOVE_EMPTY, m_bRemoveEmptyAfterPick, 0);
    ar.Field(nVer, FLOW_V6_FLAT_TOP, m_bFlatTopLevel, 0);
    // Everything below checks or rebuilds what was read, which a save has no need of.
    if (bStore)
        return;
    // Only the upper bound of the depth is refused, and MAX_DEPTH itself still passes; a depth of
    // 0 is left for the validation to raise. The slope is tested for being finite because a NaN
    // compares false with every limit and would slip through an ordinary range check.
    if (m_nRackDepthCount > MAX_DEPTH || !std::isfinite(m_fRackSlopeHeight))
        throw CArchiveException(CArchiveException::generic,
                                "CGLFlowRack " + m_strName +
                                    ": its lane depth or slope is beyond any flow rack (the " +
                                    "record is damaged)");
    // A rack with level heights of its own skips this rebuild and goes straight to the validation.
    if (m_bOwnLevelHeights == 0)
        RebuildGeometry();
    // The validation takes the lane capacity from the depth it raised: a lane saved with depth 0
    // holds one load.
    ValidateDimensions();
}

// ---- Type defaults ----

void CGLFlowRack::ExchangeProfileDefaults(int bWrite)
{
    // The first function writes the section and the second reads it. Both must use the same keys:
    // one added on a single side would be saved and ignored, or looked for and not written.
    ExchangeProfileSection(
        bWrite, "FlowRack",
        [this](const std::string& s, const std::string& f)
        {
            WriteProfileBool(s, f, "Barrier", m_bBarrier != 0);
            WriteProfileFloat(s, f, "Rack1stLevelHeight", m_fRack1stLevelHeight);
            WriteProfileFloat(s, f, "RackInputPosition", m_fRackInputPosition);
            WriteProfileColor1(s, f, this);
            WriteProfileColor2(s, f, this);
            WriteProfileForm(s, f, "Form_1", m_nForm);
            WriteProfileBool(s, f, "ReverseCellOrder", m_bReverseCellOrder != 0);
            WriteProfileBool(s, f, "DisableMaxLevel", m_bDisableMaxLevel != 0);
        },
        [this](const std::string& s, const std::string& f)
        {
            using C = CGLRack;
            using E = CGLElement;
            // Reading goes through the setters, while writing takes the members directly. The true
            // passed here agrees with the barrier setting in SetFlowDefaults, as the false for
            // ReverseCellOrder does with its own.
            SyncProfileBool(s, f, "Barrier", static_cast<C*>(this), &C::SetBarrier, true);
            SyncProfileFloat(s, f, "Rack1stLevelHeight", static_cast<C*>(this),
                             &C::GetRack1stLevelHeight, &C::SetRack1stLevelHeight);
            SyncProfileFloat(s, f, "RackInputPosition", static_cast<C*>(this),
                             &C::GetRackInputPosition, &C::SetRackInputPosition);
            SyncProfileColor1(s, f, this);
            SyncProfileColor2(s, f, this);
            SyncProfileForm(s, f, "Form_1", static_cast<E*>(this), &E::GetForm, &E::SetForm);
            SyncProfileBool(s, f, "ReverseCellOrder", static_cast<C*>(this),
                            &C::SetReverseCellOrder, false);
            SyncProfileBool(s, f, "DisableMaxLevel", static_cast<C*>(this), &C::SetDisableMaxLevel,
                            false);
            // The section has no key for colour 3, so the cells are painted with the value the
            // rack already holds.
            SetAllCellColors(m_fColor3R, m_fColor3G, m_fColor3B);
        });
}

// ---- Properties ----

void CGLFlowRack::AddClassProperties(CPropertyList& list)
{
    using F = CGLFlowRack;
    // The base class fills the list first; the colour 3 entries can only be taken out once they
    // are in it.
    CGLRack::AddClassProperties(list);
    RemoveColor3Properties(list);
    AddSpeedProperty(list, "Speed", &F::GetLaneSpeed, &F::SetLaneSpeed);
    AddLengthProperty(list, "RackSlopeHeight", &F::GetRackSlopeHeight, &F::SetRackSlopeHeight);
    AddIntProperty(list, "FlowRackMode", &F::GetFlowRackMode, &F::SetFlowRackMode);
    AddIntProperty(list, "RackDepthCount", &F::GetRackDepthCount, &F::SetRackDepthCount);
}

void CGLFlowRack::GetStandardProperties(CPropertyList& list)
{
    using C = CGLRack;
    using F = CGLFlowRack;
    BuildStandardProperties(list);
    // The removal has to precede the additions: Dimention and Speed are added again below with
    // this rack's own entries, and would otherwise clash with the standard ones or be removed
    // themselves. Color3, BarCode and Layer are not put back.
    for (const char* psz : {"Dimention", "Color3", "Speed", "BarCode", "Layer"})
        RemovePropertyByName(list, psz);
    CPropertyList& dim = AddPropertyGroup(list, "Dimention")->GetChildren();
    AddLengthProperty(dim, "RackSeparation", &C::GetRackSeparation, &C::SetRackSeparation);
    AddLengthProperty(dim, "BarDiameter", &C::GetRackBarDiameter, &C::SetRackBarDiameter);
    AddLengthProperty(dim, "RackSlopeHeight", &F::GetRackSlopeHeight, &F::SetRackSlopeHeight);
    AddLengthProperty(dim, "Rack1stLevelHeight", &C::GetRack1stLevelHeight,
                      &C::SetRack1stLevelHeight);
    AddLengthProperty(dim, "RackInputPosition", &C::GetRackInputPosition, &C::SetRackInputPosition);
    CPropertyList& cell = AddPropertyGroup(list, "Dimention-RackCell", "Dimention")->GetChildren();
    AddLengthProperty(cell, "Length", &C::GetCellLength, &C::SetCellLength);
    AddLengthProperty(cell, "Height", &C::GetCellHeight, &C::SetCellHeight);
    AddLengthProperty(cell, "Width", &C::GetCellWidth, &C::SetCellWidth);
    CPropertyList& loc = AddPropertyGroup(list, "Location")->GetChildren();
    AddIntProperty(loc, "SpanCount", &C::GetSpanCount, &C::SetSpanCount);
    AddIntProperty(loc, "SpanCellCount", &C::GetSpanCellCount, &C::SetSpanCellCount);
    AddIntProperty(loc, "LevelCount", &C::GetLevelCount, &C::SetLevelCount);
    AddIntProperty(loc, "BayCount", &C::GetBayCount, &C::SetBayCount);
    AddSpeedProperty(list, "Speed", &F::GetLaneSpeed, &F::SetLaneSpeed, "Color2");
    AddBoolProperty(list, "Barrier", &C::GetBarrier, &C::SetBarrier);
    AddBoolProperty(list, "DisableMaxLevel", &C::GetDisableMaxLevel, &C::SetDisableMaxLevel);
    AddBoolProperty(list, "ReverseCellOrder", &C::GetReverseCellOrder, &C::SetReverseCellOrder);
}

void CGLFlowRack::ShowContextMenu()
{
    TrackElementMenu(0, 462, this);
}

// ---- Drawing ----

// Drawing only reads the model: the rack's frame for world points is kept by placement, reading
// and the run reset, so a run answers the same points with and without views.
void CGLFlowRack::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bSolid = 1, bFrame = 1;
    // The two flags are passed by address so that the call can change them: bSolid then decides
    // whether the loads are drawn, bFrame whether the rack itself is.
    DrawElementCommon(this, pView, 0, 1, &bSolid, &bFrame);
    if ((bSolid || bFrame) && (m_bSelected || m_bVisible))
    {
        if (bSolid)
            for (CGLElement* p : m_WorkList)
            {
                float x = 0, h = 0, z = 0;
                GetCellPosition(1, p->GetBay(), p->GetLevel(), &x, &h, &z);
                glPushMatrix();
                // The x from GetCellPosition is left out on purpose of the shift: a load's place
                // along the lane is its own local x, applied after the tilt so that it moves along
                // the sloped lane.
                glTranslatef(0.0f, h, z);
                // With a flat top and three levels, loads on levels 1 and 2 are tilted and those
                // on level 3 stay level.
                if (!(m_bFlatTopLevel && p->GetLevel() == m_nLevelCount))
                    glRotatef(m_fSlopeAngle, 0.0f, 0.0f, 1.0f);
                // Mode 1 draws the load itself and mode 2 a plain box. Mode 3 draws an empty load
                // itself and a box for one that holds something; any other value draws nothing.
                if (m_nLoadDrawMode == 1 || (m_nLoadDrawMode == 3 && !p->HoldsAnything()))
                    p->Draw(pView);
                else if (m_nLoadDrawMode == 2 || m_nLoadDrawMode == 3)
                {
                    const GLfloat c[4] = {p->m_fColor1R, p->m_fColor1G, p->m_fColor1B, 1.0f};
                    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, c);
                    SetGLColorV(c);
                    glTranslatef(p->GetLocalX(), 0.0f, 0.0f);
                    // The box takes 0.9 of each cell size, so the default 1.1 cell gets a box of
                    // 0.99 and neighbours stay apart.
                    DrawBoxOnBase(0.9 * m_fCellWidth, 0.9 * m_fCellHeight, 0.9 * m_fCellLength, 1);
                }
                glPopMatrix();
            }
        // Set after the loads, because a load's drawing may leave another name in place; the frame
        // must be picked under the rack's own id.
        glLoadName(static_cast<GLuint>(m_nId));
        if (bFrame)
            DrawFlowRackModel(this, pView, 1, m_fRackBarDiameter, GetLevelBase(m_nLevelCount),
                              static_cast<double>(m_nRackDepthCount) * m_fCellWidth,
                              m_bFlatTopLevel ? 0.0 : m_fRackSlopeHeight, m_bFlatTopLevel,
                              m_fSlopeAngle, m_fLaneLength, m_SpanLengths, m_LevelHeights);
    }
    glPopMatrix();
}
