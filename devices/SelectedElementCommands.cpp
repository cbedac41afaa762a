#include "devices/SelectedElementCommands.h"

#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLInputSection.h"
#include "devices/conveyors/GLOutputSection.h"
#include "devices/cranes/GLLifter.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PartSink.h"
#include "devices/storage/GLCarrousel.h"
#include "devices/storage/GLKarioki.h"
#include "devices/storage/GLStockIOpoint.h"
#include "devices/vehicles/GLCar.h"
#include "document/QoremuDoc.h"
#include "document/SelectionCommands.h"
#include "elements/GLElement.h"
#include "elements/SharedFunctions.h"
#include "platform/Archive.h"

#include <cstdint>
#include <memory>

namespace
{
// How a new child is handed to its parent.
enum class EHand
{
    rack1,
    rack2,
    rack3,
    rack4,
    input,
    output,
    io,
    box,
};

// Builds a child with its class's placing constructor: at the origin, named, owned by the parent.
using ChildMaker = CGLElement* (*)(CQoremuDoc& doc, const std::string& strName, int nId,
                                   CGLElement* pParent);

template <class T>
CGLElement* MakePlaced(CQoremuDoc& doc, const std::string& strName, int nId, CGLElement* pParent)
{
    return new T(0.0f, 0.0f, 0.0f, strName, nId, &doc, pParent);
}

struct SChildRow
{
    unsigned m_nCommand;
    const char* m_pszClass;
    const char* m_pszPrefix;
    EHand m_hand;
    bool m_bCarried;        // the parent carries it: picking and moving go to the parent
    float m_fMinRoom;       // the parent must report more room than this for a load (< 0: no test)
    bool m_bTestHandResult; // false: the child stays whatever the parent answers
    bool m_bHandFirst;      // handed to the parent before it joins the model
    // null: made by class name. A section is made by its placing constructor, which gives it its
    // hand-over time and the type defaults the user saved for its kind.
    ChildMaker m_pfnMake;
};

const SChildRow kChildRows[] = {
    // Any selected element is offered the pallet: only cranes have racks 1 and 2, only
    // two-carriage cranes racks 3 and 4, and a pallet refused leaves the model again. A rack
    // pallet is made by the pallet's run-time constructor, which reads no type defaults.
    {32838, "CGLPallet", "PALLET_", EHand::rack1, true, -1.0f, true, false, &MakePlaced<CGLPallet>},
    {32839, "CGLPallet", "PALLET_", EHand::rack2, true, -1.0f, true, false, &MakePlaced<CGLPallet>},
    {33757, "CGLPallet", "PALLET_", EHand::rack3, true, -1.0f, true, false, &MakePlaced<CGLPallet>},
    {33758, "CGLPallet", "PALLET_", EHand::rack4, true, -1.0f, true, false, &MakePlaced<CGLPallet>},
    {32841, "CGLInputSection", "INPUT_", EHand::input, true, -1.0f, true, false,
     &MakePlaced<CGLInputSection>},
    {32842, "CGLOutputSection", "OUTPUT_", EHand::output, false, -1.0f, true, false,
     &MakePlaced<CGLOutputSection>},
    {33116, "CGLIOSection", "IOSECTION_", EHand::io, false, -1.0f, true, false, nullptr},
    {33192, "CGLOricon", "ORICON_BOX_", EHand::box, true, 0.3f, false, false, nullptr},
    {33065, "CTobrelPallet", "PALLET2_", EHand::box, true, -1.0f, false, true, nullptr},
    {33894, "CGLDePalletizingStation2", "OUTPUT_", EHand::output, true, -1.0f, true, false,
     nullptr},
};

int Hand(CGLElement& parent, CGLElement* pChild, EHand hand)
{
    switch (hand)
    {
    case EHand::rack1:
        return parent.AddPalletToRack1(pChild);
    case EHand::rack2:
        return parent.AddPalletToRack2(pChild);
    case EHand::rack3:
        return parent.AddPalletToRack3(pChild);
    case EHand::rack4:
        return parent.AddPalletToRack4(pChild);
    case EHand::input:
        return parent.AttachInputSection(pChild);
    case EHand::output:
        return parent.AttachOutputSection(pChild);
    case EHand::io:
        return parent.AttachIOSection(pChild);
    case EHand::box:
        return parent.AddBox(pChild);
    }
    return 0;
}

// A child of the row's class on the selected element: created at the origin, added to the
// model, handed to the parent and recorded as one undo step; a refused child leaves the model
// again with nothing recorded. A taken child is turned by fTurn degrees about the height axis
// before its step is recorded. The new child, or null.
CGLElement* AddChild(CQoremuDoc& doc, const SChildRow& row, float fTurn = 0.0f)
{
    CGLElement* pParent = doc.GetSelectedElement();
    // Any element is offered the child: a parent of another kind refuses it.
    if (pParent == nullptr)
        return nullptr;
    if (row.m_fMinRoom >= 0.0f && !(pParent->GetFreeRoom(nullptr, nullptr) > row.m_fMinRoom))
        return nullptr;
    const CRuntimeClass* pClass = CRuntimeRegistry::Global().Find(row.m_pszClass);
    if (pClass == nullptr)
        return nullptr;
    // What the child makes for itself (a platform's edit arrow) is undone and redone with it.
    const CElementList before = doc.GetElements();
    std::string strName;
    const int nId = doc.NewElementName(row.m_pszPrefix, strName);
    CGLElement* pChild =
        row.m_pfnMake != nullptr
            ? row.m_pfnMake(doc, strName, nId, pParent)
            : CreateElementByClassName(pClass, 0.0f, 0.0f, 0.0f, strName, nId, &doc);
    if (pChild == nullptr)
        return nullptr;
    pChild->SetParentDevice(pParent);
    if (row.m_hand >= EHand::rack1 && row.m_hand <= EHand::rack4)
    {
        pChild->SetBay(0);
        pChild->SetLevel(0);
        pChild->SetBank(row.m_hand == EHand::rack1 || row.m_hand == EHand::rack3 ? 1 : 2);
    }
    if (row.m_bCarried)
        pChild->SetPlacedDevice(0);
    // The child's own set-up runs once it is in the model, as for an element placed by a click:
    // an unloading platform makes its edit arrow, which leads its unloaded loads on.
    const auto join = [&doc, pChild]
    {
        doc.AddNewElement(pChild);
        std::vector<std::string> created;
        pChild->GetCreatedNames(created);
    };
    if (!row.m_bHandFirst)
        join();
    const int nTaken = Hand(*pParent, pChild, row.m_hand);
    if (row.m_bHandFirst)
        join();
    if (nTaken == 0)
    {
        if (row.m_bTestHandResult)
        {
            doc.RemoveElement(pChild, 1);
            return nullptr;
        }
        // Refused by a load and kept, it stands on its own: a load that leaves the model tells
        // only what holds it, not what names it as its parent, and a placeholder box tells
        // nobody at all.
        if (pChild->GetParentDevice() == pParent && (IsLoadElement(pParent) || pParent->IsDummy()))
            pChild->SetParentDevice(nullptr);
    }
    else if (fTurn != 0.0f)
        pChild->SetRotationZ(pChild->GetRotationZ() + fTurn);
    doc.RecordCreatedSince(before);
    doc.SetModifiedFlag(true);
    return pChild;
}

template <unsigned N> CGLElement* AddRowChild(CQoremuDoc& doc, float fTurn = 0.0f)
{
    for (const SChildRow& row : kChildRows)
        if (row.m_nCommand == N)
            return AddChild(doc, row, fTurn);
    return nullptr;
}

template <unsigned N> void AddChildOfRow(CQoremuDoc& doc)
{
    AddRowChild<N>(doc);
}

// 33894: an unloading platform on the selected car track, its deck across the track.
void AddDepalletizingOutput(CQoremuDoc& doc)
{
    AddRowChild<33894>(doc, -90.0f);
}

template <class T> T* Selected(CQoremuDoc& doc)
{
    return dynamic_cast<T*>(doc.GetSelectedElement());
}

void Changed(CQoremuDoc& doc, CGLElement* p)
{
    p->SetChanged(true);
    doc.SetModifiedFlag(true);
    doc.RedrawAllViews();
}

template <int Floor, bool Second> void CycleLifterMark(CQoremuDoc& doc)
{
    // A floor the lifter does not have has no marks to step: the model stays unchanged.
    if (auto* pLifter = Selected<CGLLifter>(doc);
        pLifter != nullptr && Floor <= pLifter->GetFloorCount())
    {
        if (Second)
            pLifter->CycleFloorIOMark2(Floor);
        else
            pLifter->CycleFloorIOMark(Floor);
        Changed(doc, pLifter);
    }
}

// 33723: a temporary placement station's next arrangement pattern (of eight).
void NextArrangementPattern(CQoremuDoc& doc)
{
    if (auto* pStation = dynamic_cast<CGLKarioki*>(doc.GetSelectedElement()))
    {
        pStation->RotateArrangement();
        Changed(doc, pStation);
    }
}

// 33725: a stock in/out point's mode, both ways -> in -> out -> both ways.
void CycleStockPointMode(CQoremuDoc& doc)
{
    if (auto* pPoint = dynamic_cast<CGLStockIOpoint*>(doc.GetSelectedElement()))
    {
        pPoint->CycleDirectionMode();
        Changed(doc, pPoint);
    }
}

// 33653: a conveyor's input form, else a pallet's or a part sink's input side.
void CycleInputSide(CQoremuDoc& doc)
{
    CGLElement* p = doc.GetSelectedElement();
    if (auto* pConveyer = dynamic_cast<CGLConveyer*>(p))
        pConveyer->CycleForm();
    else if (auto* pPallet = dynamic_cast<CGLPallet*>(p))
        pPallet->CycleDirectionMark();
    else if (auto* pSink = dynamic_cast<CGLPartSink*>(p))
        pSink->CycleDirectionMark();
    else
        return;
    Changed(doc, p);
}

// 33654: a conveyor's output form; nothing for any other kind.
void CycleOutputSide(CQoremuDoc& doc)
{
    if (auto* pConveyer = Selected<CGLConveyer>(doc))
    {
        pConveyer->CycleForm2();
        Changed(doc, pConveyer);
    }
}

void ToggleCarrouselArrow(CQoremuDoc& doc)
{
    if (auto* pCarrousel = Selected<CGLCarrousel>(doc))
    {
        pCarrousel->SetArrow(pCarrousel->GetArrow() == 0 ? 1 : 0);
        Changed(doc, pCarrousel);
    }
}

// The model as its file would keep it; empty when it cannot be written.
std::vector<std::uint8_t> SavedModelBytes(CQoremuDoc& doc)
{
    CArchive ar;
    try
    {
        doc.WriteModel(ar);
    }
    catch (const CArchiveException&)
    {
        return {};
    }
    return ar.GetBuffer();
}

// The reset empties tables and file names that some elements keep in the model file: the model
// is then changed, or it would close without asking and open again with the old data. An
// element whose record the reset leaves as it was leaves the model unchanged.
void ReloadRunData(CQoremuDoc& doc)
{
    if (CGLElement* p = doc.GetSelectedElement())
    {
        const std::vector<std::uint8_t> aBefore = SavedModelBytes(doc);
        p->LoadRunData();
        const std::vector<std::uint8_t> aAfter = SavedModelBytes(doc);
        if (aBefore.empty() || aAfter != aBefore)
            Changed(doc, p);
    }
}

void ToggleIOMark(CQoremuDoc& doc)
{
    if (CGLElement* p = doc.GetSelectedElement())
    {
        const int bBefore = p->IsIOMarkVisible();
        p->SetIOMarkVisible(bBefore == 0 ? 1 : 0);
        // An element that keeps no such mark stays as it was: the model is not changed.
        if (p->IsIOMarkVisible() != bBefore)
            Changed(doc, p);
    }
}

// 32769: every selected element writes its settings as the type defaults of its kind, in
// selection order; the last one of a kind wins. A kind that keeps no type defaults writes
// nothing, even when it shares a writer with one that does.
void WriteTypeDefaults(CQoremuDoc& doc)
{
    const CElementList selection = doc.GetSelectionList();
    for (CGLElement* p : selection)
        if (p != nullptr && p->HasProfileDefaults())
            p->ExchangeProfileDefaults(1);
}

// 33722: whether the station draws the marker of its placement direction, so that the pattern
// that 33723 steps through can be seen.
void ToggleArrangementMarker(CQoremuDoc& doc)
{
    if (auto* pStation = dynamic_cast<CGLKarioki*>(doc.GetSelectedElement()))
    {
        pStation->SetShowArrangement(pStation->GetShowArrangement() == 0 ? 1 : 0);
        Changed(doc, pStation);
    }
}

// 32847: a car offered to the selected element (a car track takes it). A taken car joins the
// model and keeps where it stands as its home; a refused one was never in the model.
void AddCarToSelection(CQoremuDoc& doc)
{
    CGLElement* pParent = doc.GetSelectedElement();
    if (pParent == nullptr)
        return;
    std::string strName;
    const int nId = doc.NewElementName("CAR_", strName);
    auto pCar = std::make_unique<CGLCar>(0.0f, 0.0f, 0.0f, strName, nId, &doc, pParent);
    if (pParent->AddBox(pCar.get()) == 0)
        return;
    CGLCar* p = pCar.release();
    doc.AddNewElement(p);
    p->CaptureHome();
    doc.RecordCreate(p);
    doc.SetModifiedFlag(true);
    doc.RedrawAllViews();
}

// 33914 and 33915: point -1, which no element has.
template <int Value> void WritePointMinusOne(CQoremuDoc& doc)
{
    if (CGLElement* p = doc.GetSelectedElement())
        p->ReadPLCPoint(-1, Value);
}
} // namespace

