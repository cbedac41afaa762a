// The customer's pallet and its item records: stacking, instructions, passing items on, handing
// the top item off, the cage use, drawing and records.
#include "customer/TobrelPallet.h"

#include "customer/TobrelCommands.h"
#include "customer/TobrelDummy.h"
#include "customer/TobrelStock.h"
#include "customer/TobrelWorkers.h"
#include "devices/RegisterAllClasses.h"
#include "devices/loads/TobrelBox.h"
#include "devices/loads/TobrelPartSource.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "geometry/GLSolids.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/ObList.h"

#include <GL/gl.h>
#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/Safeguards.h"

// Stacks item records in rows and layers on a pallet, moves them between pallets by piece count
// and turns the top one back into a model element. AddItem, HasPlaceFor and Relayout all use one
// step over a cursor state, so they agree on where an item goes. That cursor only runs forward, so
// code that takes items off calls Relayout and RecountQuantity afterwards. A pallet owns its
// items, while loads stacked in the cage use stay model elements, with customer entries matched to
// them by name. Drawing uses the same cursor to tell the top layer from the layers below, and the
// records store it beside the items.
IMPLEMENT_SERIAL(CTobrelPallet, CGLElement, 1)
IMPLEMENT_SERIAL(CTobrelMultiPallet, CTobrelPallet, 1)
IMPLEMENT_SERIAL(CTobrelDummyPallet, CTobrelDummyBox, 1)
IMPLEMENT_SERIAL(CTobrelDummyBox, CGLDummyElement, 1)

namespace
{
// Each PALLET_Vn constant is the first record version that has the fields it is named for, and
// Serialize compares the version read with it. A new field needs a new constant, with
// PALLET_VERSION pointed at it; changing an existing number would misread saved models.
enum : int
{
    DUMMY_BOX_VERSION = 1,
    DUMMY_PALLET_V1 = 1,
    // + barcode and destination: a dummy pallet lying on a pallet keeps the ones a "SET_BARDEST"
    // instruction gave it through a save (version 1 records still read)
    DUMMY_PALLET_V2_TEXTS = 2,
    DUMMY_PALLET_VERSION = DUMMY_PALLET_V2_TEXTS,
    PALLET_V2_GAPS = 2,
    PALLET_V3_INSTRUCTIONS = 3,
    PALLET_V4_CODES = 4,
    PALLET_V5_SELECT = 5,
    PALLET_VERSION = PALLET_V5_SELECT,
    MULTI_PALLET_VERSION = 1, // one layout so far
};
// Also a marker that AddItem tests: a box whose product code still equals this text takes product
// and counts from the pallet it is put on.
const char* const kUnknown = "UNKNOWN";

// Gives a record its starting values. The UNKNOWN code matters beyond display, since it lets
// AddItem fill the box in; the pallet itself clears some of these texts again in InitializePallet.
void DefaultItem(CTobrelItemFields& item)
{
    for (std::string* p : {&item.m_strCode, &item.m_strName, &item.m_strBatch, &item.m_strArea,
                           &item.m_strTruck, &item.m_strStore, &item.m_strSlipNo})
        *p = kUnknown;
    item.m_aCounts[0] = item.m_aCounts[1] = item.m_aCounts[2] = 1;
    item.m_nQuantity = 0;
}

// Reads an owned list of dummy records; a damaged file cannot make the list hold a null.
void SerializeItems(CArchive& ar, std::vector<CGLDummyElement*>& items)
{
    if (ar.IsStoring())
    {
        ar.WriteObjectList(items);
        return;
    }
    // The list owns its items, so those held before the read are freed here; nothing else would
    // delete them once the list is filled from the archive.
    CTobrelDummyPallet::DeleteListObjects(items);
    ar.ReadOwnedObjectList(items);
    std::erase(items, nullptr);
}

// The items of a stacked pallet: the top layer item by item (from the last one back to the first
// below the top layer's base), the layers below as one block of the last item's colour. With
// bSelect, items above fLimit are not drawn and the block stops at it.
void DrawStackedItems(const std::vector<CGLDummyElement*>& items, const CTobrelStacking& stacking,
                      float fLength, float fWidth, bool bSelect, float fLimit, int bForce,
                      int bSetColor, int nIgnored)
{
    if (items.empty())
        return;
    // The middle of the item decides, not its top: with a limit of 1.0, an item 0.4 high standing
    // at 0.7 has its middle at 0.9 and is drawn, while one standing at 0.9 has it at 1.1 and is
    // hidden.
    auto hidden = [&](CGLDummyElement* p)
    {
        float afPos[3];
        p->GetPosition(afPos);
        return bSelect && afPos[1] + p->GetHeight() / 2.0f > fLimit;
    };
    // The cursor height is the base of the layer being filled. With nine items of height 0.2 to a
    // layer and 20 items, it is 0.4: items 20 and 19 are drawn singly, and the 18 below become one
    // block 0.4 high.
    const float fTopBase = stacking.m_fCursorY;
    for (auto it = items.rbegin(); it != items.rend(); ++it)
    {
        float afPos[3];
        (*it)->GetPosition(afPos);
        // Ending at the first lower item relies on the list being in stacking order, with heights
        // that never fall. The comparison needs no tolerance, because StepStacking gives the
        // cursor itself out as the item's height.
        if (afPos[1] < fTopBase)
            break;
        if (!hidden(*it))
            (*it)->Draw(bForce, bSetColor, nIgnored);
    }
    // At cursor height 0 there is only one layer, already drawn item by item, so no block is
    // needed.
    if (fTopBase <= 0.0f)
        return;
    if (bSetColor)
    {
        float afColor[3];
        items.back()->GetColor(afColor);
        const GLfloat af[4] = {afColor[0], afColor[1], afColor[2], 1.0f};
        // Both calls are needed for the colour to show either way: OpenGL uses the current colour
        // with lighting off and the material with lighting on.
        glColor3fv(af);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, af);
    }
    const float fBlock = bSelect ? std::min(fTopBase, fLimit) : fTopBase;
    DrawBoxOnBase(fLength - 2.0f * stacking.m_fMarginX, fBlock, fWidth - 2.0f * stacking.m_fMarginZ,
                  1);
}
} // namespace

// ---- Dummy box ----

CTobrelDummyBox::CTobrelDummyBox(float x, float y, float z, const std::string& strName,
                                 float fLength, float fHeight, float fWidth, float r, float g,
                                 float b)
{
    CTobrelDummyBox::Initialize();
    m_fPosition[0] = x;
    m_fPosition[1] = y;
    m_fPosition[2] = z;
    m_strName = strName;
    m_fLength = fLength;
    m_fHeight = fHeight;
    m_fWidth = fWidth;
    SetColor(r, g, b);
}

// Resets the item fields as well, so code that fills in a box has to call this before setting
// them, as the constructors do.
void CTobrelDummyBox::Initialize()
{
    CGLDummyElement::Initialize();
    DefaultItem(m_Item);
}

