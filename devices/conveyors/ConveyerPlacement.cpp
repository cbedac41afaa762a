// Placement callbacks of the conveyors that need a constructor argument or a follow-up step: the
// curves of either hand and the merges of each kind. Commands on the selection: the insert belt
// added to a conveyor, the inlets and outlets added to a compact sorter, its trays and outlets
// cleared.
#include "devices/conveyors/GLAccumConveyer.h"
#include "devices/conveyors/GLCompactSorter.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLInsertBelt.h"
#include "devices/conveyors/GLMergeConveyer.h"
#include "devices/conveyors/GLOutputSection.h"
#include "devices/conveyors/GLPalDepalSectionConveyer.h"
#include "document/QoremuDoc.h"
#include "document/SelectionCommands.h"
#include "elements/SharedFunctions.h"

#include <memory>

#include "platform/Safeguards.h"

namespace
{
enum : unsigned
{
    ID_PLACE_RIGHT_CURVE = 32825,
    ID_PLACE_LEFT_CURVE = 32826,
    ID_PLACE_RIGHT_MERGE = 33020,
    ID_PLACE_LEFT_MERGE = 33021,
    ID_PLACE_TRIPLE_MERGE = 33655,
    ID_PLACE_ACCUM_CURVE = 33909,
    ID_ADD_SORTER_INLET = 33219,
    ID_ADD_SORTER_OUTLET = 33220,
    ID_DELETE_SORTER_TRAYS = 33223,
    ID_DELETE_SORTER_OUTLETS = 33226,
    ID_ADD_INSERT_BELT = 33236,
    ID_CYCLE_PALDEPAL_FORM = 33727,
};

// Adds a placed element to the model and records its creation as one undo step.
void AddPlaced(CQoremuDoc& doc, CGLElement* p)
{
    doc.AddNewElement(p);
    doc.RecordCreate(p);
}

template <int bRightTurn> void PlaceCurve(CQoremuDoc& doc)
{
    std::string strName;
    const int nId =
        doc.NewElementName(bRightTurn ? "RIGHT_CURVE_CONVEYER_" : "LEFT_CURVE_CONVEYER_", strName);
    float x = 0.0f, h = 0.0f, y = 0.0f;
    doc.GetPlacementPoint(x, h, y);
    auto* p = new CGLTurnCurveConveyer(x, h, y, strName, nId, &doc, bRightTurn);
    if (bRightTurn)
        p->SetRightTurn(1);
    AddPlaced(doc, p);
}

void PlaceAccumCurve(CQoremuDoc& doc)
{
    std::string strName;
    const int nId = doc.NewElementName("ACCUM_CURVE_CONVEYER_", strName);
    float x = 0.0f, h = 0.0f, y = 0.0f;
    doc.GetPlacementPoint(x, h, y);
    auto* p = static_cast<CGLAccumCurveConveyer*>(CreateElementByClassName(
        RUNTIME_CLASS(CGLAccumCurveConveyer), x, h, y, strName, nId, &doc));
    if (p == nullptr)
        return;
    p->SetRightTurn(0);
    AddPlaced(doc, p);
}

// nSide: 1 right merge, 2 left merge, 3 merge from both sides.
template <int nSide> void PlaceMerge(CQoremuDoc& doc)
{
    static constexpr const char* kPrefixes[] = {"RIGHT_MERGE_CONVEYER_", "LEFT_MERGE_CONVEYER_",
                                                "TRIPLE_MERGE_CONVEYER_"};
    std::string strName;
    const int nId = doc.NewElementName(kPrefixes[nSide - 1], strName);
    float x = 0.0f, h = 0.0f, y = 0.0f;
    doc.GetPlacementPoint(x, h, y);
    AddPlaced(doc, new CGLMergeConveyer(x, h, y, strName, nId, nSide, &doc));
}

// A new belt offered to the selected conveyor as its pending load; added and recorded when the
// conveyor takes it, nothing on another element or when the conveyor already has one.
void AddInsertBelt(CQoremuDoc& doc)
{
    auto* pConveyor = dynamic_cast<CGLConveyer*>(doc.GetSelectedElement());
    if (pConveyor == nullptr)
        return;
    std::string strName;
    const int nId = doc.NewElementName("INSERT_", strName);
    auto pBelt = std::make_unique<CGLInsertBelt>(0.0f, 0.0f, 0.0f, strName, nId, &doc, pConveyor);
    if (pConveyor->AddPendingLoad(pBelt.get()) != 1)
        return; // the belt was never in the model
    AddPlaced(doc, pBelt.release());
    // A held child does not mark the model changed as it is added: the new belt must not be
    // lost to a close without saving.
    doc.SetModifiedFlag(true);
}

// A new section added to the model and handed to the selected element by attach; recorded when
// taken, removed again when refused.
void AttachToSelection(CQoremuDoc& doc, CGLElement* pSection, bool bInlet)
{
    CGLElement* pParent = pSection->GetParentDevice();
    doc.AddNewElement(pSection);
    const int nTaken =
        bInlet ? pParent->AttachInputSection(pSection) : pParent->AttachOutputSection(pSection);
    if (nTaken == 1)
    {
        doc.RecordCreate(pSection);
        // A sorter's section joins the model as a held child, which does not mark the model
        // changed: the new section must not be lost to a close without saving.
        doc.SetModifiedFlag(true);
    }
    else
        doc.RemoveElement(pSection, 1);
}

void AddSorterInlet(CQoremuDoc& doc)
{
    CGLElement* pParent = doc.GetSelectedElement();
    if (pParent == nullptr)
        return;
    std::string strName;
    const int nId = doc.NewElementName("CMPCT_INPUT_", strName);
    CGLElement* p =
        CreateElementByClassName(CRuntimeRegistry::Global().Find("CGLSorterInputSection"), 0.2f,
                                 0.0f, 0.6f, strName, nId, &doc);
    if (p == nullptr)
        return;
    p->SetParentDevice(pParent);
    AttachToSelection(doc, p, true);
}

void AddSorterOutlet(CQoremuDoc& doc)
{
    CGLElement* pParent = doc.GetSelectedElement();
    if (pParent == nullptr)
        return;
    std::string strName;
    const int nId = doc.NewElementName("CMPTCT_OUTPUT_", strName);
    AttachToSelection(
        doc, new CGLSorterOutputSection(0.0f, 0.0f, 0.0f, strName, nId, &doc, pParent), false);
}

// The one selected compact sorter section, or null.
CGLCompactSorter* SelectedSorter(CQoremuDoc& doc)
{
    if (doc.CountSelectedElements() != 1)
        return nullptr;
    return dynamic_cast<CGLCompactSorter*>(doc.GetSelectionList().front());
}

void DeleteSorterTrays(CQoremuDoc& doc)
{
    if (CGLCompactSorter* pSorter = SelectedSorter(doc))
    {
        pSorter->DeleteAllTrays(pSorter);
        if (!doc.IsRunning())
            doc.DrainRemovalQueue(); // no step follows to take them out
        doc.SetModifiedFlag(true);
    }
}

void DeleteSorterOutlets(CQoremuDoc& doc)
{
    if (CGLCompactSorter* pSorter = SelectedSorter(doc))
    {
        pSorter->DeleteOutlets();
        doc.SetModifiedFlag(true);
    }
}
// The selected element as the document picks it, so a pallet selected with its section still
// lets the section change its form.
void CyclePalDepalForm(CQoremuDoc& doc)
{
    if (auto* pSection = dynamic_cast<CGLPalDepalSectionConveyer*>(doc.GetSelectedElement()))
    {
        pSection->CycleSectionForm();
        // The mode is kept in the model file; a marker made for the new mode is a held child,
        // which marks nothing by being added.
        pSection->SetChanged(true);
        doc.SetModifiedFlag(true);
        doc.RedrawAllViews();
    }
}
} // namespace

