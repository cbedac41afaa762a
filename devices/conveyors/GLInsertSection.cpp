// The insert section of a tray conveyor: its room answer and hand-over through the conveyor,
// the product text it remembers, its moves along the conveyor, its record and its marker.
#include "devices/conveyors/GLInsertSection.h"

#include "devices/conveyors/GLConveyer2.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "geometry/GLSolids.h"
#include "geometry/Vect3f.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <cmath>
#include <cstdint>

#include "platform/Safeguards.h"

// Stands on a conveyor as the point where loads are handed in, owning no room or load list of its
// own. Room questions go to the parent device in this element's name, and an accepted load is
// placed by the parent, after which its product text is noted here. That text is cleared on a run
// reset and saved with the element. Without a parent the section answers zero room and refuses
// loads.
IMPLEMENT_SERIAL(CGLInsertSectionForConveyer, CGLElement, VERSIONABLE_SCHEMA | 2)

namespace
{
// The first records hold a plain element record only.
constexpr unsigned int INSERT_SCHEMA_V1_ELEMENT_ONLY = 1;

// Counts separately from the archive schema 2 above: the schema decides whether these extra fields
// exist in a record at all.
constexpr int kInsertSectionVersion = 1;
constexpr double kInsertSectionDegToRad = 3.14159265358979323846 / 180.0;
} // namespace

CGLInsertSectionForConveyer::CGLInsertSectionForConveyer()
{
    InitializeSection();
}

// The delegated constructor runs first, so the defaults are in place before position, name, number
// and document are set.
CGLInsertSectionForConveyer::CGLInsertSectionForConveyer(float x, float z, float y,
                                                         const std::string& strName, int nNumber,
                                                         CElementDocServices* pDocument)
    : CGLInsertSectionForConveyer()
{
    SetLocalPosition(x, z, y);
    m_strName = strName;
    m_nId = nNumber;
    m_pDocument = pDocument;
}

CGLInsertSectionForConveyer::~CGLInsertSectionForConveyer()
{
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    // The attached element is told only while the lock is set; the parent is told either way.
    if (m_bLock && m_pAttachedTo != nullptr)
        m_pAttachedTo->OnElementDeleted(this);
    if (m_pParentDevice != nullptr)
        m_pParentDevice->OnElementDeleted(this);
}

void CGLInsertSectionForConveyer::InitializeSection()
{
    m_nInsertSectionVersion = kInsertSectionVersion;
    m_fLength = m_fWidth = m_fHeight = 0.2f;
    SetColor1(0.7f, 0.6f, 0.5f);
    // Not placed on its own, so MoveBy works in the parent's frame as soon as there is a parent.
    m_bPlacedDevice = 0;
}

int CGLInsertSectionForConveyer::ResetForRun()
{
    m_strLastProduct.clear();
    return 1;
}

float CGLInsertSectionForConveyer::GetFreeRoom(CGLElement* /*pFrom*/, CGLElement* pLoad)
{
    // The parent is asked with this section as the origin, not the feeder, so it can tell which
    // entry the load would use.
    return m_pParentDevice ? m_pParentDevice->GetFreeRoom(this, pLoad) : 0.0f;
}

float CGLInsertSectionForConveyer::PeekFreeRoom(const CGLElement* /*pFrom*/) const
{
    return m_pParentDevice ? m_pParentDevice->PeekFreeRoom(this) : 0.0f;
}

int CGLInsertSectionForConveyer::AddBox(CGLElement* pLoad)
{
    // Stricter than the room queries, which any parent can answer: only a CGLConveyer2 has trays
    // to place on.
    auto* pConveyor = CachedCast<CGLConveyer2>(m_pParentDevice);
    if (pConveyor == nullptr || !pConveyor->PlaceLoadOnEntryTray(this, pLoad))
        return 0;
    // Recorded only after the tray took the load, so a refused one leaves the previous text
    // standing.
    RecordProduct(pLoad);
    return 1;
}

void CGLInsertSectionForConveyer::RecordProduct(CGLElement* pLoad)
{
    if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pLoad))
    {
        // A carton's code replaces the text even when empty, whereas a container without products
        // leaves it unchanged.
        m_strLastProduct = pCarton->GetProductCode();
        return;
    }
    if (auto* pContainer = dynamic_cast<CGLOricon*>(pLoad))
    {
        std::vector<std::string> names;
        pContainer->GetProductNameList(names);
        if (!names.empty())
            m_strLastProduct = names.front();
    }
}