void CTobrelDummyBox::Serialize(CArchive& ar)
{
    CGLDummyElement::Serialize(ar);
    ar.SerializeVersion(DUMMY_BOX_VERSION, CArchive::EVERY_VERSION,
                        "CTobrelDummyBox"); // read and ignored
    // Reading and writing run through these same lines, so their order is the layout of the
    // record. The record holds two of the three counts and no batch, area, truck, store or slip
    // text.
    ar.Field(m_Item.m_strCode);
    ar.Field(m_Item.m_strName);
    ar.Field(m_Item.m_nQuantity);
    ar.Field(m_Item.m_aCounts[0]);
    ar.Field(m_Item.m_aCounts[2]);
}

// Adds the product, the counts and the batch to what the base class copies. Area, track, store and
// slip number are not copied; a part split off gets them from the instruction in PickupPallet. A
// target of another kind gets the base part only.
void CTobrelDummyBox::CopyTo(CGLDummyElement* pOther) const
{
    CGLDummyElement::CopyTo(pOther);
    auto* p = dynamic_cast<CTobrelDummyBox*>(pOther);
    if (p == nullptr)
        return;
    p->SetProductCode(GetProductCode());
    p->SetProductName(GetProductName());
    p->SetQuantity(GetQuantity());
    p->SetPackCount(GetPackCount());
    p->SetPiecesPerBox(GetPiecesPerBox());
    p->SetBatchNo(GetBatchNo());
}

// The new box has the name, size and colour but lies at the origin with default item fields;
// SplitItem calls CopyTo for the rest and AddItem gives it its place. The caller owns it.
CTobrelDummyBox* CTobrelDummyBox::Clone() const
{
    return new CTobrelDummyBox(0.0f, 0.0f, 0.0f, m_strName, m_fLength, m_fHeight, m_fWidth,
                               m_fColor[0], m_fColor[1], m_fColor[2]);
}

void CTobrelDummyBox::Draw(int bForce, int bSetColor, int /*nIgnored*/) const
{
    if (!bForce && !m_bVisible)
        return;
    glPushMatrix();
    // OpenGL applies the last call to the box first, so the box is turned about its own base point
    // and moved to its place afterwards. Translating after the rotations would swing it around the
    // pallet's origin instead.
    glTranslatef(m_fPosition[0], m_fPosition[1], m_fPosition[2]);
    if (m_fRotation[0] != 0.0f)
        glRotatef(m_fRotation[0], 1.0f, 0.0f, 0.0f);
    if (m_fRotation[1] != 0.0f)
        glRotatef(m_fRotation[1], 0.0f, 1.0f, 0.0f);
    if (m_fRotation[2] != 0.0f)
        glRotatef(m_fRotation[2], 0.0f, 0.0f, 1.0f);
    if (bSetColor)
    {
        const GLfloat af[4] = {m_fColor[0], m_fColor[1], m_fColor[2], 1.0f};
        glColor3fv(af);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, af);
    }
    DrawBoxOnBase(m_fLength, m_fHeight, m_fWidth, 1);
    glPopMatrix();
}

// ---- Stacking state ----

void CTobrelStacking::Serialize(CArchive& ar)
{
    // This order is the layout inside a dummy pallet's record. CTobrelPallet::Serialize writes its
    // stacking fields in another order and without the mark and the note, so neither code can
    // stand in for the other.
    for (float* pf :
         {&m_fLayerHeight, &m_fRowDepth, &m_fRowRemaining, &m_fHeightRemaining, &m_fWidthRemaining,
          &m_fCursorX, &m_fCursorY, &m_fCursorZ, &m_fGapX, &m_fGapZ, &m_fMarginX, &m_fMarginZ})
        ar.Field(*pf);
    ar.Field(m_bLimit);
    ar.Field(m_nMark);
    ar.Field(m_strNote);
}

// ---- Dummy pallet ----

CTobrelDummyPallet::CTobrelDummyPallet(float x, float y, float z, const std::string& strName,
                                       float fLength, float fHeight, float fWidth, float r, float g,
                                       float b)
    : CTobrelDummyBox(x, y, z, strName, fLength, fHeight, fWidth, r, g, b)
{
    // The base constructor runs only the box's Initialize, because the object is not yet a dummy
    // pallet at that time; the stacking state is therefore set here.
    m_Stacking = {};
}

// Makes a record of a model element. Initialize comes first, as it resets fields that are set
// below.
CTobrelDummyPallet::CTobrelDummyPallet(CGLElement& box)
{
    CTobrelDummyPallet::Initialize();
    m_strName = box.m_strName;
    m_strText2 = box.GetBarCode();
    m_strText3 = box.GetDestination();
    // The axes change places here: a record keeps its height in the second position and its depth
    // in the third, while the element has its height in m_fPositionZ. The turn about the element's
    // vertical axis goes to the second rotation for the same reason.
    m_fPosition[0] = box.GetLocalX();
    m_fPosition[1] = box.m_fPositionZ;
    m_fPosition[2] = box.m_fPositionY;
    m_fRotation[1] = box.GetLocalRotationZ();
    m_fLength = box.m_fLength;
    m_fWidth = box.m_fWidth;
    m_fHeight = box.m_fHeight;
    SetColor(box.m_fColor1R, box.m_fColor1G, box.m_fColor1B);
}

// The items are left out on purpose of ownership: each dummy pallet deletes its list in the
// destructor, so a copied list of pointers would be deleted twice. The copy has the stacking state
// but no items.
CTobrelDummyPallet::CTobrelDummyPallet(const CTobrelDummyPallet& other)
    : CTobrelDummyBox(other), m_Stacking(other.m_Stacking)
{
}

// The target keeps its own items and takes over the box fields and the stacking state only, for
// the same ownership reason as in the copy constructor.
CTobrelDummyPallet& CTobrelDummyPallet::operator=(const CTobrelDummyPallet& other)
{
    if (this != &other)
    {
        CTobrelDummyBox::operator=(other);
        m_Stacking = other.m_Stacking;
    }
    return *this;
}

CTobrelDummyPallet::~CTobrelDummyPallet()
{
    DeleteListObjects(m_Items);
}

// Shared by the dummy pallet, the pallet and the list reader. The list is cleared after the
// deletes, so a second call does nothing; null entries are harmless to delete.
void CTobrelDummyPallet::DeleteListObjects(std::vector<CGLDummyElement*>& list)
{
    for (CGLDummyElement* p : list)
        delete p;
    list.clear();
}

void CTobrelDummyPallet::Initialize()
{
    CTobrelDummyBox::Initialize();
    m_Stacking = {};
    DeleteListObjects(m_Items);
}

