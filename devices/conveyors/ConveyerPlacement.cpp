// Placement callbacks of the conveyors that need a constructor argument or a follow-up step: the
// curves of either hand and the merges of each kind.
#include "devices/conveyors/GLAccumConveyer.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/GLMergeConveyer.h"
#include "document/QoremuDoc.h"
#include "elements/SharedFunctions.h"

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
} // namespace

void RegisterConveyorPlacements()
{
    CQoremuDoc::RegisterPlacementCallback(ID_PLACE_RIGHT_CURVE, &PlaceCurve<1>);
    CQoremuDoc::RegisterPlacementCallback(ID_PLACE_LEFT_CURVE, &PlaceCurve<0>);
    CQoremuDoc::RegisterPlacementCallback(ID_PLACE_ACCUM_CURVE, &PlaceAccumCurve);
    CQoremuDoc::RegisterPlacementCallback(ID_PLACE_RIGHT_MERGE, &PlaceMerge<1>);
    CQoremuDoc::RegisterPlacementCallback(ID_PLACE_LEFT_MERGE, &PlaceMerge<2>);
    CQoremuDoc::RegisterPlacementCallback(ID_PLACE_TRIPLE_MERGE, &PlaceMerge<3>);
}
