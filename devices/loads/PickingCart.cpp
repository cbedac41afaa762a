/*
 * Sorts arriving loads onto two shelves, finds and takes them by bar code, and saves and draws the
 * result. AddBox picks the route by load type: a carton may be passed on to a container already
 * standing here, while other accepted loads go to the lower shelf first and to the upper one when
 * that refuses. Both shelves share the same placing and taking code, which works on a CShelf, a
 * bundle of references into the cart's own fields. Loads are never moved up after a removal; a
 * shelf's layout starts over only once its list is empty.
 */
#include "devices/loads/PickingCart.h"

#include "devices/loads/Box.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/LoadShapes.h"
#include "devices/loads/Pallet.h"
#include "document/QoremuDoc.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "geometry/GLSolids.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <algorithm>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLPickingCart, CGLOricon, VERSIONABLE_SCHEMA | 2)

namespace
{
enum : int
{
    // This number belongs to the cart's own record in Serialize and is separate from the schema
    // number given to IMPLEMENT_SERIAL.
    CART_VERSION = 1,
};
// Added to a load's length or width in the fit tests, and left between neighbours in a row and
// between rows.
constexpr float PICKING_CART_GAP = 0.02f;
} // namespace

CGLPickingCart::CGLPickingCart()
{
    CGLPickingCart::InitializeElement();
}

CGLPickingCart::CGLPickingCart(float x, float fHeight, float y, const std::string& strName, int nId,
                               CElementDocServices* pDocument, CGLElement* pParent)
{
    CGLPickingCart::InitializeElement();
    SetLocalPosition(x, fHeight, y);
    m_fLength = m_fWidth = m_fHeight = 1.0f;
    m_nId = nId;
    m_pParentDevice = pParent;
    m_pDocument = pDocument;
    m_strName = strName;
    SetSelected(0);
    m_fRoomLength = 10.0f;
    ResetLayout();
    SetSourceNumber(0);
}

// Sets only the colours and the upper shelf's fields; the lower shelf works on members the cart
// inherits. Both constructors run it, so a cart about to be read from an archive also starts with
// defined values.
void CGLPickingCart::InitializeElement()
{
    SetColor1(0.4f, 0.8f, 0.3f);
    SetColor2(0.25f, 0.5f, 0.5f);
    m_fUpperRowRemain = m_fUpperHeightRemain = m_fUpperWidthRemain = 1.0f;
    m_fUpperX = m_fUpperBase = m_fUpperZ = 0.0f;
    m_fUpperLayerHeight = m_fUpperRowDepth = 0.0f;
}

// The initialisers are matched to CShelf's members by position, and eight of them are floats, so
// swapping two would still compile and quietly mix up the layout. As the members are references, a
// CShelf passed by value still writes to the cart, and it must not outlive it.
CGLPickingCart::CShelf CGLPickingCart::Lower()
{
    return {m_WorkList,   m_fRowRemain, m_fHeightRemain, m_fWidthRemain, m_fCursorX,
            m_fLayerBase, m_fCursorZ,   m_fLayerHeight,  m_fRowDepth};
}

CGLPickingCart::CShelf CGLPickingCart::Upper()
{
    return {m_WorkList2,  m_fUpperRowRemain, m_fUpperHeightRemain, m_fUpperWidthRemain, m_fUpperX,
            m_fUpperBase, m_fUpperZ,         m_fUpperLayerHeight,  m_fUpperRowDepth};
}

int CGLPickingCart::ResetForRun()
{
    // When the base reset returns 0, the upper shelf's fields stay untouched and the 0 is passed
    // on.
    if (CGLPalletOfBara::ResetForRun() == 0)
        return 0;
    // The margin is a thirtieth of the cart's size: a length of 1.5 gives a start at 0.05 and 1.45
    // remaining. If the upper list is empty, the next placement replaces these values, except the
    // remaining height, which is kept.
    m_fUpperX = m_fLength / 30.0f;
    m_fUpperHeightRemain = m_fHeight;
    m_fUpperBase = 0.0f;
    m_fUpperZ = m_fWidth / 30.0f;
    m_fUpperRowRemain = m_fLength - m_fLength / 30.0f;
    m_fUpperWidthRemain = m_fWidth - m_fWidth / 30.0f;
    return 1;
}