void RegisterConveyorPlacements()
{
    CQoremuDoc::RegisterPlacementCallback(ID_PLACE_RIGHT_CURVE, &PlaceCurve<1>);
    CQoremuDoc::RegisterPlacementCallback(ID_PLACE_LEFT_CURVE, &PlaceCurve<0>);
    CQoremuDoc::RegisterPlacementCallback(ID_PLACE_ACCUM_CURVE, &PlaceAccumCurve);
    CQoremuDoc::RegisterPlacementCallback(ID_PLACE_RIGHT_MERGE, &PlaceMerge<1>);
    CQoremuDoc::RegisterPlacementCallback(ID_PLACE_LEFT_MERGE, &PlaceMerge<2>);
    CQoremuDoc::RegisterPlacementCallback(ID_PLACE_TRIPLE_MERGE, &PlaceMerge<3>);
    RegisterSelectionCommand(ID_ADD_INSERT_BELT, &AddInsertBelt);
    RegisterSelectionCommand(ID_ADD_SORTER_INLET, &AddSorterInlet);
    RegisterSelectionCommand(ID_ADD_SORTER_OUTLET, &AddSorterOutlet);
    RegisterSelectionCommand(ID_DELETE_SORTER_TRAYS, &DeleteSorterTrays);
    RegisterSelectionCommand(ID_DELETE_SORTER_OUTLETS, &DeleteSorterOutlets);
    RegisterSelectionCommand(ID_CYCLE_PALDEPAL_FORM, &CyclePalDepalForm);
}