void CGLInsertSectionForConveyer::MoveBy(float dx, float dz, float dy)
{
    if (m_bPlacedDevice || m_pParentDevice == nullptr)
    {
        CGLElement::MoveBy(dx, dz, dy);
        return;
    }
    // A move on the screen is turned into the conveyor's frame.
    const double r = m_pParentDevice->m_fRotationZ * kInsertSectionDegToRad;
    // Both results are computed from the untouched dx and dy. With the conveyor at 90 degrees, a
    // screen move of dx = 1, dy = 0 becomes dx2 = 0, dy2 = 1; the height dz passes through
    // unturned.
    const auto dy2 = static_cast<float>(std::cos(r) * dy + std::sin(r) * dx);
    const auto dx2 = static_cast<float>(std::cos(r) * dx - std::sin(r) * dy);
    CGLElement::MoveBy(dx2, dz, dy2);
}

void CGLInsertSectionForConveyer::ShowContextMenu()
{
    TrackElementMenu(2, 440, this);
}

void CGLInsertSectionForConveyer::GetLabelPosition(float* pX, float* pZ, float* pY)
{
    CVect3f p(m_fLength / 2.0f, 0.0f, m_fWidth / 2.0f);
    LocalToWorld(p);
    // The vector keeps height in its middle component, so p.y goes to pZ and p.z to pY. A null
    // pointer skips that coordinate.
    if (pX)
        *pX = static_cast<float>(p.x);
    if (pZ)
        *pZ = static_cast<float>(p.y);
    if (pY)
        *pY = static_cast<float>(p.z);
}

void CGLInsertSectionForConveyer::Serialize(CArchive& ar)
{
    // Asked first: the objects the element record reads bring schemas of their own.
    const unsigned int nSchema = ar.IsStoring() ? 2u : ar.GetObjectSchema();
    CGLElement::Serialize(ar);
    if (nSchema == INSERT_SCHEMA_V1_ELEMENT_ONLY)
        return; // the first records hold nothing more
    // The stored version is not looked at: every version holds the last product.
    ar.SerializeVersion(kInsertSectionVersion, CArchive::EVERY_VERSION,
                        "CGLInsertSectionForConveyer");
    // An older record that returned above leaves this text as it was before loading.
    ar.Field(m_strLastProduct);
    if (!ar.IsStoring())
        m_nInsertSectionVersion = kInsertSectionVersion;
}

void CGLInsertSectionForConveyer::AddClassProperties(CPropertyList& list)
{
    // The base fills the list first; the removals below then find its rows.
    CGLElement::AddClassProperties(list);
    RemoveColor2Properties(list);
    RemoveColor3Properties(list);
    RemovePropertyByName(list, "Form");
    RemovePropertyByName(list, "Power");
}

void CGLInsertSectionForConveyer::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (bShape && m_bVisible)
    {
        // In GL selection mode, hits on the marker report this number.
        glLoadName(static_cast<GLuint>(m_nId));
        const GLfloat af[4] = {m_fColor1R, m_fColor1G, m_fColor1B, 1.0f};
        SetGLColorV(af);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, af);
        const float L = m_fLength;
        // The base corners lie L from the origin and the apex 1.414 L above it, which makes all
        // edges 1.732 L: a regular tetrahedron. At L = 0.2 the apex is about 0.283 high. Width and
        // height do not affect the shape.
        const float a[3] = {-0.8660254f * L, 0.0f, L / 2.0f};
        const float b[3] = {0.8660254f * L, 0.0f, L / 2.0f};
        const float c[3] = {0.0f, 0.0f, -L};
        const float t[3] = {0.0f, 1.4142135f * L, 0.0f};
        const COutlineFaces outline; // outlined while the Frames switch is on
        // Six strip vertices give the four faces t-a-b, a-b-c, b-c-t and c-t-a, so the vertex
        // order matters.
        glBegin(GL_TRIANGLE_STRIP);
        glVertex3fv(t);
        glVertex3fv(a);
        glVertex3fv(b);
        glVertex3fv(c);
        glVertex3fv(t);
        glVertex3fv(a);
        glEnd();
    }
    // Outside the condition, so the matrix stack stays balanced when the marker is hidden.
    glPopMatrix();
}