void CTobrelDummyPallet::Serialize(CArchive& ar)
{
    CTobrelDummyBox::Serialize(ar);
    // The format's version 1 record, unless a barcode or destination was given that it would lose.
    const bool bTexts = !m_strText2.empty() || !m_strText3.empty();
    const int nVer = ar.SerializeVersion(bTexts ? DUMMY_PALLET_V2_TEXTS : DUMMY_PALLET_V1,
                                         DUMMY_PALLET_VERSION, "CTobrelDummyPallet");
    m_Stacking.Serialize(ar);
    SerializeItems(ar, m_Items);
    // The texts stand after the items, at the end of the record, so a version 1 record has the
    // same layout up to this point and simply ends earlier.
    ar.Field(nVer, DUMMY_PALLET_V2_TEXTS, m_strText2);
    ar.Field(nVer, DUMMY_PALLET_V2_TEXTS, m_strText3);
}

void CTobrelDummyPallet::CopyTo(CGLDummyElement* pOther) const
{
    if (auto* p = dynamic_cast<CTobrelDummyPallet*>(pOther))
        p->m_Stacking = m_Stacking;
}

CTobrelDummyBox* CTobrelDummyPallet::Clone() const
{
    return new CTobrelDummyPallet(0.0f, 0.0f, 0.0f, m_strName, m_fLength, m_fHeight, m_fWidth,
                                  m_fColor[0], m_fColor[1], m_fColor[2]);
}

void CTobrelDummyPallet::Draw(int bForce, int bSetColor, int nIgnored) const
{
    if (!bForce && !m_bVisible)
        return;
    glPushMatrix();
    glTranslatef(m_fPosition[0], m_fPosition[1], m_fPosition[2]);
    if (m_fRotation[0] != 0.0f)
        glRotatef(m_fRotation[0], 1.0f, 0.0f, 0.0f);
    if (m_fRotation[1] != 0.0f)
        glRotatef(m_fRotation[1], 0.0f, 1.0f, 0.0f);
    if (m_fRotation[2] != 0.0f)
        glRotatef(m_fRotation[2], 0.0f, 0.0f, 1.0f);
    glPushMatrix();
    // The items stand a fifteenth of the height above the base, as on the full pallet in
    // DrawItems. The inner matrix pair keeps this lift away from the walls drawn below.
    glTranslatef(0.0f, m_fHeight / 15.0f, 0.0f);
    // With bSelect false the limit passed here has no effect: items above the walls are drawn too.
    DrawStackedItems(m_Items, m_Stacking, m_fLength, m_fWidth, false, m_fHeight, bForce, bSetColor,
                     nIgnored);
    glPopMatrix();
    // Set after the items, since drawing them leaves their colours behind.
    if (bSetColor)
    {
        const GLfloat af[4] = {m_fColor[0], m_fColor[1], m_fColor[2], 1.0f};
        glColor3fv(af);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, af);
    }
    const float t = 0.02f;
    // The walls lie inside the outline: at length 1 the end walls are centred at -0.49 and 0.49,
    // which puts their outer faces at -0.5 and 0.5.
    for (int nSide : {-1, 1})
    {
        glPushMatrix();
        glTranslatef(nSide * (m_fLength - t) / 2.0f, 0.0f, 0.0f);
        DrawBoxOnBase(t, m_fHeight, m_fWidth, 1);
        glPopMatrix();
        glPushMatrix();
        glTranslatef(0.0f, 0.0f, nSide * (m_fWidth - t) / 2.0f);
        DrawBoxOnBase(m_fLength, m_fHeight, t, 1);
        glPopMatrix();
    }
    DrawBoxOnBase(m_fLength, m_fHeight, m_fWidth, 1);
    glPopMatrix();
}

// ---- Pallet ----

CTobrelPallet::CTobrelPallet(float x, float z, float y, const std::string& strName, int nNumber,
                             CElementDocServices* pDocument)
{
    // Called before the arguments are stored, so that the defaults cannot overwrite them.
    // InitializeElement does the same setup after the base class's own.
    InitializePallet();
    SetPosition(x, z, y);
    m_strName = strName;
    m_nId = nNumber;
    m_pDocument = pDocument;
}

// Frees what the pallet owns by plain pointer, the items and the instructions. The customer
// entries free themselves, and the loads in m_WorkList are model elements that are not deleted
// here.
CTobrelPallet::~CTobrelPallet()
{
    DeleteItems();
    FreeInstructions();
}

void CTobrelPallet::DeleteItems()
{
    CTobrelDummyPallet::DeleteListObjects(m_Items);
}

void CTobrelPallet::FreeInstructions()
{
    for (CMessage* p : m_Instructions)
        delete p;
    m_Instructions.clear();
}

void CTobrelPallet::InitializeElement()
{
    CGLElement::InitializeElement();
    InitializePallet();
}

// Sets a pallet of 1 by 1 by 1 with an empty stacking state. It leaves m_Items alone, so a caller
// that resets a filled pallet has to deal with the items itself, as
// CTobrelMultiPallet::InitializeElement does.
void CTobrelPallet::InitializePallet()
{
    m_fLength = m_fWidth = m_fHeight = 1.0f;
    SetColor1(0.8f, 0.2f, 0.4f);
    m_fRoomLength = 10.0f;
    m_nBank = 1;
    m_nBay = 3;
    m_nLevel = 3;
    SetPlacedDevice(1);
    m_bSelect = 1;
    m_Stacking = {};
    // These are the values Relayout would work out for size 1 and margin 0.03: 1 - 2 * 0.03 = 0.94
    // left in a row and in width, with the cursor at the margin. A changed default size or margin
    // has to be carried into them.
    m_Stacking.m_fRowRemaining = 0.94f;
    m_Stacking.m_fHeightRemaining = 1.0f;
    m_Stacking.m_fWidthRemaining = 0.94f;
    m_Stacking.m_fCursorX = 0.03f;
    m_Stacking.m_fCursorZ = 0.03f;
    m_Stacking.m_fGapX = m_Stacking.m_fGapZ = 0.01f;
    m_Stacking.m_fMarginX = m_Stacking.m_fMarginZ = 0.03f;
    m_nVersion = PALLET_VERSION;
    DefaultItem(m_Item);
    // Unlike a box, a pallet starts with these texts empty; only its product code and name stay
    // UNKNOWN.
    for (std::string* p : {&m_Item.m_strBatch, &m_Item.m_strArea, &m_Item.m_strTruck,
                           &m_Item.m_strStore, &m_Item.m_strSlipNo})
        p->clear();
    m_Item.m_aCounts[1] = 0;
}

void CTobrelPallet::AddClassProperties(CPropertyList& list)
{
    CGLElement::AddClassProperties(list);
    // The removals follow the base call because that call adds these properties. The pallet is
    // drawn with its first colour and fixed greys only.
    RemoveColor2Properties(list);
    RemoveColor3Properties(list);
    RemovePowerProperty(list);
    using T = CTobrelPallet;
    AddBoolProperty(list, "Limit", &T::GetLimit, &T::SetLimit);
    AddBoolProperty(list, "Select", &T::GetSelect, &T::SetSelect);
    AddIntProperty(list, "Bank", &CGLElement::GetBank, &CGLElement::SetBank);
    AddIntProperty(list, "Bay", &CGLElement::GetBay, &CGLElement::SetBay);
    AddIntProperty(list, "Level", &CGLElement::GetLevel, &CGLElement::SetLevel);
    AddStringProperty(list, "DestinationElementName", &CGLElement::GetDestination,
                      &T::SetDestinationElementName);
}