void RegisterSelectedElementCommands()
{
    RegisterSelectionCommand(32838, &AddChildOfRow<32838>);
    RegisterSelectionCommand(32839, &AddChildOfRow<32839>);
    RegisterSelectionCommand(33757, &AddChildOfRow<33757>);
    RegisterSelectionCommand(33758, &AddChildOfRow<33758>);
    RegisterSelectionCommand(32841, &AddChildOfRow<32841>);
    RegisterSelectionCommand(32842, &AddChildOfRow<32842>);
    RegisterSelectionCommand(33116, &AddChildOfRow<33116>);
    RegisterSelectionCommand(33192, &AddChildOfRow<33192>);
    RegisterSelectionCommand(33065, &AddChildOfRow<33065>);
    RegisterSelectionCommand(33894, &AddDepalletizingOutput);

    RegisterSelectionCommand(33609, &CycleLifterMark<1, false>);
    RegisterSelectionCommand(33611, &CycleLifterMark<2, false>);
    RegisterSelectionCommand(33613, &CycleLifterMark<3, false>);
    RegisterSelectionCommand(33615, &CycleLifterMark<4, false>);
    RegisterSelectionCommand(33610, &CycleLifterMark<1, true>);
    RegisterSelectionCommand(33612, &CycleLifterMark<2, true>);
    RegisterSelectionCommand(33614, &CycleLifterMark<3, true>);
    RegisterSelectionCommand(33616, &CycleLifterMark<4, true>);
    RegisterSelectionCommand(33650, &ToggleCarrouselArrow);
    RegisterSelectionCommand(33653, &CycleInputSide);
    RegisterSelectionCommand(33654, &CycleOutputSide);
    RegisterSelectionCommand(33685, &ReloadRunData);
    RegisterSelectionCommand(33707, &ToggleIOMark);
    RegisterSelectionCommand(33723, &NextArrangementPattern);
    RegisterSelectionCommand(33725, &CycleStockPointMode);
    RegisterSelectionCommand(32769, &WriteTypeDefaults);
    RegisterSelectionCommand(33914, &WritePointMinusOne<1>);
    RegisterSelectionCommand(33915, &WritePointMinusOne<0>);

    RegisterSelectionCommand(33722, &ToggleArrangementMarker);
    RegisterSelectionCommand(32847, &AddCarToSelection);
}
