/*
 * Shows one rack cell as a coloured box and lets a menu command change the cell's mark. A command
 * goes through the registered function to the selected box, whose ApplyLocationState first updates
 * the box's own state and then writes it into the parent crane. Drawing and saving use that state
 * alone and do not ask the crane. In a double rack the cell two banks away may be written too.
 */
#include "customer/ZephEditLocationBox.h"

#include "devices/RegisterAllClasses.h"
#include "devices/cranes/GLZephMultiCrane.h"
#include "document/QoremuDoc.h"
#include "document/SelectionCommands.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "geometry/GLSolids.h"
#include "platform/Archive.h"

#include <GL/gl.h>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLZephEditLocationBox, CGLEditLocationBox, 1)

namespace
{
enum : unsigned
{
    IDM_EDIT_LOCATION_MENUS = 431,
    ID_ZEPH_LOCATION_STATE1 = 33732,
    ID_ZEPH_LOCATION_STATE0 = 33733,
    ID_ZEPH_LOCATION_STATE8 = 33734,
};

enum : int
{
    ZEPH_BOX_MENU = 3,
};

// Versions of the box's own record.
enum : int
{
    ZEPH_BOX_V0 = 0,       // the version word alone
    ZEPH_BOX_V1_STATE = 1, // + the location state
    ZEPH_BOX_VERSION = ZEPH_BOX_V1_STATE,
};

// The mark is a template argument, so each menu command gets a plain function of its own that
// needs only the document. When the selected element is not such a box, nothing changes and the
// document is not marked as modified.
template <int Mark> void ApplyToSelectedBox(CQoremuDoc& doc)
{
    auto* pBox = dynamic_cast<CGLZephEditLocationBox*>(doc.GetSelectedElement());
    if (pBox == nullptr)
        return;
    pBox->ApplyLocationState(Mark);
    pBox->SetChanged(true);
    doc.SetModifiedFlag(true);
    doc.RedrawAllViews();
}
} // namespace

void RegisterZephEditLocationBoxClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLZephEditLocationBox>();
    RegisterSelectionCommand(ID_ZEPH_LOCATION_STATE1, &ApplyToSelectedBox<1>);
    RegisterSelectionCommand(ID_ZEPH_LOCATION_STATE0, &ApplyToSelectedBox<0>);
    RegisterSelectionCommand(ID_ZEPH_LOCATION_STATE8, &ApplyToSelectedBox<8>);
}

CGLZephEditLocationBox::CGLZephEditLocationBox(float x, float fHeight, float y,
                                               const std::string& strName,
                                               const std::string& strBarCode, int nId,
                                               float fLength, float fBoxHeight, float fWidth,
                                               float r, float g, float b, CGLElement* pParent,
                                               CElementDocServices* pDocument)
    : CGLZephEditLocationBox()
{
    SetPosition(x, fHeight, y);
    m_strName = strName;
    m_strBarCode = strBarCode;
    m_nId = nId;
    // SetSize takes length, width, height, while this constructor receives length, height, width,
    // so the last two change places here.
    SetSize(fLength, fWidth, fBoxHeight);
    SetColor1(r, g, b);
    m_pParentDevice = pParent;
    m_pDocument = pDocument;
}

void CGLZephEditLocationBox::InitializeElement()
{
    // The cube's defaults with its section first; the box's own colours then win.
    CGLCube::InitializeElement();
    m_nVersion = ZEPH_BOX_VERSION;
    m_nState = 0;
    SetColor2(0.4f, 0.1f, 0.1f);
    SetColor3(0.2f, 0.8f, 0.2f);
}

void CGLZephEditLocationBox::Serialize(CArchive& ar)
{
    // The box's own words follow the cube directly: the plain edit box's flag word is not part
    // of this record.
    CGLCube::Serialize(ar);
    const int nVer = ar.SerializeVersion(ZEPH_BOX_VERSION, "CGLZephEditLocationBox");
    if (ar.IsStoring())
    {
        ar << static_cast<std::int32_t>(m_nState);
        return;
    }
    m_nVersion = nVer;
    m_nState = 0;
    // A version 0 record ends after the version word, so nothing more may be read from it and the
    // state stays 0.
    if (nVer >= ZEPH_BOX_V1_STATE)
    {
        std::int32_t nState = 0;
        ar >> nState;
        // Only the two marks mean anything to the crane.
        m_nState = nState & (STATE_BLOCKED | STATE_ESCAPE);
    }
}

void CGLZephEditLocationBox::ShowLocationState(int nMark)
{
    if (nMark == 1)
        m_nState &= ~(STATE_BLOCKED | STATE_ESCAPE);
    else if (nMark == STATE_ESCAPE)
        m_nState = (m_nState & ~STATE_BLOCKED) | STATE_ESCAPE;
    else
        m_nState = (m_nState & ~STATE_ESCAPE) | STATE_BLOCKED;
}

void CGLZephEditLocationBox::ApplyLocationState(int nMark)
{
    ShowLocationState(nMark);

    auto* pCrane = dynamic_cast<CGLZephMultiCrane*>(m_pParentDevice);
    // Without a crane as parent only the box's own state changes.
    if (pCrane == nullptr)
        return;
    // The reservation bits of a cell belong to the running jobs; editing only changes the marks.
    const auto write = [pCrane, this](int nBank)
    {
        const int nOld = pCrane->GetCellMark(nBank, m_nBay, m_nLevel);
        // An old value of 5 has the blocked bit 1 and another bit 4. Setting the escape mark keeps
        // the 4 and gives 4 | 8 = 12.
        const int nKeep = nOld & ~(STATE_BLOCKED | STATE_ESCAPE);
        pCrane->SetCellMarks(nBank, m_nBay, m_nLevel, nKeep | m_nState);
    };
    write(m_nBank);
    if (!pCrane->IsDoubleRack())
        return;
    // Banks pair up as 1 with 3 and 2 with 4, in both directions.
    const int nMirror = m_nBank >= 3 ? m_nBank - 2 : m_nBank + 2;
    if (nMark == STATE_ESCAPE)
        write(nMirror);
    else if (nMark == 1 && pCrane->GetCellMark(nMirror, m_nBay, m_nLevel) == STATE_ESCAPE)
        write(nMirror);
}

void CGLZephEditLocationBox::ShowContextMenu()
{
    TrackElementMenu(ZEPH_BOX_MENU, IDM_EDIT_LOCATION_MENUS, nullptr);
}

void CGLZephEditLocationBox::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bDrawChildren = 1, bDrawShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bDrawChildren, &bDrawShape);
    if (bDrawShape)
    {
        // Blocked is tested first, so a cell with both marks shows the blocked colour.
        if (m_nState & STATE_BLOCKED)
            SetGLColor(m_fColor2R, m_fColor2G, m_fColor2B);
        else if (m_nState & STATE_ESCAPE)
            SetGLColor(m_fColor3R, m_fColor3G, m_fColor3B);
        else
            SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        ApplyColor();
        // In OpenGL's selection mode a hit on the box reports this name, which ties it to the
        // element's id.
        glLoadName(static_cast<GLuint>(m_nId));
        DrawBoxOnBase(m_fLength, m_fHeight, m_fWidth, 1);
    }
    glPopMatrix();
}