void CTobrelPallet::ShowContextMenu()
{
    TrackElementMenu(m_pParentDevice != nullptr ? 4 : 3, 461, nullptr);
}

void CTobrelPallet::Copy(CGLElement* /*pTarget*/)
{
    ShowMessageBox("CTobrelPallet::Copy() not implemented!", MB_OK);
}

CGLElement* CTobrelPallet::Create()
{
    ShowMessageBox("CTobrelPallet::Create() not implemented!", MB_OK);
    return nullptr;
}

float CTobrelPallet::GetSpeed()
{
    // A pallet carried by a device does not move on its own.
    return !IsPowerOff() && m_pParentDevice == nullptr ? m_fSpeed : 0.0f;
}

// A new size changes the rows and layers, so each size setter places all items again from the
// first.
void CTobrelPallet::SetLength(float f)
{
    m_fLength = f;
    Relayout();
}

void CTobrelPallet::SetHeight(float f)
{
    m_fHeight = f;
    Relayout();
}

void CTobrelPallet::SetWidth(float f)
{
    m_fWidth = f;
    Relayout();
}

// ---- Stacking ----

namespace
{
// One stacking step on a state: the place of an item of the given sizes on a pallet of length L
// and width W. False when the item would stand above the height left and the limit is set.
bool StepStacking(CTobrelStacking& s, float L, float W, float len, float wid, float hgt, float& x,
                  float& y, float& z)
{
    // An item has to leave some room over, as an exact fit starts a new row. On a length of 1 with
    // margin 0.03 and gap 0.01, items 0.3 long use 0.31 each: 0.94, 0.63 and 0.32 are enough for
    // three, and the 0.01 left sends the fourth to the next row.
    if (len + s.m_fGapX >= s.m_fRowRemaining)
    {
        // The next row begins behind the deepest item of the row just closed, so items of
        // different widths in a row do not reach into the next one.
        s.m_fCursorZ += s.m_fGapZ + s.m_fRowDepth;
        s.m_fWidthRemaining -= s.m_fGapZ + s.m_fRowDepth;
        s.m_fRowDepth = 0.0f;
        s.m_fCursorX = s.m_fMarginX;
        s.m_fRowRemaining = L - 2.0f * s.m_fMarginX;
        // Tested only when a row is opened, after the closed row has been taken off. With width 1
        // and items 0.3 wide, 0.63 and then 0.32 remain, enough for 0.31, and after the third row
        // 0.01 starts a new layer: nine items to a layer.
        if (s.m_fGapZ + wid >= s.m_fWidthRemaining)
        {
            s.m_fCursorX = s.m_fMarginX;
            s.m_fRowRemaining = L - 2.0f * s.m_fMarginX;
            s.m_fCursorZ = s.m_fMarginZ;
            s.m_fWidthRemaining = W - 2.0f * s.m_fMarginZ;
            // The layer rises by its tallest item, and the same amount goes off the height left.
            s.m_fCursorY += s.m_fLayerHeight;
            s.m_fHeightRemaining -= s.m_fLayerHeight;
            s.m_fLayerHeight = 0.0f;
            // The height is tested only when a layer is begun, and only with the limit set. On a
            // height of 1 with items 0.4 high, the second layer has 0.6 left and is allowed, the
            // third has 0.2 and is refused. Without the limit the stack grows on and the height
            // left turns negative.
            if (hgt >= s.m_fHeightRemaining && s.m_bLimit)
                return false;
        }
    }
    // The cursor counts from the pallet's corner, but an item's position is its centre measured
    // from the pallet's centre. The first item 0.3 long on length 1 gets 0.15 + 0.03 - 0.5 =
    // -0.32, the second, with the cursor at 0.34, gets -0.01.
    x = len / 2.0f + s.m_fCursorX - L / 2.0f;
    z = wid / 2.0f + s.m_fCursorZ - W / 2.0f;
    y = s.m_fCursorY;
    s.m_fCursorX += len + s.m_fGapX;
    s.m_fRowRemaining -= len + s.m_fGapX;
    s.m_fRowDepth = std::max(s.m_fRowDepth, wid);
    s.m_fLayerHeight = std::max(s.m_fLayerHeight, hgt);
    return true;
}
} // namespace

// Takes one place from the pallet's own stacking state, without adding the item to the list or
// moving it. x, y and z are set only when it returns 1, and y is the height.
int CTobrelPallet::PlaceItem(CGLDummyElement* pItem, float& x, float& y, float& z)
{
    if (StepStacking(m_Stacking, m_fLength, m_fWidth, pItem->GetLength(), pItem->GetWidth(),
                     pItem->GetHeight(), x, y, z))
        return 1;
    m_fRoomLength = -1.0f;
    return 0;
}

// Runs the step on a copy, so asking does not use up the place. The parameters come as length,
// height, width, while StepStacking wants length, width, height; three floats in the wrong order
// would still compile.
bool CTobrelPallet::HasPlaceFor(float fLength, float fHeight, float fWidth) const
{
    CTobrelStacking s = m_Stacking;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    return StepStacking(s, m_fLength, m_fWidth, fLength, fWidth, fHeight, x, y, z);
}

// Returning 1 means the pallet owns the item from now on; on 0 the caller still owns it, with its
// position and counts untouched, because the place is sought before anything is changed.
int CTobrelPallet::AddItem(CGLDummyElement* pItem)
{
    if (pItem == nullptr)
        return 0;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    if (!PlaceItem(pItem, x, y, z))
        return 0;
    if (auto* pBox = CachedCast<CTobrelDummyBox>(pItem)) // asked for every item stacked
    {
        // Has to precede the sum below: a box of unknown product gets the pallet's pieces per box
        // as its quantity, and that number is what the total must grow by. With 12 pieces per box,
        // the total rises by 12.
        if (pBox->GetProductCode() == kUnknown)
        {
            pBox->SetProductCode(GetProductCode());
            pBox->SetQuantity(GetPiecesPerBox());
            pBox->SetPiecesPerBox(GetPiecesPerBox());
            pBox->SetPackCount(GetPackCount());
        }
        m_Item.m_nQuantity += pBox->GetQuantity();
    }
    // The names differ from the local ones: y from the stacking is the height and goes to Z, z is
    // the depth and goes to Y.
    pItem->SetPositionX(x);
    pItem->SetPositionZ(y);
    pItem->SetPositionY(z);
    m_Items.push_back(pItem);
    return 1;
}