// Without a document there is no name or id to give, so the result is null. The new cart has no
// parent and is handed to the caller.
CGLPickingCart* CGLPickingCart::Create()
{
    CQoremuDoc* pDoc = DocumentOf(m_pDocument);
    if (pDoc == nullptr)
        return nullptr;
    // Named and numbered by the document like every element: a counter of its own would hand out
    // names and ids the model already uses.
    std::string strName;
    const int nId = pDoc->NewElementName("PICKING_CART_", strName);
    return new CGLPickingCart(0.0f, 0.0f, 0.0f, strName, nId, pDoc, nullptr);
}

// ---- Accepting loads ----

int CGLPickingCart::AddBox(CGLElement* pLoad)
{
    if (auto* pCarton = CachedCast<CGLBoxOfCarton>(pLoad))
    {
        // The flag spares the search until a container has been placed. Once a load matches, its
        // own answer is returned, so a carton it refuses is not tried on the shelves. An empty
        // destination matches the first load found, lower shelf first.
        if (m_nSavedWord2 != 0)
            if (CGLElement* pInto = FindContainerForDestination(pCarton->GetDestination()))
                return pInto->AddBox(pCarton);
        return AddCarton(pCarton);
    }
    if (CachedCast<CGLBox>(pLoad) != nullptr)
        return PlaceBox(pLoad);
    if (CachedCast<CGLOricon>(pLoad) != nullptr || CachedCast<CGLPallet>(pLoad) != nullptr)
        return PlaceContainer(pLoad);
    return 0;
}

CGLElement* CGLPickingCart::FindContainerForDestination(const std::string& strDestination)
{
    if (CGLElement* p = FindOnLowerShelf(strDestination))
        return p;
    return FindOnUpperShelf(strDestination);
}

int CGLPickingCart::PlaceBox(CGLElement* pLoad)
{
    return PlaceOnLowerShelf(pLoad) != 0 || PlaceOnUpperShelf(pLoad) != 0 ? 1 : 0;
}

int CGLPickingCart::PlaceContainer(CGLElement* pLoad)
{
    if (PlaceBox(pLoad) == 0)
        return 0;
    // The container flag is the element record's free saved word 2: a cart opened from a saved
    // model still sorts cartons into its containers, and the record's layout stays as it was.
    m_nSavedWord2 = 1;
    return 1;
}

int CGLPickingCart::PlaceOnLowerShelf(CGLElement* pLoad)
{
    return PlaceOnShelf(Lower(), pLoad, false);
}

int CGLPickingCart::PlaceOnUpperShelf(CGLElement* pLoad)
{
    return PlaceOnShelf(Upper(), pLoad, true);
}

void CGLPickingCart::PlaceAt(CShelf s, CGLElement* pLoad)
{
    const float l = pLoad->GetLength(), w = pLoad->GetWidth();
    // A container stands on the shelf with its base only.
    const float h = dynamic_cast<CGLPalletOfBara*>(pLoad) != nullptr ? 0.1f * pLoad->GetHeight()
                                                                     : pLoad->GetHeight();
    // The cursor counts from the shelf's corner, while the local position counts from the cart's
    // centre to the load's centre. On a cart 1.0 long, a first load of 0.3 lands at 0 + 0.15 - 0.5
    // = -0.35; the cursor moves to 0.32 and the next such load lands at -0.03.
    pLoad->SetLocalPosition(s.x + l / 2.0f - m_fLength / 2.0f, s.base,
                            s.z + w / 2.0f - m_fWidth / 2.0f);
    s.x += l + PICKING_CART_GAP;
    s.rowRemain -= l + PICKING_CART_GAP;
    // The cart becomes the load's holder (its location too), and the load turns with it.
    pLoad->SetParentDevice(this);
    pLoad->SetPlacedDevice(0);
    s.list.push_back(pLoad);
    // The deepest load decides where the next row begins, and the tallest where the next layer
    // begins.
    s.rowDepth = std::max(s.rowDepth, w);
    s.layerHeight = std::max(s.layerHeight, h);
}