// Sets the cursor back to the first place and stacks the items again in list order, so a gap left
// by a taken item closes. Limit, gaps, margins and mark are kept. An item refused under the limit
// stays in the list with its former position.
void CTobrelPallet::Relayout()
{
    CTobrelStacking& s = m_Stacking;
    s.m_fCursorX = s.m_fMarginX;
    s.m_fCursorY = 0.0f;
    s.m_fCursorZ = s.m_fMarginZ;
    s.m_fHeightRemaining = m_fHeight;
    s.m_fRowRemaining = m_fLength - 2.0f * s.m_fMarginX;
    s.m_fRowDepth = 0.0f;
    s.m_fLayerHeight = 0.0f;
    s.m_fWidthRemaining = m_fWidth - 2.0f * s.m_fMarginZ;
    for (CGLDummyElement* p : m_Items)
    {
        float x = 0.0f, y = 0.0f, z = 0.0f;
        if (PlaceItem(p, x, y, z))
        {
            p->SetPositionX(x);
            p->SetPositionZ(y);
            p->SetPositionY(z);
        }
    }
}

// Sums the items anew, counting one piece for an item that is not a box. Needed whenever items
// leave, as AddItem only ever adds to the total.
void CTobrelPallet::RecountQuantity()
{
    int n = 0;
    for (CGLDummyElement* p : m_Items)
    {
        auto* pBox = dynamic_cast<CTobrelDummyBox*>(p);
        n += pBox != nullptr ? pBox->GetQuantity() : 1;
    }
    m_Item.m_nQuantity = n;
}

// Divides one record in two: with 10 pieces and n = 4 the item keeps 6 and the new record has 4.
// The caller sees to it that n is below the item's quantity and owns the result, which is on no
// pallet yet. Null means the item is not a box, and nothing has changed.
CTobrelDummyBox* CTobrelPallet::SplitItem(CGLDummyElement* pItem, int n)
{
    auto* pBox = dynamic_cast<CTobrelDummyBox*>(pItem);
    if (pBox == nullptr)
        return nullptr;
    CTobrelDummyBox* pClone = pBox->Clone();
    pBox->CopyTo(pClone);
    pBox->SetQuantity(pBox->GetQuantity() - n);
    // After CopyTo, which may have brought over the quantity of the whole item.
    pClone->SetQuantity(n);
    return pClone;
}

// Looks at the front instruction only and leaves it in the queue. On false, bd is untouched, so
// callers have to check the result before using it.
bool CTobrelPallet::ReadBarDest(SBarDest& bd) const
{
    if (m_Instructions.empty() || m_Instructions.front()->GetCommand() != "SET_BARDEST")
        return false;
    const CMessage& m = *m_Instructions.front();
    const std::string strCode = m.GetStringParam("Code");
    const std::size_t nFirst = strCode.find(';');
    bd.m_strBarCode = strCode.substr(0, nFirst);
    if (nFirst != std::string::npos)
    {
        const std::size_t nSecond = strCode.find(';', nFirst + 1);
        // Takes the text between the first two semicolons and ignores anything after the second.
        // For "123;RACK2;x" they are at 3 and 9, so 5 characters from position 4 give RACK2. With
        // one semicolon the rest of the text is the destination; with none it is not set.
        bd.m_strDestination = strCode.substr(
            nFirst + 1, nSecond == std::string::npos ? std::string::npos : nSecond - nFirst - 1);
    }
    bd.m_strBatch = m.GetStringParam("BatchNo");
    bd.m_strArea = m.GetStringParam("AreaCode");
    bd.m_strTrack = m.GetStringParam("TrackCode");
    bd.m_strStore = m.GetStringParam("StoreCode");
    bd.m_strDenNo = m.GetStringParam("DenNo");
    return true;
}

namespace
{
// All five arguments are strings, so the compiler does not notice two of them exchanged; keep the
// order batch, area, track, store, slip number at the calls.
void ApplyCodes(CTobrelDummyBox& box, const std::string& strBatch, const std::string& strArea,
                const std::string& strTrack, const std::string& strStore,
                const std::string& strDenNo)
{
    box.SetBatchNo(strBatch);
    box.SetAreaCode(strArea);
    box.SetTrackCode(strTrack);
    box.SetStoreCode(strStore);
    box.SetDenNo(strDenNo);
}
} // namespace

// Moves up to n pieces from the top of this pallet to the target and returns how many went over.
// With items of 5 pieces and n = 7, the last item moves whole, the one below is split into 3 and
// 2, and the result is 7. Fewer come back when the items run out or the target refuses; n of 0 or
// less moves nothing.
int CTobrelPallet::PickupPallet(CTobrelPallet* pTarget, int n)
{
    SBarDest bd;
    const bool bApply = ReadBarDest(bd);
    const int nRequested = n;
    auto applyAll = [&](CTobrelDummyBox& box)
    {
        if (!bApply)
            return;
        box.SetText15(bd.m_strBarCode);
        box.SetText16(bd.m_strDestination);
        ApplyCodes(box, bd.m_strBatch, bd.m_strArea, bd.m_strTrack, bd.m_strStore, bd.m_strDenNo);
    };
    auto traceError = [this]()
    {
        if (m_pDocument != nullptr)
            m_pDocument->TraceEvent(LogTextPickupPalletError(), 1, 12, this);
    };
    while (n > 0)
    {
        if (pTarget == nullptr)
        {
            traceError();
            break;
        }
        if (m_Items.empty())
            break;
        CGLDummyElement* pItem = m_Items.back();
        auto* pBox = dynamic_cast<CTobrelDummyBox*>(pItem);
        if (pBox != nullptr && pBox->GetQuantity() > n)
        {
            CTobrelDummyBox* pPart = SplitItem(pBox, n);
            if (pPart != nullptr && pTarget->AddItem(pPart))
            {
                applyAll(*pPart);
                n = 0;
            }
            else
            {
                // A part the target cannot take goes back into the item.
                if (pPart != nullptr)
                    pBox->SetQuantity(pBox->GetQuantity() + pPart->GetQuantity());
                delete pPart;
                traceError();
            }
            break;
        }
        // The whole item moves; one the target cannot take stays here. Its pieces are counted
        // before the target, taking an item of unknown product, gives it its own count.
        const int nPieces = pBox != nullptr ? pBox->GetQuantity() : 1;
        if (!pTarget->AddItem(pItem))
            break;
        // Removed only once the target has it, so a refused item is never on neither pallet. From
        // here on the target owns it.
        m_Items.pop_back();
        n -= nPieces;
        if (pBox != nullptr)
            applyAll(*pBox);
        else if (bApply)
        {
            pItem->SetText15(bd.m_strBarCode);
            pItem->SetText16(bd.m_strDestination);
        }
    }
    // Places and total of this pallet are worked out again; the target's were brought up to date
    // by its own AddItem.
    Relayout();
    RecountQuantity();
    // Clears the mark, which DrawPalletBody shows as a grey tag.
    m_Stacking.m_nMark = 0;
    return nRequested - n;
}