// Tries the current row, then a new row, then, with bLayers set, a new layer. With a shelf length
// of 1.0 and loads of 0.3, the row's remainder falls through 0.68 and 0.36 to 0.04, so the fourth
// load needs a new row.
int CGLPickingCart::PlaceOnShelf(CShelf s, CGLElement* pLoad, bool bLayers)
{
    const float L = m_fLength, W = m_fWidth;
    const float l = pLoad->GetLength(), w = pLoad->GetWidth();
    const float h = dynamic_cast<CGLPalletOfBara*>(pLoad) != nullptr ? 0.1f * pLoad->GetHeight()
                                                                     : pLoad->GetHeight();
    // An empty shelf starts at its corner with full length and width, whatever a reset left there;
    // the remaining height is not renewed here.
    if (s.list.empty())
    {
        s.rowRemain = L;
        s.widthRemain = W;
        s.x = s.base = s.z = 0.0f;
    }
    if (l + PICKING_CART_GAP < s.rowRemain)
    {
        PlaceAt(s, pLoad);
        return 1;
    }
    s.z += s.rowDepth + PICKING_CART_GAP;
    s.widthRemain -= s.rowDepth;
    if (w + PICKING_CART_GAP < s.widthRemain)
    {
        s.x = L / 30.0f;
        s.rowDepth = 0.0f;
        s.rowRemain = L;
        PlaceAt(s, pLoad);
        return 1;
    }
    // The lower shelf passes false and so holds a single layer; its refusal is what sends a load
    // to the upper shelf.
    if (!bLayers)
        return 0;
    s.base += s.layerHeight;
    s.heightRemain -= s.layerHeight;
    // Height refuses a load only while the limit is on; otherwise layers keep piling up.
    if (h >= s.heightRemain && GetLimit())
    {
        m_fRoomLength = -1.0f;
        return 0;
    }
    s.rowRemain = L;
    s.widthRemain = W;
    s.layerHeight = 0.0f;
    s.x = L / 30.0f;
    s.z = W / 30.0f;
    PlaceAt(s, pLoad);
    return 1;
}

// ---- Taking and finding loads ----

int CGLPickingCart::TakeFromShelf(CShelf s, CGLElement*& pOut, const std::string& strCode)
{
    pOut = nullptr;
    for (auto it = s.list.begin(); it != s.list.end(); ++it)
    {
        pOut = *it;
        if (strCode.empty() || pOut->GetBarCode() == strCode)
        {
            // The list keeps the order of placing, so an empty code takes the load that has stood
            // longest. The remaining loads and the cursor stay where they are: with three in a row
            // and the middle one taken, the next load still goes behind the third.
            s.list.erase(it);
            ResetEmptyShelves();
            return 1;
        }
    }
    return 0;
}

int CGLPickingCart::TakeFromLowerShelf(CGLElement*& pOut, const std::string& strCode)
{
    return TakeFromShelf(Lower(), pOut, strCode);
}

int CGLPickingCart::TakeFromUpperShelf(CGLElement*& pOut, const std::string& strCode)
{
    return TakeFromShelf(Upper(), pOut, strCode);
}

CGLElement* CGLPickingCart::FindOnLowerShelf(const std::string& strCode)
{
    for (CGLElement* p : m_WorkList)
        if (strCode.empty() || p->GetBarCode() == strCode)
            return p;
    return nullptr;
}

CGLElement* CGLPickingCart::FindOnUpperShelf(const std::string& strCode)
{
    for (CGLElement* p : m_WorkList2)
        if (strCode.empty() || p->GetBarCode() == strCode)
            return p;
    return nullptr;
}

void CGLPickingCart::ResetEmptyShelves()
{
    // The loop variable is a copy, but its references reach the cart's fields. A shelf that still
    // holds loads must keep its cursor, or new loads would be placed into the old ones.
    for (CShelf s : {Lower(), Upper()})
        if (s.list.empty())
        {
            s.x = s.base = s.z = s.rowDepth = s.layerHeight = 0.0f;
            s.rowRemain = s.heightRemain = s.widthRemain = 1.0f;
        }
}

CGLElement* CGLPickingCart::FindLoadByBarCode(const std::string& strCode)
{
    if (CGLElement* p = FindOnLowerShelf(strCode))
        return p;
    return FindOnUpperShelf(strCode);
}

CGLElement* CGLPickingCart::TakeLoadByBarCode(const std::string& strCode)
{
    // Only a load that left the cart is answered: the one last looked at on a miss stays on its
    // shelf, and a caller taking it for the taken load would hold a load the cart still holds.
    CGLElement* p = nullptr;
    if (TakeFromLowerShelf(p, strCode) != 0 || TakeFromUpperShelf(p, strCode) != 0)
        return p;
    return nullptr;
}

// Unlike FindLocationByBarCode, which only looks, this takes the load off the cart, even when
// ppOut is null.
int CGLPickingCart::FindWorkByBarCode(CGLElement** ppOut, const std::string& strCode)
{
    CGLElement* p = TakeLoadByBarCode(strCode);
    if (ppOut != nullptr)
        *ppOut = p;
    return p != nullptr ? 1 : 0;
}

CGLElement* CGLPickingCart::FindLocationByBarCode(const std::string& strCode, int)
{
    return FindLoadByBarCode(strCode);
}

CGLElement* CGLPickingCart::FindWork(int nDepth, const std::string& strKey, int nRemove,
                                     int nKeyKind)
{
    // Names CGLElement directly, so any search in the classes between is bypassed.
    return CGLElement::FindWork(nDepth, strKey, nRemove, nKeyKind);
}

// ---- Archive ----

void CGLPickingCart::Serialize(CArchive& ar)
{
    // The cart's record follows the carrier's directly: the container's own part is not kept.
    CGLPalletOfBara::Serialize(ar);
    // A newer record than this one is refused, as every record is: what it adds would be read as
    // the next object's data.
    ar.SerializeVersion(CART_VERSION, "CGLPickingCart");
    // This order is the record's layout and differs from CShelf's, with row depth before layer
    // height. Changing it would load saved values into the wrong fields.
    for (float* pf :
         {&m_fUpperX, &m_fUpperBase, &m_fUpperZ, &m_fUpperRowRemain, &m_fUpperHeightRemain,
          &m_fUpperWidthRemain, &m_fUpperRowDepth, &m_fUpperLayerHeight})
        ar.Field(*pf);
}

// ---- Drawing ----

void CGLPickingCart::DrawShelf(CQoremuView* pView, const CElementList& list) const
{
    if (list.empty())
        return;
    // The first load decides for the whole shelf: if it is a carton, DrawNumber stands in for
    // drawing the loads one by one.
    if (dynamic_cast<CGLBoxOfCarton*>(list.front()) != nullptr)
        DrawNumber();
    else
        for (CGLElement* p : list)
            p->Draw(pView);
}

void CGLPickingCart::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    // Loaded before anything is drawn, so that OpenGL selection reports hits on the shape under
    // this element's id.
    glLoadName(static_cast<GLuint>(m_nId));
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (bShape && (IsVisible() || IsShowingHiddenElements(pView)))
    {
        const float L = m_fLength, W = m_fWidth, H = m_fHeight;
        const auto block = [](float x, float y, float z, float l, float h, float w)
        {
            glPushMatrix();
            glTranslatef(x, y, z);
            DrawBoxOnBase(l, h, w, 1);
            glPopMatrix();
        };
        glTranslatef(-0.5f, 0.1f * H, 0.0f);
        ApplyElementColor(this, m_fColor2R, m_fColor2G, m_fColor2B);
        block(0.25f * L, 0.0f, -0.475f * W, 0.1f * L, H, 0.05f * W);
        block(0.25f * L, 0.0f, 0.475f * W, 0.1f * L, H, 0.05f * W);
        block(0.65f * L, 0.0f, 0.0f, 1.3f * L, 0.05f * H, W);
        for (float x : {-0.4f * L, 0.4f * L})
            for (float z : {-0.45f * W, 0.45f * W})
            {
                glPushMatrix();
                glTranslatef(x, -0.05f * H, z);
                glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
                DrawOctagonPlate(0.1 * H, 0.1 * W, 1);
                glPopMatrix();
            }
        block(0.2f * L, 0.0f, 0.0f, 0.2f * L, 0.5f * H, 0.8f * W);
        block(0.15f * L, H, 0.0f, 0.25f * L, 0.2f * H, W);
        ApplyElementColor(this, m_fColor1R, m_fColor1G, m_fColor1B);
        block(0.8f * L, 0.025f * H, 0.0f, L, 0.05f * H, W);
        block(0.8f * L, 0.975f * H, 0.0f, L, 0.05f * H, W);
        // Moves the origin to the top of the lower plate, 0.025 + 0.05 = 0.075 of the height, and
        // to its centre, which the loads' local positions count from. The later shift of 0.95 adds
        // to this and reaches the upper plate's top at 1.025.
        glTranslatef(0.8f * L, 0.075f * H, 0.0f);
        DrawShelf(pView, m_WorkList);
        glTranslatef(0.0f, 0.95f * H, 0.0f);
        DrawShelf(pView, m_WorkList2);
    }
    glPopMatrix();
}