// Labels the other pallet and its first items from this pallet's product and front instruction; no
// item moves. It returns 0 only when there is nothing to label, and 1 even without an instruction.
int CTobrelPallet::ApplyBarDest(CTobrelPallet* pOther, int n)
{
    if (pOther == nullptr || pOther->m_Items.empty())
        return 0;
    // Without a "SET_BARDEST" instruction only the product passes: the barcodes, destinations
    // and codes stay as they are.
    SBarDest bd;
    const bool bApply = ReadBarDest(bd);
    // At least one item and at most all: with 5 items, n = 0 labels one, n = 3 labels three and n
    // = 9 labels five. They are counted from the front of the list, the items stacked first.
    const std::size_t nCount =
        std::min(pOther->m_Items.size(), static_cast<std::size_t>(std::max(n, 1)));
    for (std::size_t i = 0; i < nCount; ++i)
    {
        CGLDummyElement* p = pOther->m_Items[i];
        if (bApply)
        {
            p->SetText15(bd.m_strBarCode);
            p->SetText16(bd.m_strDestination);
        }
        if (auto* pBox = dynamic_cast<CTobrelDummyBox*>(p))
        {
            pBox->SetProductCode(GetProductCode());
            pBox->SetProductName(GetProductName());
            if (bApply)
                ApplyCodes(*pBox, bd.m_strBatch, bd.m_strArea, bd.m_strTrack, bd.m_strStore,
                           bd.m_strDenNo);
        }
    }
    // The pallet's own labels change even when only some of its items were labelled.
    pOther->SetProductCode(GetProductCode());
    pOther->SetProductName(GetProductName());
    if (bApply)
    {
        pOther->SetBarCode(bd.m_strBarCode);
        pOther->SetDestinationElementName(bd.m_strDestination);
        CTobrelItemFields& other = pOther->m_Item;
        other.m_strBatch = bd.m_strBatch;
        other.m_strArea = bd.m_strArea;
        // Two codes go under other names in the item fields: the track code into m_strTruck and
        // the slip number DenNo into m_strSlipNo.
        other.m_strTruck = bd.m_strTrack;
        other.m_strStore = bd.m_strStore;
        other.m_strSlipNo = bd.m_strDenNo;
    }
    Relayout();
    RecountQuantity();
    m_Stacking.m_nMark = 0;
    return 1;
}

CGLElement* CTobrelPallet::TakeTopItem()
{
    // Without a document no element can be made of the item: it stays on the pallet.
    if (m_Items.empty() || m_pDocument == nullptr)
        return nullptr;
    CGLDummyElement* pItem = m_Items.back();
    m_Items.pop_back();
    CGLElement* pMade = nullptr;
    CTobrelDummyMaker& maker = TobrelDummyMaker();
    // Tested before the plain box, because a dummy pallet is also a dummy box and would otherwise
    // be made into a box element.
    if (auto* pDummyPallet = dynamic_cast<CTobrelDummyPallet*>(pItem))
    {
        CTobrelPallet* pPallet = maker.MakePalletFromDummyPallet(pDummyPallet, m_pDocument);
        // Form 3 has four side walls and draws its items as a stack, like the dummy pallet it
        // comes from.
        if (pPallet != nullptr)
            pPallet->SetForm(3);
        pMade = pPallet;
    }
    else if (auto* pBox = dynamic_cast<CTobrelDummyBox*>(pItem))
        pMade = maker.MakeBoxFromDummy(pBox, m_pDocument);
    else
        delete pItem;
    Relayout();
    RecountQuantity();
    return pMade;
}

// A refused box is deleted when this returns, since pBox still owns it; with AddItem the caller
// would keep it.
bool CTobrelPallet::AddDummyBox(std::unique_ptr<CTobrelDummyBox> pBox)
{
    if (pBox == nullptr || !AddItem(pBox.get()))
        return false;
    pBox.release(); // the item list has it
    return true;
}

void CTobrelPallet::CopyIdentity(const CTobrelDummyBox& box)
{
    // Texts only: the pallet's counts (boxes per pallet, pieces per box) and total stay its own.
    const CTobrelItemFields& from = box.m_Item;
    m_Item.m_strCode = from.m_strCode;
    m_Item.m_strName = from.m_strName;
    m_Item.m_strBatch = from.m_strBatch;
    m_Item.m_strArea = from.m_strArea;
    m_Item.m_strTruck = from.m_strTruck;
    m_Item.m_strStore = from.m_strStore;
    m_Item.m_strSlipNo = from.m_strSlipNo;
    // Text 16 is where PickupPallet and ApplyBarDest put the destination of an item.
    SetDestination(box.GetText16());
}

// The pallet owns the message from here on and deletes it in FreeInstructions. Instructions queue
// up in order of arrival, and a "SET_BARDEST" takes effect only while it is at the front.
void CTobrelPallet::ReceiveTransportInstruction(CMessage* pMessage)
{
    if (pMessage != nullptr)
        m_Instructions.push_back(pMessage);
}

// ---- Record ----

void CTobrelPallet::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    // A newer record is refused: fields it adds would be read as the item list.
    const int nVer = ar.SerializeVersion(PALLET_VERSION, "CTobrelPallet");
    // The cursor is stored with the items, so stacking goes on after a load where it stopped, with
    // no Relayout. The mark and the note are not part of this record.
    CTobrelStacking& s = m_Stacking;
    ar.Field(s.m_bLimit);
    for (float* pf :
         {&s.m_fCursorX, &s.m_fCursorY, &s.m_fCursorZ, &s.m_fRowRemaining, &s.m_fHeightRemaining,
          &s.m_fWidthRemaining, &s.m_fRowDepth, &s.m_fLayerHeight})
        ar.Field(*pf);
    ar.Field(m_Item.m_strCode);
    ar.Field(m_Item.m_strName);
    ar.Field(m_Item.m_nQuantity);
    ar.Field(m_Item.m_aCounts[0]);
    ar.Field(m_Item.m_aCounts[2]);
    for (float* pf : {&s.m_fGapX, &s.m_fGapZ, &s.m_fMarginX, &s.m_fMarginZ})
        ar.Field(nVer, PALLET_V2_GAPS, *pf);
    for (std::string* p : {&m_Item.m_strBatch, &m_Item.m_strArea, &m_Item.m_strTruck,
                           &m_Item.m_strStore, &m_Item.m_strSlipNo})
        ar.Field(nVer, PALLET_V4_CODES, *p);
    // The version 4 codes stand before these version 3 instructions, so the order in the record is
    // not the order of versions. A version 3 record skips the codes and still has the
    // instructions; moving either block would break reading.
    if (nVer >= PALLET_V3_INSTRUCTIONS)
    {
        if (ar.IsStoring())
            ar.WriteObjectList(m_Instructions);
        else
        {
            FreeInstructions();
            ar.ReadOwnedObjectList(m_Instructions);
            std::erase(m_Instructions, nullptr);
        }
    }
    ar.Field(nVer, PALLET_V5_SELECT, m_bSelect);
    SerializeItems(ar, m_Items);
    m_nVersion = PALLET_VERSION;
    if (ar.IsStoring())
        return;
    // The stacked loads are read with the cage, but not yet whole: their entries are made once
    // the model is read.
    m_CustomerEntries.clear();
    if (CElementRegistryServices* pRegistry = RegistryOf(this))
        pRegistry->AddPostLoadFixup(this);
}

// The customer entries are not in the record, so they are built again from the boxes in
// m_WorkList, in the same order. Clearing first keeps a repeated call from doubling them.
void CTobrelPallet::AfterLoad()
{
    m_CustomerEntries.clear();
    for (CGLElement* pLoad : m_WorkList)
        if (pLoad != nullptr && pLoad->IsKindOf(RUNTIME_CLASS(CTobrelBox)))
        {
            auto pEntry = std::make_unique<CTobrelDummyPallet>(*pLoad);
            CopyCustomerFields(*pEntry);
            m_CustomerEntries.push_back(std::move(pEntry));
        }
}

// ---- Cage ----

int CTobrelPallet::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr || pLoad == this || m_pHeldObject1 != nullptr || IsPowerOff())
        return 0;
    // Asked first so that the text is not put together when nobody listens to the trace.
    if (m_pDocument != nullptr && m_pDocument->IsTraceListening())
        m_pDocument->TraceEvent(LogTextArrivedAtHere(pLoad->GetName()), 0, 1, this);
    m_pHeldObject1 = pLoad;
    pLoad->SetParentDevice(this);
    pLoad->SetLocalPosition(0.0f, 0.0f, 0.0f);
    pLoad->SetPlacedDevice(0);
    // The pallet takes the load over: it leaves the model once the step is done.
    if (m_pDocument != nullptr)
        m_pDocument->RemoveElementLater(pLoad);
    return 1;
}

// Hands out the top item record as a new element, not the last load of m_WorkList; for that one
// there is TakeLastLoad.
CGLElement* CTobrelPallet::PopLastWork()
{
    return TakeTopItem();
}

int CTobrelPallet::StackLoad(CGLElement* pLoad)
{
    if (pLoad == nullptr || pLoad == this)
        return 0;
    // Stacked in layers of the cage's floor, one load high each.
    const int n = GetLoadCount();
    // The load's own height is taken for those below it, so the loads should be equally high. In a
    // cage 2 high, a load 0.5 high with two below it stands at 0.2 + 2 * 0.5 = 1.2.
    pLoad->SetLocalPosition(0.0f, m_fHeight * 0.1f + n * pLoad->GetHeight(), 0.0f);
    pLoad->SetParentDevice(this);
    m_WorkList.push_back(pLoad);
    return 1;
}

// Removes the load stacked last and hands its customer entry to pEntry, or drops the entry if
// pEntry is null. Without a matching entry *pEntry is left as it was. The load still has this
// pallet as its parent device when it is returned.
CGLElement* CTobrelPallet::TakeLastLoad(std::unique_ptr<CTobrelDummyPallet>* pEntry)
{
    if (m_WorkList.empty())
        return nullptr;
    CGLElement* pLoad = m_WorkList.back();
    m_WorkList.pop_back();
    // The entry of a box is the last one bearing its name (names are unique in a model).
    auto it = std::find_if(m_CustomerEntries.rbegin(), m_CustomerEntries.rend(),
                           [pLoad](const std::unique_ptr<CTobrelDummyPallet>& p)
                           { return p->m_strName == pLoad->m_strName; });
    if (it != m_CustomerEntries.rend())
    {
        if (pEntry != nullptr)
            *pEntry = std::move(*it);
        // erase needs a forward iterator, and base() of a reverse iterator points one element
        // behind it. Going one step on first gives the element itself: for the last entry,
        // next(it).base() is the last position, while it.base() would be end().
        m_CustomerEntries.erase(std::next(it).base());
    }
    return pLoad;
}

// Null is refused because TakeLastLoad and OnElementDeleted read the name of every entry without a
// check.
bool CTobrelPallet::AddCustomerEntry(std::unique_ptr<CTobrelDummyPallet> pEntry)
{
    if (pEntry == nullptr)
        return false;
    m_CustomerEntries.push_back(std::move(pEntry));
    return true;
}

const CTobrelDummyPallet* CTobrelPallet::GetCustomerEntry(int i) const
{
    return i >= 0 && i < GetCustomerEntryCount()
               ? m_CustomerEntries[static_cast<std::size_t>(i)].get()
               : nullptr;
}

int CTobrelPallet::ResetForRun()
{
    m_CustomerEntries.clear();
    FreeInstructions();
    DeleteItems();
    // The emptied pallet stacks from its first place again, not above the items it lost.
    Relayout();
    RecountQuantity();
    // The parent device is not told that the pallet is deleted: the pallet stays where it is,
    // and a parent that dropped it would leave it in the model unheld.
    return CGLElement::ResetForRun();
}

void CTobrelPallet::OnElementDeleted(CGLElement* pGone)
{
    if (pGone != nullptr && pGone == m_pHeldObject1)
        m_pHeldObject1 = nullptr;
    // The entry goes only if the element was stacked here. The base class is called last, so the
    // search still sees the work list as it was.
    if (pGone != nullptr &&
        std::find(m_WorkList.begin(), m_WorkList.end(), pGone) != m_WorkList.end())
        std::erase_if(m_CustomerEntries, [pGone](const std::unique_ptr<CTobrelDummyPallet>& p)
                      { return p->m_strName == pGone->m_strName; });
    CGLElement::OnElementDeleted(pGone);
}

// ---- Drawing ----

void CTobrelPallet::DrawItems() const
{
    if (m_Items.empty())
        return;
    glPushMatrix();
    // Lifts the items to about the top of the deck: at height 1 this is 0.067, and DrawPalletBody
    // has the deck from 0.05 to 0.07.
    glTranslatef(0.0f, m_fHeight / 15.0f, 0.0f);
    auto hidden = [this](CGLDummyElement* p)
    {
        float afPos[3];
        p->GetPosition(afPos);
        return m_bSelect && afPos[1] + p->GetHeight() / 2.0f > m_fHeight;
    };
    // Forms 1 and 3 draw the lower layers as one block, which saves drawing hidden items singly;
    // the other forms show each item. With m_bSelect set, both ways leave out items whose middle
    // is above the pallet's height.
    if (m_nForm == 1 || m_nForm == 3)
        DrawStackedItems(m_Items, m_Stacking, m_fLength, m_fWidth, m_bSelect != 0, m_fHeight, 0, 1,
                         0);
    else
    {
        for (CGLDummyElement* p : m_Items)
            if (!hidden(p))
                p->Draw(0, 1, 0);
    }
    glPopMatrix();
}

void CTobrelPallet::DrawPalletBody() const
{
    const float L = m_fLength, H = m_fHeight, W = m_fWidth;
    auto color = [](float r, float g, float b)
    {
        const GLfloat af[4] = {r, g, b, 1.0f};
        glColor3fv(af);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, af);
    };
    auto boxAt = [](float x, float y, float z, float sx, float sy, float sz)
    {
        glPushMatrix();
        glTranslatef(x, y, z);
        DrawBoxOnBase(sx, sy, sz, 1);
        glPopMatrix();
    };
    color(m_fColor1R, m_fColor1G, m_fColor1B);
    // A form without a case of its own, such as 1, gets just the deck that follows the switch.
    switch (m_nForm)
    {
    case 2:
    {
        if (m_pHeldObject1 != nullptr)
        {
            // The held load is turned a quarter and shrunk to 95 percent about its own origin,
            // then lifted. The pallet's colour is set again afterwards, as the load's drawing may
            // have changed it.
            glPushMatrix();
            glTranslatef(0.0f, 0.05f, 0.0f);
            glRotatef(-90.0f, 0.0f, 1.0f, 0.0f);
            glScalef(0.95f, 0.95f, 0.95f);
            m_pHeldObject1->Draw(nullptr);
            glPopMatrix();
            color(m_fColor1R, m_fColor1G, m_fColor1B);
        }
        boxAt(0.0f, 0.05f * H, 0.0f, L, 0.025f * H, W);
        color(0.3f, 0.4f, 0.5f);
        // Posts are 2 percent of the length and width thick and stand inside the corners: at
        // length 1 their centres are at 0.49 either way, so they end at 0.5. The two rails have a
        // square section of tz and end level with the top.
        const float tx = 0.02f * L, tz = 0.02f * W;
        for (int sx : {-1, 1})
            for (int sz : {-1, 1})
                boxAt(sx * (L - tx) / 2.0f, 0.0f, sz * (W - tz) / 2.0f, tx, H, tz);
        for (int sz : {-1, 1})
            boxAt(0.0f, H - tz, sz * (W - tz) / 2.0f, L, tz, tz);
        break; // a roll cage stands on its base: no deck, but the tag of a marked one
    }
    case 0:
        for (float fz : {-W / 3.0f, W / 3.0f})
            boxAt(0.0f, 0.0f, fz, L, 0.05f * H, 0.05f * W);
        break;
    case 3:
    case 4:
        for (int s : {-1, 1})
        {
            boxAt(s * (L - 0.02f) / 2.0f, 0.0f, 0.0f, 0.02f, H, W);
            boxAt(0.0f, 0.0f, s * (W - 0.02f) / 2.0f, L, H, 0.02f);
        }
        break;
    case 5:
        for (int s : {-1, 1})
            boxAt(0.0f, 0.0f, s * (W - 0.02f) / 2.0f, L, H / 3.0f, 0.02f);
        break;
    case 6:
        boxAt(0.0f, 0.0f, (W - 0.02f) / 2.0f, L, H / 7.0f, 0.02f);
        for (int s : {-1, 1})
            boxAt(s * (L - 0.02f) / 2.0f, 0.0f, 0.0f, 0.02f, H / 7.0f, W);
        break;
    default:
        break;
    }
    if (m_nForm != 2)
        boxAt(0.0f, 0.05f * H, 0.0f, L, 0.02f * H, W);
    if (m_Stacking.m_nMark != 0)
    {
        color(0.7f, 0.7f, 0.7f);
        boxAt(-0.1f * L, 0.75f * H, W / 2.0f - m_Stacking.m_fMarginZ, 0.2f * L, 0.125f * H, 0.01f);
    }
}

void CTobrelPallet::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 1, bShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    // Drawn inside the pallet's matrix, because the positions of stacked loads are relative to the
    // pallet.
    if (bChildren)
        for (CGLElement* p : m_WorkList)
            p->Draw(pView);
    if (bShape)
    {
        // Loaded after the children, which may have loaded names of their own; in OpenGL selection
        // the pallet's parts have to answer with the pallet's number.
        glLoadName(static_cast<GLuint>(m_nId));
        DrawItems();
        DrawPalletBody();
    }
    glPopMatrix();
}

// ---- Pallet with named objects ----

CTobrelMultiPallet::~CTobrelMultiPallet()
{
    DeleteObjects();
}

void CTobrelMultiPallet::DeleteObjects()
{
    for (auto& [strName, p] : m_Objects)
        delete p;
    m_Objects.clear();
}

// The base class resets the stacking cursor but keeps the items, so they are deleted here and the
// total is counted down to 0. The named objects stay.
void CTobrelMultiPallet::InitializeElement()
{
    CTobrelPallet::InitializeElement();
    CTobrelDummyPallet::DeleteListObjects(Items());
    RecountQuantity();
}

void CTobrelMultiPallet::Serialize(CArchive& ar)
{
    CTobrelPallet::Serialize(ar);
    ar.SerializeVersion(MULTI_PALLET_VERSION, CArchive::EVERY_VERSION,
                        "CTobrelMultiPallet"); // read and ignored
    ar.Field(m_strText);
    if (ar.IsStoring())
    {
        // The count goes first, then a name and an object for each entry; the reading loop below
        // depends on exactly this order.
        ar.WriteCount(static_cast<std::uint32_t>(m_Objects.size()));
        for (const auto& [strName, p] : m_Objects)
        {
            ar << strName;
            ar.WriteObject(p);
        }
        return;
    }
    // The map owns its objects, so the old ones are deleted before the record fills it again.
    DeleteObjects();
    const std::uint32_t nCount = ar.ReadCount();
    // Checks the count before the loop trusts it: 1000 entries would need at least 3000 bytes, so
    // a damaged count is caught before any entry is read.
    ar.CheckCount(nCount, 1 + 2); // a name's length and an object tag at least
    for (std::uint32_t i = 0; i < nCount; ++i)
    {
        std::string strName;
        ar >> strName;
        CObject* p = ar.ReadObject(RUNTIME_CLASS(CObject));
        ar.ClaimOwnership(p);
        // An entry read as null is dropped, so the map gets no null objects from a file.
        if (p != nullptr)
            m_Objects.emplace(strName, p);
    }
}

// ---- Registration ----

void RegisterCustomerClasses(CRuntimeRegistry& reg)
{
    reg.Add<CTobrelPallet>();
    reg.Add<CTobrelMultiPallet>();
    reg.Add<CTobrelDummyPallet>();
    reg.Add<CTobrelBox>();
    reg.Add<CTobrelDummyBox>();
    reg.Add<CTobrelDummy>();
    reg.Add<CTobrelMan>();
    reg.Add<CTobrelPartSource>();
    reg.Add<CTobrelStock>();
    reg.Add<CTobrelMovableStock>();
    RegisterTobrelCommands();
}
