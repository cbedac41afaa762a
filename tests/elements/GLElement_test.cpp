// The element base: its neutral answers, defaults, naming, moves, run reset, link pairs and
// received positions.
#include "elements/GLElement.h"
#include "elements/LinkInfo.h"
#include "geometry/LocalMatrixCalculator.h"
#include "geometry/Vect3f.h"
#include "kernel/Message.h"
#include "kernel/PathFinder.h"
#include "platform/Archive.h"
#include "tests/support/TestDocServices.h"
#include "tests/support/TestElements.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
std::string Show(bool b)
{
    return b ? "true" : "false";
}
std::string Show(int n)
{
    return std::to_string(n);
}
std::string Show(double d)
{
    char sz[32];
    std::snprintf(sz, sizeof sz, "%g", d);
    return sz;
}
std::string Show(float f)
{
    return Show(static_cast<double>(f));
}
std::string Show(const std::string& s)
{
    return "\"" + s + "\"";
}
std::string Show(const void* p)
{
    return p ? "pointer" : "null";
}

// Arguments for the calls of the table: every call gets its own fresh set.
struct SArgs
{
    CPlainElement other;
    int n1 = 0;
    float f1 = 0.0f;
    double d1 = 0.0;
    double ad[16] = {};
    float af[9] = {};
    std::string strText = "KEY";
    std::string strOut;
    std::vector<std::string> texts{"A", "B"};
    CElementList list;
    CGLElement* pOut = nullptr;
    CTextCountMap map;
};

struct SNeutralCase
{
    const char* m_pszName;
    std::function<std::string(CGLElement&, SArgs&)> m_fnCall;
    const char* m_pszExpected;
};
} // namespace

TEST(CGLElement, ClassThatOverridesNothingGivesEveryNeutralAnswer)
{
    const SNeutralCase aCases[] = {
        {"IsObsolete", [](CGLElement& e, SArgs&) { return Show(e.IsObsolete()); }, "false"},
        {"GetCurrentSpeed", [](CGLElement& e, SArgs&) { return Show(e.GetCurrentSpeed()); }, "0"},
        {"SpareIndex", [](CGLElement& e, SArgs&) { return Show(e.SpareIndex()); }, "-1"},
        {"SpareQuery1", [](CGLElement& e, SArgs&) { return Show(e.SpareQuery1()); }, "0"},
        {"SpareQuery2", [](CGLElement& e, SArgs&) { return Show(e.SpareQuery2()); }, "0"},
        {"GetAreaName", [](CGLElement& e, SArgs&) { return Show(e.GetAreaName()); }, "\"\""},
        {"GetProcessPriority", [](CGLElement& e, SArgs&) { return Show(e.GetProcessPriority()); },
         "0"},
        {"IsPointInside",
         [](CGLElement& e, SArgs& c) { return Show(e.IsPointInside(&c.other, 0.0f, 0.0f)); }, "0"},
        {"IsInstructionProcess",
         [](CGLElement& e, SArgs&) { return Show(e.IsInstructionProcess()); }, "0"},
        {"GetWorkMargin", [](CGLElement& e, SArgs&) { return Show(e.GetWorkMargin()); }, "0"},
        {"MatchesLoadRule",
         [](CGLElement& e, SArgs& c) { return Show(e.MatchesLoadRule(nullptr, c.texts, 0)); },
         "false"},
        {"GetLoadRuleTexts",
         [](CGLElement& e, SArgs& c) { return Show(e.GetLoadRuleTexts(0, c.texts)); }, "0"},
        {"IsReadyForLoad", [](CGLElement& e, SArgs&) { return Show(e.IsReadyForLoad()); }, "0"},
        {"AcceptsRouteQuery", [](CGLElement& e, SArgs&) { return Show(e.AcceptsRouteQuery()); },
         "0"},
        {"AcceptsRouteQuery2", [](CGLElement& e, SArgs&) { return Show(e.AcceptsRouteQuery2()); },
         "0"},
        {"FindCellObject",
         [](CGLElement& e, SArgs& c) { return Show(e.FindCellObject(c.strText, 0, 0, 0, 0)); },
         "null"},
        {"GetObstacleCount", [](CGLElement& e, SArgs&) { return Show(e.GetObstacleCount()); }, "0"},
        {"FindPathNode", [](CGLElement& e, SArgs& c) { return Show(e.FindPathNode(&c.other)); },
         "null"},
        {"FindRoute",
         [](CGLElement& e, SArgs& c) { return Show(e.FindRoute(&c.other, &c.other, c.list)); },
         "false"},
        {"FindRouteStep",
         [](CGLElement& e, SArgs&)
         {
             CPathFinder finder;
             CPathFinderNode* pNode = nullptr;
             return Show(e.FindRouteStep(1, finder, &e, 0.5, 0, pNode) || pNode);
         },
         "false"},
        {"GetShapeKind", [](CGLElement& e, SArgs&) { return Show(e.GetShapeKind()); }, "0"},
        {"GetPropertyPageTexts",
         [](CGLElement& e, SArgs& c) { return Show(e.GetPropertyPageTexts(c.texts)); }, "0"},
        {"GetCellPosition",
         [](CGLElement& e, SArgs& c)
         { return Show(e.GetCellPosition(0, 0, 0, &c.f1, &c.f1, &c.f1)); },
         "false"},
        {"GetCartonText", [](CGLElement& e, SArgs&) { return Show(e.GetCartonText()); }, "\"\""},
        {"CollectCellObjects",
         [](CGLElement& e, SArgs& c) { return Show(e.CollectCellObjects(c.list)); }, "false"},
        {"GetPackCount", [](CGLElement& e, SArgs&) { return Show(e.GetPackCount()); }, "0"},
        {"IsInputOf", [](CGLElement& e, SArgs& c) { return Show(e.IsInputOf(&c.other)); }, "0"},
        {"GetOutletGeometry",
         [](CGLElement& e, SArgs& c)
         { return Show(e.GetOutletGeometry(&c.f1, &c.f1, &c.f1, &c.f1)); },
         "0"},
        {"GetInletGeometry",
         [](CGLElement& e, SArgs& c)
         { return Show(e.GetInletGeometry(&c.f1, &c.f1, &c.f1, &c.f1)); },
         "0"},
        {"TakeChildren", [](CGLElement& e, SArgs& c) { return Show(e.TakeChildren(c.list)); }, "0"},
        {"FindChildIndex",
         [](CGLElement& e, SArgs& c) { return Show(e.FindChildIndex(&c.other, &c.n1)); }, "0"},
        {"IsWorker", [](CGLElement& e, SArgs&) { return Show(e.IsWorker()); }, "0"},
        {"IsGroup", [](CGLElement& e, SArgs&) { return Show(e.IsGroup()); }, "0"},
        {"TakeChild", [](CGLElement& e, SArgs& c) { return Show(e.TakeChild(&c.other)); }, "0"},
        {"HoldsChild", [](CGLElement& e, SArgs& c) { return Show(e.HoldsChild(&c.other)); }, "0"},
        {"CanConnectTo", [](CGLElement& e, SArgs& c) { return Show(e.CanConnectTo(&c.other)); },
         "1"},
        {"CanConnectFrom", [](CGLElement& e, SArgs& c) { return Show(e.CanConnectFrom(&c.other)); },
         "1"},
        {"RemoveInletLink",
         [](CGLElement& e, SArgs& c) { return Show(e.RemoveInletLink(&c.other)); }, "0"},
        {"RemoveInletLink2",
         [](CGLElement& e, SArgs& c) { return Show(e.RemoveInletLink2(&c.other)); }, "0"},
        {"GetLocationText",
         [](CGLElement& e, SArgs& c) { return Show(e.GetLocationText(&c.other, c.strOut)); },
         "false"},
        {"IsReverseOrder", [](CGLElement& e, SArgs&) { return Show(e.IsReverseOrder()); }, "0"},
        {"GetRoute", [](CGLElement& e, SArgs&) { return Show(e.GetRoute()); }, "\"\""},
        {"CountMatching", [](CGLElement& e, SArgs& c) { return Show(e.CountMatching(c.strText)); },
         "0"},
        {"CountItems",
         [](CGLElement& e, SArgs& c) { return Show(e.CountItems(c.strText, c.strText)); }, "0"},
        {"IsConnectable", [](CGLElement& e, SArgs&) { return Show(e.IsConnectable(0)); }, "1"},
        {"IsConnectable2", [](CGLElement& e, SArgs&) { return Show(e.IsConnectable2(0)); }, "1"},
        {"HasLoadArrangement", [](CGLElement& e, SArgs&) { return Show(e.HasLoadArrangement()); },
         "false"},
        {"IsRack", [](CGLElement& e, SArgs&) { return Show(e.IsRack()); }, "0"},
        {"CreatePallet", [](CGLElement& e, SArgs&) { return Show(e.CreatePallet()); }, "null"},
        {"IsCellStorage", [](CGLElement& e, SArgs&) { return Show(e.IsCellStorage()); }, "0"},
        {"GetAttributesText", [](CGLElement& e, SArgs&) { return Show(e.GetAttributesText()); },
         "\"\""},
        {"GetToolCategory", [](CGLElement& e, SArgs&) { return Show(e.GetToolCategory()); }, "-1"},
        {"GetConveyorMode", [](CGLElement& e, SArgs&) { return Show(e.GetConveyorMode()); }, "0"},
        {"GetTextByKind", [](CGLElement& e, SArgs&) { return Show(e.GetTextByKind(0)); }, "\"\""},
        {"GetPickingPatternInfo",
         [](CGLElement& e, SArgs& c) { return Show(e.GetPickingPatternInfo(c.strText, c.texts)); },
         "0"},
        {"IsLoadMark1", [](CGLElement& e, SArgs&) { return Show(e.IsLoadMark1()); }, "0"},
        {"TakesSteps", [](CGLElement& e, SArgs&) { return Show(e.TakesSteps()); }, "true"},
        {"IsRobot", [](CGLElement& e, SArgs&) { return Show(e.IsRobot()); }, "false"},
        {"IsPallet", [](CGLElement& e, SArgs&) { return Show(e.IsPallet()); }, "false"},
        {"IsPalletizer", [](CGLElement& e, SArgs&) { return Show(e.IsPalletizer()); }, "false"},
        {"IsDepalletizer", [](CGLElement& e, SArgs&) { return Show(e.IsDepalletizer()); }, "false"},
        {"IsMovableStock", [](CGLElement& e, SArgs&) { return Show(e.IsMovableStock()); }, "false"},
        {"IsStock", [](CGLElement& e, SArgs&) { return Show(e.IsStock()); }, "false"},
        {"IsConveyor", [](CGLElement& e, SArgs&) { return Show(e.IsConveyor()); }, "false"},
        {"IsLineElement", [](CGLElement& e, SArgs&) { return Show(e.IsLineElement()); }, "false"},
        {"GetContentVolume", [](CGLElement& e, SArgs&) { return Show(e.GetContentVolume()); }, "0"},
        {"GetCapacityCount", [](CGLElement& e, SArgs&) { return Show(e.GetCapacityCount()); }, "1"},
        {"IsDummy", [](CGLElement& e, SArgs&) { return Show(e.IsDummy()); }, "false"},
        {"GetCarrierRef", [](CGLElement& e, SArgs&) { return Show(e.GetCarrierRef()); }, "0"},
        {"GetWorkArea", [](CGLElement& e, SArgs&) { return Show(e.GetWorkArea()); }, "\"\""},
        {"IsFull", [](CGLElement& e, SArgs&) { return Show(e.IsFull()); }, "0"},
        {"IsComplete", [](CGLElement& e, SArgs&) { return Show(e.IsComplete()); }, "0"},
        {"CountPieces", [](CGLElement& e, SArgs&) { return Show(e.CountPieces()); }, "0"},
        {"GetLocationName",
         [](CGLElement& e, SArgs& c) { return Show(e.GetLocationName("P", "", 1, c.strOut)); },
         "false"},
        {"GetUnitCount", [](CGLElement& e, SArgs&) { return Show(e.GetUnitCount()); }, "0"},
        {"GetLoadText2", [](CGLElement& e, SArgs&) { return Show(e.GetLoadText2()); }, "\"\""},
        {"GetSequenceNo", [](CGLElement& e, SArgs&) { return Show(e.GetSequenceNo()); }, "0"},
        {"IsLoadMark2", [](CGLElement& e, SArgs&) { return Show(e.IsLoadMark2()); }, "0"},
        {"IsAnimatedFigure", [](CGLElement& e, SArgs&) { return Show(e.IsAnimatedFigure()); }, "0"},
        {"NeedsExclusiveAccess",
         [](CGLElement& e, SArgs&) { return Show(e.NeedsExclusiveAccess()); }, "0"},
        {"IsExclusiveAccessPoint",
         [](CGLElement& e, SArgs&) { return Show(e.IsExclusiveAccessPoint()); }, "0"},
        {"GetLoadText1", [](CGLElement& e, SArgs&) { return Show(e.GetLoadText1()); }, "\"\""},
        {"CancelJobByName",
         [](CGLElement& e, SArgs& c) { return Show(e.CancelJobByName(c.strText)); }, "0"},
        {"CanAcceptTransfer", [](CGLElement& e, SArgs&) { return Show(e.CanAcceptTransfer()); },
         "0"},
        {"HasPendingWork", [](CGLElement& e, SArgs&) { return Show(e.HasPendingWork()); }, "0"},
        {"GetPickTime", [](CGLElement& e, SArgs&) { return Show(e.GetPickTime()); }, "0"},
        {"GetDeliverTime", [](CGLElement& e, SArgs&) { return Show(e.GetDeliverTime()); }, "0"},
        {"FindStoredObject",
         [](CGLElement& e, SArgs& c) { return Show(e.FindStoredObject(c.strText, 0, 0, 0)); }, "0"},
        {"RestartProgram", [](CGLElement& e, SArgs&) { return Show(e.RestartProgram()); }, "0"},
        {"RestartProgram2", [](CGLElement& e, SArgs&) { return Show(e.RestartProgram2()); }, "0"},
        {"Spare2", [](CGLElement& e, SArgs&) { return Show(e.Spare2()); }, "0"},
        {"Spare3", [](CGLElement& e, SArgs&) { return Show(e.Spare3()); }, "0"},
        {"Spare4", [](CGLElement& e, SArgs&) { return Show(e.Spare4()); }, "0"},
        {"QueryLoadState", [](CGLElement& e, SArgs&) { return Show(e.QueryLoadState()); }, "0"},
        {"Spare5", [](CGLElement& e, SArgs&) { return Show(e.Spare5()); }, "1"},
        {"StoreJob", [](CGLElement& e, SArgs& c) { return Show(e.StoreJob(c.strText, &c.other)); },
         "0"},
        {"TakePieceFromLoad",
         [](CGLElement& e, SArgs& c) { return Show(e.TakePieceFromLoad(c.strText, 0)); }, "0"},
        {"FindLoadByCriteria",
         [](CGLElement& e, SArgs& c) { return Show(e.FindLoadByCriteria(c.strText, 0)); }, "null"},
        {"QueryStoredObject",
         [](CGLElement& e, SArgs& c) { return Show(e.QueryStoredObject(c.strText, &c.pOut)); },
         "false"},
        {"GetDistanceToEnd",
         [](CGLElement& e, SArgs& c) { return Show(e.GetDistanceToEnd(&c.other)); }, "0"},
        {"Spare6", [](CGLElement& e, SArgs&) { return Show(e.Spare6()); }, "0"},
        {"Spare7", [](CGLElement& e, SArgs&) { return Show(e.Spare7()); }, "0"},
        {"Spare8", [](CGLElement& e, SArgs&) { return Show(e.Spare8()); }, "0"},
        {"LoadDll", [](CGLElement& e, SArgs& c) { return Show(e.LoadDll(c.strText)); }, "0"},
        {"GetPieceCapacity", [](CGLElement& e, SArgs&) { return Show(e.GetPieceCapacity()); }, "1"},
        {"IsOccupied", [](CGLElement& e, SArgs&) { return Show(e.IsOccupied()); }, "0"},
        {"IsNextOccupied", [](CGLElement& e, SArgs&) { return Show(e.IsNextOccupied()); }, "0"},
        {"GetControlConnectText",
         [](CGLElement& e, SArgs& c) { return Show(e.GetControlConnectText(c.strText)); }, "null"},
        {"AttachOutputSection",
         [](CGLElement& e, SArgs& c) { return Show(e.AttachOutputSection(&c.other)); }, "0"},
        {"AttachInputSection",
         [](CGLElement& e, SArgs& c) { return Show(e.AttachInputSection(&c.other)); }, "0"},
        {"AttachIOSection",
         [](CGLElement& e, SArgs& c) { return Show(e.AttachIOSection(&c.other)); }, "0"},
        {"SetupController", [](CGLElement& e, SArgs&) { return Show(e.SetupController()); }, "1"},
        {"ContainsLoad", [](CGLElement& e, SArgs& c) { return Show(e.ContainsLoad(&c.other)); },
         "0"},
        {"AddPalletToRack1",
         [](CGLElement& e, SArgs& c) { return Show(e.AddPalletToRack1(&c.other)); }, "0"},
        {"AddPalletToRack2",
         [](CGLElement& e, SArgs& c) { return Show(e.AddPalletToRack2(&c.other)); }, "0"},
        {"StoreAtCell",
         [](CGLElement& e, SArgs& c) { return Show(e.StoreAtCell(&c.other, 0, 0, 0)); }, "0"},
        {"AddLoad", [](CGLElement& e, SArgs& c) { return Show(e.AddLoad(&c.other)); }, "0"},
        {"SetLoadFilter", [](CGLElement& e, SArgs& c) { return Show(e.SetLoadFilter(c.strText)); },
         "0"},
        {"AddBox", [](CGLElement& e, SArgs& c) { return Show(e.AddBox(&c.other)); }, "0"},
        {"Spare10", [](CGLElement& e, SArgs&) { return Show(e.Spare10()); }, "0"},
        {"IsMarkSet", [](CGLElement& e, SArgs&) { return Show(e.IsMarkSet(0)); }, "0"},
        {"SetMark", [](CGLElement& e, SArgs&) { return Show(e.SetMark(0)); }, "0"},
        {"ClearMark", [](CGLElement& e, SArgs&) { return Show(e.ClearMark(0)); }, "0"},
        {"AreMarksComplete", [](CGLElement& e, SArgs&) { return Show(e.AreMarksComplete(0, 0)); },
         "true"},
        {"FindFreeMark", [](CGLElement& e, SArgs&) { return Show(e.FindFreeMark()); }, "-1"},
        {"Spare11", [](CGLElement& e, SArgs&) { return Show(e.Spare11()); }, "0"},
        {"Spare13", [](CGLElement& e, SArgs&) { return Show(e.Spare13()); }, "0"},
        {"Spare16", [](CGLElement& e, SArgs&) { return Show(e.Spare16()); }, "0"},
        {"Create", [](CGLElement& e, SArgs&) { return Show(e.Create()); }, "null"},
        {"GetSectionMode", [](CGLElement& e, SArgs&) { return Show(e.GetSectionMode()); }, "0"},
        {"GetBranchCode", [](CGLElement& e, SArgs&) { return Show(e.GetBranchCode()); }, "\"\""},
        {"GetMarkText", [](CGLElement& e, SArgs&) { return Show(e.GetMarkText()); }, "\"\""},
        {"GetBatchID", [](CGLElement& e, SArgs&) { return Show(e.GetBatchID()); }, "\"\""},
        {"GetJobRequestGroup", [](CGLElement& e, SArgs&) { return Show(e.GetJobRequestGroup()); },
         "\"\""},
        {"GetJobArea", [](CGLElement& e, SArgs&) { return Show(e.GetJobArea()); }, "\"\""},
        {"IsValidCell", [](CGLElement& e, SArgs&) { return Show(e.IsValidCell(0, 0, 0)); },
         "false"},
        {"GetProductSource",
         [](CGLElement& e, SArgs& c) { return Show(e.GetProductSource(c.strText)); }, "null"},
        {"GetPartType", [](CGLElement& e, SArgs&) { return Show(e.GetPartType()); }, "0"},
        {"GetBranchStatus", [](CGLElement& e, SArgs&) { return Show(e.GetBranchStatus()); }, "0"},
        {"Spare24", [](CGLElement& e, SArgs&) { return Show(e.Spare24()); }, "0"},
        {"GetLoadInfo1", [](CGLElement& e, SArgs&) { return Show(e.GetLoadInfo1()); }, "\"\""},
        {"GetLoadInfo2", [](CGLElement& e, SArgs&) { return Show(e.GetLoadInfo2()); }, "\"\""},
        {"GetLoadInfo4", [](CGLElement& e, SArgs&) { return Show(e.GetLoadInfo4()); }, "\"\""},
        {"GetLoadInfo3", [](CGLElement& e, SArgs&) { return Show(e.GetLoadInfo3()); }, "\"\""},
        {"CanStore", [](CGLElement& e, SArgs& c) { return Show(e.CanStore(&c.other)); }, "1"},
        {"GetSorterOffset", [](CGLElement& e, SArgs&) { return Show(e.GetSorterOffset()); }, "0"},
        {"IsConcreteClass", [](CGLElement& e, SArgs&) { return Show(e.IsConcreteClass()); }, "0"},
        {"InitializeDeviceLink",
         [](CGLElement& e, SArgs&) { return Show(e.InitializeDeviceLink()); }, "0"},
        {"FindFreeCell",
         [](CGLElement& e, SArgs& c) { return Show(e.FindFreeCell(&c.n1, &c.n1, &c.n1)); }, "0"},
        {"Spare27", [](CGLElement& e, SArgs&) { return Show(e.Spare27()); }, "0"},
        {"ForwardCellQuery",
         [](CGLElement& e, SArgs&) { return Show(e.ForwardCellQuery(0, 0, 0)); }, "0"},
        {"FindCellForLoad",
         [](CGLElement& e, SArgs& c)
         { return Show(e.FindCellForLoad(&c.other, &c.n1, &c.n1, &c.n1)); },
         "0"},
        {"CreateInCell",
         [](CGLElement& e, SArgs& c) { return Show(e.CreateInCell(&c.other, 0, 0, 0)); }, "null"},
        {"QueryCellObject", [](CGLElement& e, SArgs&) { return Show(e.QueryCellObject(0, 0, 0)); },
         "null"},
        {"ProcessTextRecord",
         [](CGLElement& e, SArgs& c) { return Show(e.ProcessTextRecord(c.texts)); }, "0"},
        {"HandleHostTelegram",
         [](CGLElement& e, SArgs& c)
         { return Show(e.HandleHostTelegram(c.texts, 0, 0, c.strText)); },
         "0"},
        {"HandleHostTelegram2",
         [](CGLElement& e, SArgs& c) { return Show(e.HandleHostTelegram2(c.texts, 0, c.strText)); },
         "0"},
        {"SendSocketMessage",
         [](CGLElement& e, SArgs& c)
         { return Show(e.SendSocketMessage(c.texts, 0, 0, c.strText)); },
         "0"},
        {"SendSocketMessage2",
         [](CGLElement& e, SArgs& c) { return Show(e.SendSocketMessage2(c.texts, 0, c.strText)); },
         "0"},
        {"GetSpareText", [](CGLElement& e, SArgs&) { return Show(e.GetSpareText()); }, "\"\""},
        {"ReceiveTextJob",
         [](CGLElement& e, SArgs& c)
         { return Show(e.ReceiveTextJob(c.strText, c.strText, c.strText, c.strText)); },
         "0"},
        {"GetBerthState", [](CGLElement& e, SArgs&) { return Show(e.GetBerthState()); }, "-1"},
        {"GetShiwakeCode", [](CGLElement& e, SArgs&) { return Show(e.GetShiwakeCode()); }, "\"\""},
        {"GetInletList", [](CGLElement& e, SArgs&) { return Show(e.GetInletList()); }, "null"},
        {"TextCommand1", [](CGLElement& e, SArgs& c) { return Show(e.TextCommand1(c.texts)); },
         "0"},
        {"TextCommand2", [](CGLElement& e, SArgs& c) { return Show(e.TextCommand2(c.texts)); },
         "0"},
        {"TextCommand3", [](CGLElement& e, SArgs& c) { return Show(e.TextCommand3(c.texts)); },
         "0"},
        {"TextCommand4", [](CGLElement& e, SArgs& c) { return Show(e.TextCommand4(c.texts)); },
         "0"},
        {"TextCommand5", [](CGLElement& e, SArgs& c) { return Show(e.TextCommand5(c.texts)); },
         "0"},
        {"TextCommand6", [](CGLElement& e, SArgs& c) { return Show(e.TextCommand6(c.texts)); },
         "0"},
        {"TextCommand7", [](CGLElement& e, SArgs& c) { return Show(e.TextCommand7(c.texts)); },
         "0"},
        {"TextCommand8", [](CGLElement& e, SArgs& c) { return Show(e.TextCommand8(c.texts)); },
         "0"},
        {"TextCommand9", [](CGLElement& e, SArgs& c) { return Show(e.TextCommand9(c.texts)); },
         "0"},
        {"TextCommand10", [](CGLElement& e, SArgs& c) { return Show(e.TextCommand10(c.texts)); },
         "0"},
        {"TextCommand11", [](CGLElement& e, SArgs& c) { return Show(e.TextCommand11(c.texts)); },
         "0"},
        {"TextCommand12", [](CGLElement& e, SArgs& c) { return Show(e.TextCommand12(c.texts)); },
         "0"},
        {"SetVariables", [](CGLElement& e, SArgs& c) { return Show(e.SetVariables(c.texts)); },
         "0"},
        {"RunCommand1", [](CGLElement& e, SArgs&) { return Show(e.RunCommand1()); }, "0"},
        {"RunCommand2", [](CGLElement& e, SArgs&) { return Show(e.RunCommand2()); }, "0"},
        {"RunCommand3", [](CGLElement& e, SArgs&) { return Show(e.RunCommand3()); }, "0"},
        {"RunCommand4", [](CGLElement& e, SArgs&) { return Show(e.RunCommand4()); }, "0"},
        {"Spare30", [](CGLElement& e, SArgs&) { return Show(e.Spare30()); }, "0"},
        {"CanRunCommands", [](CGLElement& e, SArgs&) { return Show(e.CanRunCommands()); }, "0"},
        {"Spare31", [](CGLElement& e, SArgs&) { return Show(e.Spare31()); }, "0"},
        {"SpareTrue1", [](CGLElement& e, SArgs&) { return Show(e.SpareTrue1()); }, "true"},
        {"SpareTrue2", [](CGLElement& e, SArgs&) { return Show(e.SpareTrue2()); }, "true"},
        {"SpareTrue3", [](CGLElement& e, SArgs&) { return Show(e.SpareTrue3()); }, "true"},
        {"GetAttributeValue",
         [](CGLElement& e, SArgs& c) { return Show(e.GetAttributeValue(0, c.strText, c.strOut)); },
         "false"},
        {"CountContents", [](CGLElement& e, SArgs& c) { return Show(e.CountContents(c.strText)); },
         "0"},
        {"IsInnerPack", [](CGLElement& e, SArgs&) { return Show(e.IsInnerPack()); }, "0"},
        {"CountUnits", [](CGLElement& e, SArgs& c) { return Show(e.CountUnits(c.strText)); }, "0"},
        {"GetBatchNo", [](CGLElement& e, SArgs& c) { return Show(e.GetBatchNo(c.strText)); }, "0"},
        {"HasOrderList", [](CGLElement& e, SArgs&) { return Show(e.HasOrderList()); }, "0"},
        {"GetOrderIndex", [](CGLElement& e, SArgs&) { return Show(e.GetOrderIndex()); }, "0"},
        {"GetOrderList", [](CGLElement& e, SArgs&) { return Show(e.GetOrderList()); }, "null"},
        {"WantsPostStepUpdate", [](CGLElement& e, SArgs&) { return Show(e.WantsPostStepUpdate()); },
         "false"},
        {"GetPLCPoints", [](CGLElement& e, SArgs& c) { return Show(e.GetPLCPoints(c.texts)); },
         "0"},
        {"WritePLCPoint",
         [](CGLElement& e, SArgs& c) { return Show(e.WritePLCPoint(c.strText, 0)); }, "0"},
        {"ReadPLCPoint", [](CGLElement& e, SArgs&) { return Show(e.ReadPLCPoint(0, 0)); }, "-1"},
        {"GetPLCSignalBit", [](CGLElement& e, SArgs&) { return Show(e.GetPLCSignalBit(0)); }, "-1"},
        {"CanRouteThrough",
         [](CGLElement& e, SArgs&)
         {
             CPathFinderNodeList nodes;
             return Show(e.CanRouteThrough(nodes) || !nodes.empty());
         },
         "false"},
        {"GetAngle", [](CGLElement& e, SArgs&) { return Show(e.GetAngle()); }, "0"},
        {"GetRightLeft", [](CGLElement& e, SArgs&) { return Show(e.GetRightLeft()); }, "0"},
        {"GetBranchMode", [](CGLElement& e, SArgs&) { return Show(e.GetBranchMode()); }, "0"},
        {"GetBranchAngle", [](CGLElement& e, SArgs&) { return Show(e.GetBranchAngle()); }, "0"},
        {"GetBranchAngle2", [](CGLElement& e, SArgs&) { return Show(e.GetBranchAngle2()); }, "0"},
        {"IsConveyorElement", [](CGLElement& e, SArgs&) { return Show(e.IsConveyorElement()); },
         "0"},
        {"AddPalletToRack3",
         [](CGLElement& e, SArgs& c) { return Show(e.AddPalletToRack3(&c.other)); }, "0"},
        {"AddPalletToRack4",
         [](CGLElement& e, SArgs& c) { return Show(e.AddPalletToRack4(&c.other)); }, "0"},
        {"GetLinkedSection", [](CGLElement& e, SArgs&) { return Show(e.GetLinkedSection()); },
         "null"},
        {"GetLoadOffset", [](CGLElement& e, SArgs&) { return Show(e.GetLoadOffset()); }, "0"},
        {"GetLoadSpacing", [](CGLElement& e, SArgs&) { return Show(e.GetLoadSpacing()); }, "0"},
        {"IsMeasuring", [](CGLElement& e, SArgs&) { return Show(e.IsMeasuring()); }, "0"},
        {"HasProfileDefaults", [](CGLElement& e, SArgs&) { return Show(e.HasProfileDefaults()); },
         "0"},
        {"IsBothSidesMerge", [](CGLElement& e, SArgs&) { return Show(e.IsBothSidesMerge(0)); },
         "0"},
        {"GetSlotCapacity", [](CGLElement& e, SArgs&) { return Show(e.GetSlotCapacity()); }, "4"},
        {"GetFreeRoom",
         [](CGLElement& e, SArgs& c) { return Show(e.GetFreeRoom(&c.other, &c.other)); }, "10"},
        {"GetFreeRoomAhead",
         [](CGLElement& e, SArgs& c)
         { return Show(e.GetFreeRoomAhead(&c.other, &c.other, 0.0f, c.list)); },
         "10"},
        {"GetFreeRoomThrough",
         [](CGLElement& e, SArgs& c) { return Show(e.GetFreeRoomThrough(&c.other, &c.other)); },
         "10"},
        {"GetWorkObject", [](CGLElement& e, SArgs&) { return Show(e.GetWorkObject() == &e); },
         "true"},
        {"FindLayoutEntry", [](CGLElement& e, SArgs&) { return Show(e.FindLayoutEntry()); },
         "null"},
        {"FindLoadForJob",
         [](CGLElement& e, SArgs& c) { return Show(e.FindLoadForJob(c.strText, &c.n1)); }, "null"},
        {"GetDimensionOffset upper",
         [](CGLElement& e, SArgs&) { return Show(e.GetDimensionOffset(2, 1)); }, "-1"},
        {"GetDimensionOffset lower",
         [](CGLElement& e, SArgs&) { return Show(e.GetDimensionOffset(2, 0)); }, "0"},
        {"GetDimensionOffset2 write",
         [](CGLElement& e, SArgs&) { return Show(e.GetDimensionOffset2(1, 2, 5.0f)); }, "-1"},
        {"GetDimensionOffset2 read",
         [](CGLElement& e, SArgs&) { return Show(e.GetDimensionOffset2(0, 2, 5.0f)); }, "0"},
        {"GetConnectionCounts",
         [](CGLElement& e, SArgs&)
         {
             int nIn = 5, nOut = 5;
             const bool b = e.GetConnectionCounts(&nIn, &nOut);
             return Show(b) + Show(nIn) + Show(nOut);
         },
         "false00"},
        {"GetConnectionCounts2",
         [](CGLElement& e, SArgs&)
         {
             int nIn = 5, nOut = 5;
             const bool b = e.GetConnectionCounts2(&nIn, &nOut);
             return Show(b) + Show(nIn) + Show(nOut);
         },
         "false00"},
        {"GetPosition",
         [](CGLElement& e, SArgs& c)
         {
             e.SetPosition(1.5f, 2.5f, 3.5f);
             float x = 0.0f, z = 0.0f, y = 0.0f;
             const int n = e.GetPosition(0, &x, &z, &y);
             c.f1 = x + 10.0f * z + 100.0f * y;
             return Show(n) + " " + Show(c.f1);
         },
         "0 376.5"},
        {"GetVolume",
         [](CGLElement& e, SArgs&)
         {
             e.SetSize(2.0f, 0.5f, 3.0f);
             return Show(e.GetVolume());
         },
         "3"},
    };
    for (const SNeutralCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        CPlainElement element;
        SArgs args;
        EXPECT_EQ(c.m_fnCall(element, args), c.m_pszExpected);
    }
}

TEST(CGLElement, NewElementHasTheDocumentedDefaults)
{
    CPlainElement e;
    EXPECT_EQ(e.GetName(), "UNKNOWN");
    EXPECT_EQ(e.GetPreviousName(), "UNKNOWN");
    EXPECT_EQ(e.GetBarCode(), "UNKNOWN");
    EXPECT_EQ(e.GetDestination(), "UNKNOWN");
    EXPECT_FLOAT_EQ(e.GetColor1R(), 1.0f);
    EXPECT_FLOAT_EQ(e.GetColor1G(), 1.0f);
    EXPECT_FLOAT_EQ(e.GetColor1B(), 0.0f); // yellow
    EXPECT_FLOAT_EQ(e.GetColor2B(), 1.0f);
    EXPECT_EQ(e.GetPower(), 1);
    EXPECT_FALSE(e.IsPowerOff());
    EXPECT_EQ(e.IsVisible(), 1);
    EXPECT_EQ(e.GetLayer(), 1u);
    EXPECT_EQ(e.GetFloorField(), 0);
    EXPECT_EQ(e.GetFloor(), 1);
    EXPECT_EQ(e.GetId(), 1);
    EXPECT_EQ(e.m_nClassVersion, 30);
    EXPECT_EQ(e.GetFlagWord(0), 0u);
    EXPECT_EQ(e.GetFlagWord(1), 0u);
    EXPECT_FLOAT_EQ(e.GetLength(), 1.0f);
    EXPECT_FLOAT_EQ(e.GetWidth(), 1.0f);
    EXPECT_FLOAT_EQ(e.GetHeight(), 1.0f);
    EXPECT_FLOAT_EQ(e.GetAlphaValue(), 1.0f);
    EXPECT_EQ(e.IsPlacedDevice(), 1);
    EXPECT_EQ(e.GetMaxOfAccess(), 0);
    EXPECT_EQ(e.IsTranslucent(), false);
}

TEST(CGLElement, SetNameNumberKeepsPrefixAndFiveDigitsAndRestoreReverts)
{
    struct
    {
        const char* pszName;
        int n;
        const char* pszExpected;
    } const aCases[] = {
        {"STRAIGHT_CONVEYER_00001", 7, "STRAIGHT_CONVEYER_00007"},
        {"BOX_00123", 4711, "BOX_04711"},
        {"BOX_00123", 123456, "BOX_23456"}, // only the last five digits of n + 100000
        {"AB", 12, "00012"},                // shorter than five: no prefix
        {"ABCDE", 3, "00003"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        CPlainElement e;
        e.m_strName = c.pszName;
        e.m_nId = 42;
        e.SetNameNumber(c.n);
        EXPECT_EQ(e.GetName(), c.pszExpected);
        EXPECT_EQ(e.GetId(), c.n);
        EXPECT_EQ(e.GetPreviousName(), c.pszName);
        e.RestorePreviousName();
        EXPECT_EQ(e.GetName(), c.pszName);
        EXPECT_EQ(e.GetId(), 42);
    }
}

// A name of Japanese characters is renumbered by whole characters, and the model file keeps the
// new name as it is (a cut through a character's bytes left a text that was saved otherwise).
TEST(CGLElement, RenumberingANameOfWideCharactersCutsWholeCharacters)
{
    struct
    {
        const char* pszName;
        int n;
        const char* pszExpected;
    } const aCases[] = {
        {"コンベア_00001", 7, "コンベア_00007"},
        {"入口コンベア", 12, "入00012"}, // six: the last five go
        {"入口箱箱", 3, "00003"},        // shorter than five
        {"A箱箱箱箱箱", 4, "A00004"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        CGLElement e;
        e.m_strName = c.pszName;
        e.SetNameNumber(c.n);
        EXPECT_EQ(e.GetName(), c.pszExpected);
        EXPECT_EQ(e.GetPreviousName(), c.pszName);

        CArchive written;
        written.WriteObject(&e);
        CArchive ar(written.GetBuffer());
        const std::unique_ptr<CObject> pRead(ar.ReadObject(RUNTIME_CLASS(CGLElement)));
        ASSERT_NE(pRead, nullptr);
        EXPECT_EQ(static_cast<CGLElement*>(pRead.get())->GetName(), c.pszExpected);
    }
}

TEST(CGLElement, SingleAxisRotationSettersNormaliseIntoPlusMinus180)
{
    struct
    {
        float fIn, fOut;
    } const aCases[] = {
        {540.0f, 180.0f},  {-190.0f, 170.0f}, {180.0f, 180.0f},   {-180.0f, -180.0f},
        {181.0f, -179.0f}, {725.0f, 5.0f},    {-900.0f, -180.0f}, {90.0f, 90.0f},
        {1e20f, -88.0f},   {-7.5e30f, 48.0f}, // one exact remainder, no turn by turn walk
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.fIn);
        CPlainElement e;
        e.SetRotationX(c.fIn);
        e.SetRotationZ(c.fIn);
        e.SetRotationY(c.fIn);
        EXPECT_FLOAT_EQ(e.GetRotationX(), c.fOut);
        EXPECT_FLOAT_EQ(e.GetRotationZ(), c.fOut);
        EXPECT_FLOAT_EQ(e.GetRotationY(), c.fOut);
    }
    // The three-value setter stores its values as they are.
    CPlainElement e;
    e.SetRotation(400.0f, -400.0f, 200.0f);
    EXPECT_FLOAT_EQ(e.GetRotationX(), 400.0f);
    EXPECT_FLOAT_EQ(e.GetRotationZ(), -400.0f);
    // A turn beyond 360 loses one full turn.
    CPlainElement r;
    r.SetRotation(0.0f, 200.0f, 0.0f);
    r.RotateBy(0.0f, 200.0f, 0.0f);
    EXPECT_FLOAT_EQ(r.GetRotationZ(), 40.0f);
}

TEST(CGLElement, RotationSettersRefuseAndTraceAnglesThatAreNotFinite)
{
    CTestDocServices doc;
    CPlainElement e;
    e.m_strName = "E";
    e.SetDocument(&doc);
    e.SetRotationX(10.0f);
    e.SetRotationZ(20.0f);
    e.SetRotationY(30.0f);
    for (float f : {INFINITY, -INFINITY, NAN})
    {
        e.SetRotationX(f);
        e.SetRotationZ(f);
        e.SetRotationY(f);
    }
    EXPECT_FLOAT_EQ(e.GetRotationX(), 10.0f);
    EXPECT_FLOAT_EQ(e.GetRotationZ(), 20.0f);
    EXPECT_FLOAT_EQ(e.GetRotationY(), 30.0f);
    ASSERT_EQ(doc.m_Trace.size(), 9u);
    EXPECT_EQ(doc.m_Trace[0].m_strText,
              "E: rotation X of inf refused, the angle is not a finite number.");
    EXPECT_EQ(doc.m_Trace[0].m_pElement, &e);
}

// Ownership rule of messages: a class without its own command handling deletes what it is handed.
TEST(CGLElement, BaseCommandHandlersDeleteTheMessage)
{
    struct CCountedMessage : CMessage
    {
        explicit CCountedMessage(int& nDeleted) : m_nDeleted(nDeleted) {}
        ~CCountedMessage() override { ++m_nDeleted; }
        int& m_nDeleted;
    };
    int nDeleted = 0;
    CPlainElement e;
    e.ExecuteCommand(new CCountedMessage(nDeleted));
    e.ReceiveTransportInstruction(new CCountedMessage(nDeleted));
    EXPECT_EQ(nDeleted, 2);
}

TEST(CGLElement, MoveByObeysAttachmentAndTheMoveBits)
{
    struct
    {
        const char* pszName;
        unsigned int nFlags;
        int bAttached;
        float x, z, y; // position after MoveBy(1, 2, 3) from (10, 20, 30)
    } const aCases[] = {
        {"free", 0u, 0, 11.0f, 22.0f, 33.0f},
        {"bit 31 keeps Y", ELEMENT_FLAG_KEEP_Y, 0, 11.0f, 22.0f, 30.0f},
        {"bit 30 keeps X", ELEMENT_FLAG_KEEP_X, 0, 10.0f, 22.0f, 33.0f},
        {"bits 30 and 31", ELEMENT_FLAG_KEEP_X | ELEMENT_FLAG_KEEP_Y, 0, 10.0f, 22.0f, 33.0f},
        {"bit 29 fixes", ELEMENT_FLAG_NO_MOVE, 0, 10.0f, 20.0f, 30.0f},
        {"attached", 0u, 1, 10.0f, 20.0f, 30.0f},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        CPlainElement e;
        e.SetPosition(10.0f, 20.0f, 30.0f);
        e.SetFlagWord(0, c.nFlags);
        e.m_bAttached = c.bAttached;
        e.MoveBy(1.0f, 2.0f, 3.0f);
        EXPECT_FLOAT_EQ(e.GetPositionX(), c.x);
        EXPECT_FLOAT_EQ(e.GetPositionZ(), c.z);
        EXPECT_FLOAT_EQ(e.GetPositionY(), c.y);
        EXPECT_EQ(e.IsMoveRestricted(), c.nFlags != 0u);
    }
}

TEST(CGLElement, ResetForRunClearsExactlyTheRunStateBits)
{
    CTestDocServices doc;
    CPlainElement e;
    e.SetDocument(&doc);
    e.m_bChanged = 0;
    e.SetFlagWord(0, 0xFFFFFFFFu);
    e.SetFlagWord(1, 0xFFFFFFFFu);
    CPlainElement requester;
    e.SetMaxOfAccess(1);
    int full = 0, busy = 0;
    ASSERT_EQ(e.RequestAccess(&requester, "P", &full, &busy, 1), 1);
    ASSERT_EQ(e.GetAccessEntryCount(), 1);

    EXPECT_EQ(e.ResetForRun(), 1);
    // Bits 0-11, 20, 22 and 23 of word 0, bits 0-2 of word 1.
    EXPECT_EQ(e.GetFlagWord(0), 0xFF2FF000u);
    EXPECT_EQ(e.GetFlagWord(1), 0xFFFFFFF8u);
    EXPECT_TRUE(e.IsChanged());
    EXPECT_EQ(e.GetAccessEntryCount(), 0);
    // It stays in the model: the history drops only the steps of the loads it holds.
    EXPECT_TRUE(doc.m_Forgotten.empty());
    ASSERT_EQ(doc.m_ResetForUndo.size(), 1u);
    EXPECT_EQ(doc.m_ResetForUndo[0], &e);
}

namespace
{
// A copy target that notes each setting as it arrives, then takes it as the base does.
class CCopyRecorder : public CPlainElement
{
public:
    void SetLength(float f) override
    {
        Note("Length", f);
        CGLElement::SetLength(f);
    }
    void SetHeight(float f) override
    {
        Note("Height", f);
        CGLElement::SetHeight(f);
    }
    void SetWidth(float f) override
    {
        Note("Width", f);
        CGLElement::SetWidth(f);
    }
    void SetColor1R(float f) override
    {
        Note("1R", f);
        CGLElement::SetColor1R(f);
    }
    void SetColor2R(float f) override
    {
        Note("2R", f);
        CGLElement::SetColor2R(f);
    }
    void SetColor3R(float f) override
    {
        Note("3R", f);
        CGLElement::SetColor3R(f);
    }
    void SetColor1G(float f) override
    {
        Note("1G", f);
        CGLElement::SetColor1G(f);
    }
    void SetColor2G(float f) override
    {
        Note("2G", f);
        CGLElement::SetColor2G(f);
    }
    void SetColor3G(float f) override
    {
        Note("3G", f);
        CGLElement::SetColor3G(f);
    }
    void SetColor1B(float f) override
    {
        Note("1B", f);
        CGLElement::SetColor1B(f);
    }
    void SetColor2B(float f) override
    {
        Note("2B", f);
        CGLElement::SetColor2B(f);
    }
    void SetColor3B(float f) override
    {
        Note("3B", f);
        CGLElement::SetColor3B(f);
    }
    void SetRotationX(float f) override
    {
        Note("RotationX", f);
        CGLElement::SetRotationX(f);
    }
    void SetRotationZ(float f) override
    {
        Note("RotationZ", f);
        CGLElement::SetRotationZ(f);
    }
    void SetRotationY(float f) override
    {
        Note("RotationY", f);
        CGLElement::SetRotationY(f);
    }
    void SetPositionZ(float f) override
    {
        Note("PositionZ", f);
        CGLElement::SetPositionZ(f);
    }
    void SetPositionXY(float x, float y) override
    {
        m_Notes.push_back("PositionXY " + Show(x) + " " + Show(y));
        CGLElement::SetPositionXY(x, y);
    }
    void SetDocument(CElementDocServices* p) override
    {
        m_Notes.push_back("Document");
        CGLElement::SetDocument(p);
    }
    void SetParentDevice(CGLElement* p) override
    {
        m_Notes.push_back("Parent");
        CGLElement::SetParentDevice(p);
    }
    void SetPlacedDevice(int n) override
    {
        m_Notes.push_back("Placed " + Show(n));
        CGLElement::SetPlacedDevice(n);
    }
    void SetBarCode(const std::string& s) override
    {
        m_Notes.push_back("BarCode " + s);
        CGLElement::SetBarCode(s);
    }
    void SetBank(int n) override
    {
        Note("Bank", n);
        CGLElement::SetBank(n);
    }
    void SetBay(int n) override
    {
        Note("Bay", n);
        CGLElement::SetBay(n);
    }
    void SetLevel(int n) override
    {
        Note("Level", n);
        CGLElement::SetLevel(n);
    }

    template <class T> void Note(const char* psz, T v)
    {
        m_Notes.push_back(std::string(psz) + " " + Show(v));
    }
    std::vector<std::string> m_Notes;
};
} // namespace

// A copy takes the common settings in their order, the height position last; what is not among
// them (name, destination, power, lock, layer, speed, form) stays the target's own.
TEST(CGLElement, CopyHandsTheCommonSettingsOverInTheirOrderAndNothingElse)
{
    CTestDocServices doc;
    CPlainElement parent, source;
    source.SetDocument(&doc);
    source.SetParentDevice(&parent);
    source.SetSize(2.5f, 0.75f, 1.25f); // length, width, height
    source.SetColor1(0.1f, 0.4f, 0.7f);
    source.SetColor2(0.2f, 0.5f, 0.8f);
    source.SetColor3(0.3f, 0.6f, 0.9f);
    source.SetPosition(4.0f, 5.0f, 6.0f);
    source.SetRotation(10.0f, 20.0f, 30.0f);
    source.SetPlacedDevice(0);
    source.SetBarCode("CODE");
    source.SetLocation(7, 8, 9);
    source.m_strName = "SOURCE_00001";
    source.SetDestination("THERE");
    source.SetPowerValue(0);
    source.SetLock(1);
    source.SetLayer(6u);
    source.SetSpeed(1.5f);
    source.SetForm(3);

    CCopyRecorder target;
    target.m_strName = "TARGET_00002";
    source.Copy(&target);
    const std::vector<std::string> expected = {
        "Length 2.5",   "Height 1.25", "Width 0.75",     "1R 0.1",       "2R 0.2",
        "3R 0.3",       "1G 0.4",      "2G 0.5",         "3G 0.6",       "1B 0.7",
        "2B 0.8",       "3B 0.9",      "PositionXY 4 6", "RotationX 10", "RotationZ 20",
        "RotationY 30", "Document",    "Parent",         "Placed 0",     "BarCode CODE",
        "Bank 7",       "Bay 8",       "Level 9",        "PositionZ 5"};
    EXPECT_EQ(target.m_Notes, expected);
    EXPECT_EQ(target.GetDocument(), &doc);
    EXPECT_EQ(target.GetParentDevice(), &parent);
    EXPECT_FLOAT_EQ(target.GetPositionZ(), 5.0f);
    EXPECT_FLOAT_EQ(target.GetColor3B(), 0.9f);

    EXPECT_EQ(target.GetName(), "TARGET_00002");
    EXPECT_EQ(target.GetDestination(), "UNKNOWN");
    EXPECT_EQ(target.GetPower(), 1);
    EXPECT_EQ(target.GetLock(), 0);
    EXPECT_EQ(target.GetLayer(), 1u);
    EXPECT_FLOAT_EQ(target.GetSpeed(), 0.0f);
    EXPECT_EQ(target.GetForm(), 0);
}

namespace
{
// A document that records what an element's destruction asks of it; it may be closing.
class CDestructionDoc : public CTestDocServices
{
public:
    bool IsClosing() const override { return m_bClosing; }
    void DeleteObject(CGLElement* p) override { m_AskedToDelete.push_back(p); }
    bool m_bClosing = false;
    CElementList m_AskedToDelete;
};

class CToldOfDeletion : public CPlainElement
{
public:
    void OnElementDeleted(CGLElement* pGone) override { m_Told.push_back(pGone); }
    CElementList m_Told;
};
} // namespace

// A destroyed element has the document delete the objects in its numbered places (not while the
// document itself closes and deletes everything), makes the history forget it and tells the
// element it was attached to.
TEST(CGLElement, DestroyedElementHandsItsPlacedObjectsToTheDocumentAndTellsItsHolder)
{
    for (const bool bClosing : {false, true})
    {
        SCOPED_TRACE(bClosing ? "closing document" : "open document");
        CDestructionDoc doc;
        doc.m_bClosing = bClosing;
        CToldOfDeletion holder;
        CPlainElement first, third;
        auto* pElement = new CPlainElement;
        pElement->SetDocument(&doc);
        int nFirst = 1, nThird = 3;
        ASSERT_EQ(pElement->AttachToSlot(&first, &nFirst), 1);
        ASSERT_EQ(pElement->AttachToSlot(&third, &nThird), 1);
        pElement->SetAttached(1);
        pElement->SetAttachedTo(&holder);

        delete pElement;
        EXPECT_EQ(doc.m_AskedToDelete, bClosing ? CElementList{} : CElementList({&first, &third}));
        EXPECT_EQ(doc.m_Forgotten, CElementList{pElement});
        EXPECT_EQ(holder.m_Told, CElementList{pElement});
    }
}

namespace
{
int CountNamed(const CLinkInfoList& list, const std::string& strName, const CGLElement* p)
{
    int n = 0;
    for (const CLinkInfo* pInfo : list)
        if (pInfo->m_strName == strName && (p == nullptr || pInfo->m_pElement == p))
            ++n;
    return n;
}
} // namespace

TEST(CGLElement, AddLinkPairMovesThePairAndTheOldPartnerKeepsNothing)
{
    CPlainElement a, b, c;
    a.m_strName = "A";
    a.AddLinkPair("k", &b);
    a.AddLinkPair("k", &b); // the same pair again keeps one entry in each list
    EXPECT_EQ(CountNamed(a.GetConnectionList(), "A:k", &b), 1);
    EXPECT_EQ(a.GetConnectionList().size(), 1u);
    EXPECT_EQ(CountNamed(b.GetIncomingConnectionList(), "A:k", &a), 1);
    EXPECT_EQ(b.GetIncomingConnectionList().size(), 1u);
    EXPECT_EQ(a.GetConnectionList()[0]->m_nKind, 1);

    a.AddLinkPair("k", &c);
    EXPECT_EQ(a.GetConnectionList().size(), 1u);
    EXPECT_EQ(CountNamed(a.GetConnectionList(), "A:k", &c), 1);
    EXPECT_EQ(CountNamed(c.GetIncomingConnectionList(), "A:k", &a), 1);
    EXPECT_TRUE(b.GetIncomingConnectionList().empty());

    // Without a partner the pair is dissolved on both sides.
    a.AddLinkPair("k", nullptr);
    EXPECT_TRUE(a.GetConnectionList().empty());
    EXPECT_TRUE(c.GetIncomingConnectionList().empty());
    EXPECT_EQ(a.RemoveLinkPair("k"), nullptr);
}

TEST(CGLElement, LogPositionReceivedTracesAndTurnsTowardsTheMove)
{
    struct
    {
        const char* pszName;
        double x, z, y; // the received position, after one at (1, 0, 1)
        float fHeading;
    } const aCases[] = {
        {"+Y", 1.0, 0.0, 2.0, 270.0f},
        {"-Y", 1.0, 0.0, 0.0, 90.0f},
        {"+X", 2.0, 0.0, 1.04, 0.0f}, // |dy| < 0.05
        {"-X", 0.0, 0.0, 0.96, 180.0f},
        {"height only", 1.0, 5.0, 1.0, 0.0f},
        {"diagonal", 2.0, 0.0, 2.0, -45.0f}, // atan2(-dy, dx)
        {"back diagonal", 0.0, 0.0, 0.0, 135.0f},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        CTestDocServices doc;
        CPlainElement e;
        e.SetDocument(&doc);
        ASSERT_TRUE(e.LogPositionReceived(1.0, 0, 1.0, 0.0, 1.0));
        ASSERT_TRUE(e.LogPositionReceived(2.5, 0, c.x, c.z, c.y));
        EXPECT_NEAR(e.GetRotationZ(), c.fHeading, 1e-4);
        EXPECT_FLOAT_EQ(e.GetPositionX(), static_cast<float>(c.x));
        EXPECT_FLOAT_EQ(e.GetPositionZ(), static_cast<float>(c.z));
        EXPECT_FLOAT_EQ(e.GetPositionY(), static_cast<float>(c.y));
        ASSERT_EQ(doc.m_Trace.size(), 2u);
        EXPECT_EQ(doc.m_Trace[1].m_nSeverity, 0);
        EXPECT_EQ(doc.m_Trace[1].m_nKind, 1);
        EXPECT_EQ(doc.m_Trace[1].m_pElement, &e);
    }
    CTestDocServices doc;
    CPlainElement e;
    e.SetDocument(&doc);
    e.LogPositionReceived(12.5, 0, 1.234, 0.5, -2.0);
    ASSERT_EQ(doc.m_Trace.size(), 1u);
    EXPECT_EQ(doc.m_Trace[0].m_strText, "Position received.\tTime = 12.5000000000,\tX = 123.4,"
                                        "\tY = -200.0,\tZ = 50.0");
}

TEST(CGLElement, DefaultCameraStandsOnTheElementAtItsHeight)
{
    CPlainElement e;
    e.SetHeight(2.5f);
    float a[6] = {9, 9, 9, 9, 9, 9};
    e.GetDefaultCameraPose(&a[0], &a[1], &a[2], &a[3], &a[4], &a[5]);
    EXPECT_FLOAT_EQ(a[1], 2.5f);
    for (int i : {0, 2, 3, 4, 5})
        EXPECT_FLOAT_EQ(a[i], 0.0f);
    EXPECT_EQ(e.GetMapText(), ""); // the base has no data maps
}

TEST(CGLElementFrames, PointsPassThroughTheChainOfParentsAndAttachments)
{
    CPlainElement placed;
    placed.SetPosition(10.0f, 1.0f, 5.0f);
    placed.SetRotationZ(90.0f);
    // A placed device converts by its own position and rotation only.
    CPlainElement parent;
    parent.SetPosition(100.0f, 0.0f, 0.0f);
    placed.SetParentDevice(&parent);
    CVect3f p(1.0, 0.0, 0.0);
    placed.LocalToWorld(p);
    EXPECT_NEAR(p.x, 10.0, 1e-9);
    EXPECT_NEAR(p.y, 1.0, 1e-9);
    EXPECT_NEAR(p.z, 4.0, 1e-9); // +X turned 90 degrees about the height axis
    placed.WorldToLocal(p);
    EXPECT_NEAR(p.x, 1.0, 1e-9);
    EXPECT_NEAR(p.y, 0.0, 1e-9);
    EXPECT_NEAR(p.z, 0.0, 1e-9);

    // A child that is not placed continues through its parent; an attached one through the
    // object it is attached to.
    CPlainElement child;
    child.SetPlacedDevice(0);
    child.SetParentDevice(&placed);
    child.SetPosition(2.0f, 0.0f, 0.0f);
    float x = 0, z = 0, y = 0;
    child.GetPlacedPosition(&x, &z, &y);
    EXPECT_NEAR(x, 10.0f, 1e-5);
    EXPECT_NEAR(z, 1.0f, 1e-5);
    EXPECT_NEAR(y, 3.0f, 1e-5);

    CPlainElement rider;
    rider.SetAttachedTo(&child);
    rider.SetAttached(1);
    rider.SetPosition(1.0f, 0.5f, 0.0f);
    CVect3f q(0.0, 0.0, 0.0);
    rider.LocalToWorld(q);
    EXPECT_NEAR(q.x, 10.0, 1e-5);
    EXPECT_NEAR(q.y, 1.5, 1e-5);
    EXPECT_NEAR(q.z, 2.0, 1e-5);
    rider.WorldToLocal(q);
    EXPECT_NEAR(q.x, 0.0, 1e-5);
    EXPECT_NEAR(q.z, 0.0, 1e-5);
}

// An element whose position is read from another element's frame (a station riding a track
// asks the track): the frame asked on the way does not disturb the frame being built.
TEST(CGLElementFrames, APositionThatAsksForAFrameLeavesTheOuterFrameWhole)
{
    struct CRiding : CPlainElement
    {
        float GetPositionX() const override
        {
            CVect3f v(3.0, 0.0, 0.0);
            m_pTrack->LocalToWorld(v); // the track at X 10, turned: nested frame
            return static_cast<float>(v.x) - 10.0f + 1.0f;
        }
        CPlainElement* m_pTrack = nullptr;
    };
    CPlainElement track;
    track.SetPosition(10.0f, 0.0f, 0.0f);
    track.SetRotationZ(90.0f); // +X to -Y: its X of the point stays 10
    CRiding station;
    station.m_pTrack = &track;
    station.SetPosition(0.0f, 2.0f, 4.0f);
    CVect3f p(0.0, 0.0, 0.0);
    station.LocalToWorld(p);
    EXPECT_NEAR(p.x, 1.0, 1e-5);
    EXPECT_NEAR(p.y, 2.0, 1e-5);
    EXPECT_NEAR(p.z, 4.0, 1e-5);
}

TEST(CGLElementFrames, PlacedPositionFrameChainAndScreenPosition)
{
    // Rider attached to a turned carrier: the placed position goes through the carrier's frame.
    CPlainElement carrier;
    carrier.SetPosition(10.0f, 1.0f, 5.0f);
    carrier.SetRotationZ(90.0f);
    CPlainElement rider;
    rider.SetAttachedTo(&carrier);
    rider.SetAttached(1);
    rider.SetPosition(1.0f, 0.5f, 0.0f);
    rider.SetOriginX(1.0f);
    EXPECT_NEAR(rider.GetPlacedPositionX(), 10.0f, 1e-5);
    EXPECT_NEAR(rider.GetPlacedPositionZ(), 1.5f, 1e-5);
    EXPECT_NEAR(rider.GetPlacedPositionY(), 3.0f, 1e-5);
    rider.SetAttached(0); // not attached: origin plus position
    EXPECT_FLOAT_EQ(rider.GetPlacedPositionX(), 2.0f);

    // The matrix from the n-th element of the chain is that element's own frame.
    rider.SetAttached(1);
    double adFrom1[16], adCarrier[16];
    rider.BuildFrameMatrixFrom(1, adFrom1);
    carrier.BuildFrameMatrix(adCarrier);
    for (int i = 0; i < 16; ++i)
        EXPECT_DOUBLE_EQ(adFrom1[i], adCarrier[i]);

    // The projected point is the rider's local point in the model (the screen position, read
    // from the drawing's matrix, is tested in a GL context).
    float x = 0, y = 0, z = 0;
    rider.ProjectToScreen(nullptr, 1.0, 0.0, 0.0, &x, &y, &z);
    EXPECT_NEAR(x, 10.0f, 1e-5);
    EXPECT_NEAR(y, 1.5f, 1e-5);
    EXPECT_NEAR(z, 3.0f, 1e-5);

    // The local frame converts like the element's frame; clearing it drops bits 12 and 20.
    CLocalMatrixCalculator* pFrame = rider.CreateLocalFrame(nullptr);
    ASSERT_EQ(pFrame, rider.GetLocalFrame());
    double dx = 0, dy = 0, dz = 0;
    pFrame->LocalToReference(nullptr, 1.0, 0.0, 0.0, dx, dy, dz);
    EXPECT_NEAR(dx, 10.0, 1e-5);
    EXPECT_NEAR(dz, 3.0, 1e-5);
    rider.SetFlag12();
    rider.SetFlag20();
    rider.ClearLocalFrame();
    EXPECT_EQ(rider.GetLocalFrame(), nullptr);
    EXPECT_FALSE(rider.IsFlag12() || rider.IsFlag20());
}

TEST(CGLElementFrames, StorageLocationComesFromTheElementThatACellStorageHolds)
{
    class CStorage : public CPlainElement
    {
    public:
        int IsCellStorage() override { return 1; }
    };
    CStorage rack;
    CPlainElement pallet, box;
    pallet.SetLocation(3, 4, 5);
    pallet.SetParentDevice(&rack);
    pallet.SetPlacedDevice(0);
    box.SetLocation(9, 9, 9);
    box.SetParentDevice(&pallet);
    box.SetPlacedDevice(0);
    int nBank = -1, nBay = -1, nLevel = -1;
    box.GetStorageLocation(&nBank, &nBay, &nLevel);
    EXPECT_EQ(std::vector<int>({nBank, nBay, nLevel}), std::vector<int>({3, 4, 5}));
    box.SetPlacedDevice(1); // a placed device met first: no location
    box.GetStorageLocation(&nBank, &nBay, &nLevel);
    EXPECT_EQ(std::vector<int>({nBank, nBay, nLevel}), std::vector<int>({0, 0, 0}));
}

TEST(CGLElement, RenameRefusesANameOrANumberThatAnotherElementUses)
{
    CTestDocServices doc;
    CPlainElement other, self;
    other.m_strName = "OTHER";
    other.m_nId = 7;
    self.m_strName = "SELF";
    self.m_nId = 8;
    doc.m_Elements = {&other, &self};
    self.SetDocument(&doc);
    struct
    {
        const char* pszName;
        int nId;
        int bCheck;
        int nAnswer;
        const char* pszAfter;
    } const aCases[] = {
        {"FREE", 8, 1, 1, "FREE"},
        {"OTHER", 8, 1, 0, "SELF"},  // a used name
        {"FREE", 7, 1, 0, "SELF"},   // a used number
        {"OTHER", 8, 0, 1, "OTHER"}, // unchecked
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        self.m_strName = "SELF";
        self.m_nId = c.nId;
        EXPECT_EQ(self.Rename(c.pszName, c.bCheck), c.nAnswer);
        EXPECT_EQ(self.m_strName, c.pszAfter);
    }
}

TEST(CGLElement, NeighbourRelationsAreRemovedHighlightedAndToldTogether)
{
    class CCounting : public CPlainElement
    {
    public:
        void OnElementDeleted(CGLElement* pGone) override { m_Told.push_back(pGone); }
        CElementList m_Told;
    };
    CCounting a, b, c, d;
    a.AddNeighbour("B", &b);
    a.AddNeighbour2("B2", &b);
    a.AddTarget(&b);
    a.AddSource(&c);
    a.AddConnection("ControlConnect1", &b);
    a.AddConnection("ControlConnect2", &c);
    a.AddLinkPair("KEY", &b);          // pair entries: kept by both partners
    a.AddConnection("ShadowLink", &d); // a shadow entry of a stored model, of kind 0

    a.HighlightNeighbours(1);
    EXPECT_EQ(b.GetHighlight(), 4);
    EXPECT_EQ(c.GetHighlight(), 4);
    EXPECT_EQ(d.GetHighlight(), 0); // shadow entries are not highlighted
    a.NotifyConnectionsDeleted();
    EXPECT_EQ(b.m_Told, CElementList{&a}); // once, though named in three records
    EXPECT_EQ(c.m_Told, CElementList{&a});

    EXPECT_TRUE(a.RemoveNeighbourEverywhere(&b));
    EXPECT_EQ(b.GetHighlight(), 0);
    EXPECT_TRUE(a.GetNeighbourMap().empty() && a.GetNeighbourMap2().empty());
    EXPECT_TRUE(a.GetTargetList().empty());
    ASSERT_EQ(a.GetConnectionList().size(), 3u); // C's connection, the pair and the shadow
    EXPECT_EQ(a.GetConnectionList()[1]->m_nKind, 1);
    EXPECT_FALSE(a.RemoveNeighbourEverywhere(&b));
    EXPECT_FALSE(a.RemoveNeighbourEverywhere(&d)); // the shadow entry stays
    ASSERT_EQ(a.GetConnectionList().size(), 3u);
    EXPECT_EQ(a.GetConnectionList()[2]->m_strName, "ShadowLink");
    a.HighlightNeighbours(0);
    EXPECT_EQ(c.GetHighlight(), 0);
}

TEST(CGLElement, RemoveFromListsAndRebuildNameMapsKeepNoReferenceToTheOthers)
{
    CPlainElement a, gone, kept, load;
    auto refer = [&](CGLElement* p)
    {
        a.m_pNextDevice = a.m_pPreviousDevice3 = a.m_pHeldObject1 = a.m_pParentDevice = p;
        a.m_pAttachedTo = p;
        a.m_bAttached = 1;
        a.m_WorkList = {p, &load};
        a.AddNeighbour("N", p);
        a.AddTarget(p);
        a.AddConnection("ControlConnect1", p);
    };
    refer(&gone);
    a.RemoveFromLists(&gone);
    EXPECT_EQ(a.m_pNextDevice, nullptr);
    EXPECT_EQ(a.m_pPreviousDevice3, nullptr);
    EXPECT_EQ(a.m_pHeldObject1, nullptr);
    EXPECT_EQ(a.m_pParentDevice, nullptr);
    EXPECT_EQ(a.m_pAttachedTo, nullptr);
    EXPECT_EQ(a.m_bAttached, 0);
    EXPECT_EQ(a.m_WorkList, CElementList{&load});
    EXPECT_TRUE(a.GetNeighbourMap().empty() && a.GetTargetList().empty());
    EXPECT_TRUE(a.GetConnectionList().empty());

    // A copy keeps what lies inside the copied set and reports each outside element once.
    CPlainElement copy;
    copy.m_WorkList = {&gone, &load};
    copy.m_pParentDevice = &gone;
    copy.AddNeighbour("N", &gone);
    copy.AddNeighbour2("K", &kept);
    copy.AddTarget(&gone);
    copy.AddConnection("ControlConnect1", &kept);
    CElementList dropped;
    copy.RebuildNameMaps(CElementList{&copy, &kept, &load}, {}, dropped);
    EXPECT_EQ(dropped, CElementList{&gone});
    EXPECT_EQ(copy.m_WorkList, CElementList{&load});
    EXPECT_EQ(copy.m_pParentDevice, nullptr);
    EXPECT_TRUE(copy.GetNeighbourMap().empty());
    EXPECT_EQ(copy.GetNeighbourMap2().size(), 1u);
    EXPECT_TRUE(copy.GetTargetList().empty());
    EXPECT_EQ(copy.GetConnectionList().size(), 1u);

    // A neighbour that a new element stands for (old name -> new element) is replaced by it,
    // under the new element's name, in both maps; a substitute for no neighbour adds nothing.
    CPlainElement pasted, other;
    kept.m_strName = "CONV_00001";
    pasted.m_strName = "CONV_00002";
    other.m_strName = "CONV_00003";
    CPlainElement next;
    next.AddNeighbour("CONV_00001", &kept);
    next.AddNeighbour2("CONV_00001", &kept);
    dropped.clear();
    next.RebuildNameMaps(CElementList{&next, &kept, &pasted, &other},
                         {{"CONV_00001", &pasted}, {"CONV_00009", &other}}, dropped);
    EXPECT_TRUE(dropped.empty());
    for (const auto* pMap : {&next.GetNeighbourMap(), &next.GetNeighbourMap2()})
    {
        ASSERT_EQ(pMap->size(), 1u);
        EXPECT_EQ(pMap->begin()->first, "CONV_00002");
        EXPECT_EQ(pMap->begin()->second, &pasted);
    }
}

// The sensor asks the element before it how far its exit-end load hangs over the end (flag 0);
// the rear-load look-up asks the next element how far its rear load reaches back (flag 1).
TEST(CGLElement, EndGapMeasuresTheLoadAtTheEndItIsAskedAbout)
{
    CPlainElement line, front, rear;
    line.SetLength(5.0f);
    front.SetLength(1.0f);
    front.SetPositionX(4.8f); // the exit end: 4.8 + 0.5 - 5 = 0.3 beyond the end
    rear.SetLength(0.6f);
    rear.SetPositionX(0.1f); // the start: 0.3 - 0.1 = 0.2 behind the start
    double dOut = -7.0;
    EXPECT_TRUE(line.GetEndGap(&dOut, 0));
    EXPECT_EQ(dOut, -7.0) << "an empty line leaves the output untouched";
    EXPECT_TRUE(line.GetEndGap(&dOut, 1));
    EXPECT_EQ(dOut, -7.0);

    line.m_WorkList = {&front, &rear};
    EXPECT_TRUE(line.GetEndGap(&dOut, 0));
    EXPECT_NEAR(dOut, 0.3, 1e-6);
    EXPECT_TRUE(line.GetEndGap(&dOut, 1));
    EXPECT_NEAR(dOut, 0.2, 1e-6);
    line.m_WorkList.clear();
}

// What a user types into the floor and layer settings is kept in range: a floor beyond the
// model's last is its last, a layer change that would leave no layer changes nothing, and an
// opacity of one or more is no translucency.
TEST(CGLElement, FloorLayerAndTranslucencySettersKeepTheirValuesInRange)
{
    CTestDocServices doc;
    doc.m_nFloors = 3;
    CPlainElement e;
    e.SetDocument(&doc);
    struct
    {
        int nFloor, nIndex;
    } const aFloors[] = {{0, 0}, {-5, 0}, {1, 0}, {3, 2}, {99, 2}};
    for (const auto& c : aFloors)
    {
        SCOPED_TRACE(c.nFloor);
        e.SetFloor(c.nFloor);
        EXPECT_EQ(e.GetFloorField(), c.nIndex);
        EXPECT_EQ(e.GetFloor(), c.nIndex + 1);
    }

    struct
    {
        const char* pszCase;
        unsigned int nBefore;
        int nLayer, bOn;
        unsigned int nAfter;
        int bOnLayer; // IsOnLayer(nLayer) afterwards
    } const aLayers[] = {
        {"add layer 3", 1u, 3, 1, 9u, 1},          {"drop layer 0", 9u, 0, 0, 8u, 0},
        {"the last layer stays", 8u, 3, 0, 8u, 1}, {"layer 31", 1u, 31, 1, 0x80000001u, 1},
        {"beyond 31", 1u, 32, 1, 1u, 0},           {"below 0", 1u, -1, 1, 1u, 0},
    };
    for (const auto& c : aLayers)
    {
        SCOPED_TRACE(c.pszCase);
        e.SetLayer(c.nBefore);
        EXPECT_EQ(static_cast<unsigned int>(e.ChangeLayer(c.nLayer, c.bOn)), c.nAfter);
        EXPECT_EQ(e.GetLayer(), c.nAfter);
        EXPECT_EQ(e.IsOnLayer(c.nLayer), c.bOnLayer);
    }
    e.SetLayer(6u);
    e.SetLayer(0u);
    EXPECT_EQ(e.GetLayer(), 6u) << "no layers at all is not taken";

    e.SetTranslucency(1, 0.4f);
    EXPECT_TRUE(e.IsTranslucent());
    EXPECT_FLOAT_EQ(e.GetAlphaValue(), 0.4f);
    e.SetTranslucency(1, 1.0f);
    EXPECT_FALSE(e.IsTranslucent());
    EXPECT_FLOAT_EQ(e.GetAlphaValue(), 1.0f);
}

// Numbered places (1 to the capacity of 4) hold attached objects: a request for place 0 takes
// the first free place or appends one while fewer than four are taken; a numbered request beyond
// the capacity is refused; the flag bit and the array follow whether anything is held.
TEST(CGLElement, NumberedSlotsTakeFreePlacesUpToTheCapacity)
{
    CPlainElement holder;
    CPlainElement a[6];
    struct
    {
        const char* pszStep;
        std::function<int()> fnCall;
        int nAnswer;
        int nSlotAfter; // the place reported back (-1: not checked)
        int nCount;     // CountSlotObjects afterwards
    } const aSteps[] = {
        {"first, any place",
         [&]
         {
             int n = 0;
             return holder.AttachToSlot(&a[0], &n) * 10 + n;
         },
         11, -1, 1},
        {"second, any place",
         [&]
         {
             int n = 0;
             return holder.AttachToSlot(&a[1], &n) * 10 + n;
         },
         12, -1, 2},
        {"place 4 grows the array",
         [&]
         {
             int n = 4;
             return holder.AttachToSlot(&a[2], &n) * 10 + n;
         },
         14, -1, 3},
        {"any place takes the gap 3",
         [&]
         {
             int n = 0;
             return holder.AttachToSlot(&a[3], &n) * 10 + n;
         },
         13, -1, 4},
        {"a fifth is refused",
         [&]
         {
             int n = 0;
             return holder.AttachToSlot(&a[4], &n);
         },
         0, -1, 4},
        {"place 5 is beyond the capacity",
         [&]
         {
             int n = 5;
             return holder.AttachToSlot(&a[4], &n);
         },
         0, -1, 4},
        {"detaching place 2 answers its object",
         [&] { return holder.DetachFromSlot(2) == &a[1] ? 1 : 0; }, 1, -1, 3},
        {"place 0 and beyond the array answer nothing",
         [&]
         { return (holder.DetachFromSlot(0) == nullptr) + (holder.DetachFromSlot(9) == nullptr); },
         2, -1, 3},
        {"any place takes the freed place 2",
         [&]
         {
             int n = 0;
             return holder.AttachToSlot(&a[5], &n) * 10 + n;
         },
         12, -1, 4},
    };
    for (const auto& s : aSteps)
    {
        SCOPED_TRACE(s.pszStep);
        EXPECT_EQ(s.fnCall(), s.nAnswer);
        EXPECT_EQ(holder.CountSlotObjects(), s.nCount);
        EXPECT_NE(holder.GetFlagWord(0) & ELEMENT_FLAG_SLOTS, 0u);
    }
    EXPECT_EQ(a[0].GetParentDevice(), &holder);
    EXPECT_EQ(a[5].GetParentDevice(), &holder);
    EXPECT_EQ(a[4].GetParentDevice(), nullptr) << "a refused object is not told a parent";
    EXPECT_EQ(holder.GetSlotObject(0), &a[0]) << "place 0: the first occupied place";
    EXPECT_EQ(holder.GetSlotObject(3), &a[3]);
    EXPECT_EQ(holder.GetSlotObject(5), nullptr);

    // Emptied, the array goes and the bit is cleared.
    for (int n = 1; n <= 4; ++n)
        holder.DetachFromSlot(n);
    EXPECT_EQ(holder.GetSlotArray(), nullptr);
    EXPECT_EQ(holder.GetFlagWord(0) & ELEMENT_FLAG_SLOTS, 0u);
    EXPECT_EQ(holder.GetSlotObject(0), nullptr);
}

namespace
{
// A family that gives only the operations the base forwards to: each answers its own mark, so
// a forwarding operation shows which one it asked.
class CForwardTargets : public CGLElement
{
public:
    float GetPositionX() const override { return 7.0f; }
    float GetLength() const override { return 99.0f; }
    float GetHeight() const override { return 2.75f; }
    float GetFreeRoom(CGLElement*, CGLElement*) override { return 3.5f; }
    float GetSpeed() override { return 1.25f; }
    void SetSpeed(float fValue) override { m_fSpeedSet = fValue; }
    void GetPlacedPosition(float* pX, float* pZ, float* pY) override { Mark(1.0f, pX, pZ, pY); }
    void GetBoxMax(float* pX, float* pZ, float* pY) override { Mark(2.0f, pX, pZ, pY); }
    void GetBoxMin(float* pX, float* pZ, float* pY) override { Mark(3.0f, pX, pZ, pY); }
    int GetPosition(int, float* pX, float* pZ, float* pY) override
    {
        Mark(4.0f, pX, pZ, pY);
        return 5;
    }
    int AddBox(CGLElement* pLoad) override
    {
        m_pAdded = pLoad;
        return 7;
    }
    int AddLoad(CGLElement* pLoad) override
    {
        m_pAdded = pLoad;
        return 8;
    }
    int FindWorkByBarCode(CGLElement** ppOut, const std::string& strCode) override
    {
        m_strCodeAsked = strCode;
        *ppOut = this;
        return 9;
    }
    void LocalToWorld(CVect3f& point) override { point.x += 1.0; }
    void WorldToLocal(CVect3f& point) override { point.x -= 1.0; }

    static void Mark(float f, float* pX, float* pZ, float* pY)
    {
        *pX = f;
        *pZ = f + 0.1f;
        *pY = f + 0.2f;
    }
    float m_fSpeedSet = 0.0f;
    CGLElement* m_pAdded = nullptr;
    std::string m_strCodeAsked = "none";
};

// A family that gives only its label position and its end position.
class CLabelTargets : public CGLElement
{
public:
    void GetLabelPosition(float* pX, float* pZ, float* pY) override
    {
        CForwardTargets::Mark(6.0f, pX, pZ, pY);
    }
    int GetEndPosition(int, float* pX, float* pZ, float* pY) override
    {
        CForwardTargets::Mark(8.0f, pX, pZ, pY);
        return 3;
    }
};

std::string ShowPoint(int nAnswer, float x, float z, float y)
{
    return Show(nAnswer) + " " + Show(x) + " " + Show(z) + " " + Show(y);
}
using FPoint = void (CGLElement::*)(float*, float*, float*);
std::string AskPoint(CGLElement& e, FPoint fn)
{
    float x = 0.0f, z = 0.0f, y = 0.0f;
    (e.*fn)(&x, &z, &y);
    return ShowPoint(0, x, z, y);
}
using FEnd = int (CGLElement::*)(int, float*, float*, float*);
std::string AskEnd(CGLElement& e, FEnd fn)
{
    float x = 0.0f, z = 0.0f, y = 0.0f;
    const int n = (e.*fn)(0, &x, &z, &y);
    return ShowPoint(n, x, z, y);
}
} // namespace

// An operation that forwards asks the operation it names, so a family that overrides only that
// one is answered by it everywhere; the two length queries and the through-room answer the
// element's own values whatever the family says its length or room is.
TEST(CGLElement, ForwardingOperationsAnswerWhatTheOperationTheyNameAnswers)
{
    struct
    {
        const char* pszName;
        std::function<std::string(CForwardTargets&, CLabelTargets&)> fnCall;
        const char* pszExpected;
    } const aCases[] = {
        {"GetTrackPosition",
         [](CForwardTargets& e, CLabelTargets&) { return Show(e.GetTrackPosition()); }, "7"},
        {"GetFreeRoomAhead",
         [](CForwardTargets& e, CLabelTargets&)
         {
             CElementList visited;
             return Show(e.GetFreeRoomAhead(nullptr, nullptr, 0.0f, visited));
         },
         "3.5"},
        {"GetFreeRoomForCar",
         [](CForwardTargets& e, CLabelTargets&)
         { return Show(e.GetFreeRoomForCar(nullptr, nullptr)); },
         "3.5"},
        {"GetFreeRoomForCar2",
         [](CForwardTargets& e, CLabelTargets&)
         { return Show(e.GetFreeRoomForCar2(nullptr, nullptr)); },
         "3.5"},
        {"GetFreeRoomThrough (the stored room)",
         [](CForwardTargets& e, CLabelTargets&)
         { return Show(e.GetFreeRoomThrough(nullptr, nullptr)); },
         "10"},
        {"GetConveyerSpeed",
         [](CForwardTargets& e, CLabelTargets&) { return Show(e.GetConveyerSpeed()); }, "1.25"},
        {"SetConveyerSpeed",
         [](CForwardTargets& e, CLabelTargets&)
         {
             e.SetConveyerSpeed(4.5f);
             return Show(e.m_fSpeedSet);
         },
         "4.5"},
        {"GetStackHeight",
         [](CForwardTargets& e, CLabelTargets&) { return Show(e.GetStackHeight()); }, "2.75"},
        {"GetLengthAt (the stored length)",
         [](CForwardTargets& e, CLabelTargets&)
         {
             e.SetLength(1.5f);
             return Show(e.GetLengthAt(42.0f));
         },
         "1.5"},
        {"GetEffectiveLength (the stored length)",
         [](CForwardTargets& e, CLabelTargets&)
         {
             e.SetLength(1.5f);
             return Show(e.GetEffectiveLength());
         },
         "1.5"},
        {"GetLabelPosition",
         [](CForwardTargets& e, CLabelTargets&)
         { return AskPoint(e, &CGLElement::GetLabelPosition); },
         "0 1 1.1 1.2"},
        {"GetLabelPosition2",
         [](CForwardTargets&, CLabelTargets& l)
         { return AskPoint(l, &CGLElement::GetLabelPosition2); },
         "0 6 6.1 6.2"},
        {"GetLabelPosition3",
         [](CForwardTargets&, CLabelTargets& l)
         { return AskPoint(l, &CGLElement::GetLabelPosition3); },
         "0 6 6.1 6.2"},
        {"GetLabelPosition4",
         [](CForwardTargets&, CLabelTargets& l)
         { return AskPoint(l, &CGLElement::GetLabelPosition4); },
         "0 6 6.1 6.2"},
        {"GetEndPointA",
         [](CForwardTargets&, CLabelTargets& l) { return AskPoint(l, &CGLElement::GetEndPointA); },
         "0 6 6.1 6.2"},
        {"GetBoxMax",
         [](CForwardTargets&, CLabelTargets& l) { return AskPoint(l, &CGLElement::GetBoxMax); },
         "0 6 6.1 6.2"},
        {"GetBoxMin",
         [](CForwardTargets&, CLabelTargets& l) { return AskPoint(l, &CGLElement::GetBoxMin); },
         "0 6 6.1 6.2"},
        {"GetBoxMaxAt",
         [](CForwardTargets& e, CLabelTargets&)
         {
             float x = 0.0f, z = 0.0f, y = 0.0f;
             e.GetBoxMaxAt("CAR", &x, &z, &y);
             return ShowPoint(0, x, z, y);
         },
         "0 2 2.1 2.2"},
        {"GetBoxMinAt",
         [](CForwardTargets& e, CLabelTargets&)
         {
             float x = 0.0f, z = 0.0f, y = 0.0f;
             e.GetBoxMinAt("CAR", &x, &z, &y);
             return ShowPoint(0, x, z, y);
         },
         "0 3 3.1 3.2"},
        {"GetEndFacing",
         [](CForwardTargets& e, CLabelTargets&)
         {
             float x = 0.0f, z = 0.0f, y = 0.0f;
             e.GetEndFacing(nullptr, &x, &z, &y);
             return ShowPoint(0, x, z, y);
         },
         "0 2 2.1 2.2"},
        {"GetOutletEnd",
         [](CForwardTargets& e, CLabelTargets&) { return AskEnd(e, &CGLElement::GetOutletEnd); },
         "5 4 4.1 4.2"},
        {"GetEndPosition",
         [](CForwardTargets& e, CLabelTargets&) { return AskEnd(e, &CGLElement::GetEndPosition); },
         "1 3 3.1 3.2"},
        {"GetInletEnd",
         [](CForwardTargets&, CLabelTargets& l) { return AskEnd(l, &CGLElement::GetInletEnd); },
         "3 8 8.1 8.2"},
        {"AddBoxWithKey",
         [](CForwardTargets& e, CLabelTargets& l)
         {
             const int n = e.AddBoxWithKey(&l, "K");
             return Show(n) + Show(e.m_pAdded == &l);
         },
         "7true"},
        {"AddBoxFromPrevious",
         [](CForwardTargets& e, CLabelTargets& l)
         {
             const int n = e.AddBoxFromPrevious(&l);
             return Show(n) + Show(e.m_pAdded == &l);
         },
         "7true"},
        {"AddBoxToPrevious",
         [](CForwardTargets& e, CLabelTargets& l)
         {
             const int n = e.AddBoxToPrevious(&l);
             return Show(n) + Show(e.m_pAdded == &l);
         },
         "7true"},
        {"AddBoxAt",
         [](CForwardTargets& e, CLabelTargets& l)
         {
             const int n = e.AddBoxAt(&l, "K");
             return Show(n) + Show(e.m_pAdded == &l);
         },
         "7true"},
        {"AddBoxFrom (the load take)",
         [](CForwardTargets& e, CLabelTargets& l)
         {
             const int n = e.AddBoxFrom(&l, nullptr);
             return Show(n) + Show(e.m_pAdded == &l);
         },
         "8true"},
        {"TakeFirstWork",
         [](CForwardTargets& e, CLabelTargets&)
         {
             CGLElement* p = nullptr;
             const int n = e.TakeFirstWork(&p);
             return Show(n) + Show(e.m_strCodeAsked) + Show(p == &e);
         },
         "9\"\"true"},
        {"TakeFirstWork2",
         [](CForwardTargets& e, CLabelTargets&)
         {
             CGLElement* p = nullptr;
             const int n = e.TakeFirstWork2(&p);
             return Show(n) + Show(e.m_strCodeAsked) + Show(p == &e);
         },
         "9\"\"true"},
        {"LocalToWorldFrom",
         [](CForwardTargets& e, CLabelTargets&)
         {
             CVect3f p(2.0, 0.0, 0.0);
             const int n = e.LocalToWorldFrom(p, nullptr);
             return Show(n) + " " + Show(p.x);
         },
         "1 3"},
        {"WorldToLocalFrom",
         [](CForwardTargets& e, CLabelTargets&)
         {
             CVect3f p(2.0, 0.0, 0.0);
             const int n = e.WorldToLocalFrom(p, nullptr);
             return Show(n) + " " + Show(p.x);
         },
         "1 1"},
        {"WorldToLocalAt",
         [](CForwardTargets& e, CLabelTargets&)
         {
             CVect3f p(2.0, 0.0, 0.0);
             const int n = e.WorldToLocalAt(p, 3);
             return Show(n) + " " + Show(p.x);
         },
         "1 1"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        CForwardTargets targets;
        CLabelTargets labels;
        EXPECT_EQ(c.fnCall(targets, labels), c.pszExpected);
    }
}

namespace
{
class CReversedLine : public CGLElement
{
public:
    int IsReverseOrder() override { return 1; }
};
} // namespace

// The link tests answer from the links that are set, kind by kind; the previous devices are
// listed in their order; the loads at the two ends swap when the element runs reversed.
TEST(CGLElement, LinkAndEndQueriesAnswerFromWhatIsSet)
{
    CPlainElement other;
    struct
    {
        const char* pszLink;
        void (CGLElement::*fnSet)(CGLElement*);
        bool bNext; // a next-side link, else a previous-side one
        int nKind;  // the kind that finds it
    } const aLinks[] = {
        {"next", &CGLElement::SetNextDevice, true, 0},
        {"branch next", &CGLElement::SetBranchNextDevice, true, 1},
        {"second branch next", &CGLElement::SetBranchNextDevice2, true, 2},
        {"previous", &CGLElement::SetPreviousDevice, false, 0},
        {"previous 2", &CGLElement::SetPreviousDevice2, false, 0},
        {"previous 3", &CGLElement::SetPreviousDevice3, false, 0},
        {"previous 4", &CGLElement::SetPreviousDevice4, false, 0},
        {"previous branch", &CGLElement::SetPreviousBranchDevice, false, 1},
        {"second previous branch", &CGLElement::SetPreviousBranchDevice2, false, 2},
    };
    for (const auto& c : aLinks)
    {
        SCOPED_TRACE(c.pszLink);
        CPlainElement e;
        (e.*c.fnSet)(&other);
        for (int nKind : {-1, 0, 1, 2, 3})
        {
            EXPECT_EQ(e.HasNextLink(nKind), c.bNext && nKind == c.nKind) << nKind;
            EXPECT_EQ(e.HasPreviousLink(nKind), !c.bNext && nKind == c.nKind) << nKind;
        }
    }

    CPlainElement e, p2, p4;
    CElementList list = {&other};
    EXPECT_FALSE(e.GetPreviousDevices(list));
    EXPECT_TRUE(list.empty()) << "the list is emptied first";
    e.SetPreviousDevice4(&p4);
    e.SetPreviousDevice2(&p2);
    e.SetPreviousBranchDevice(&other); // not a previous device
    EXPECT_TRUE(e.GetPreviousDevices(list));
    EXPECT_EQ(list, (CElementList{&p2, &p4}));

    CPlainElement plain, first, last;
    CReversedLine reversed;
    EXPECT_EQ(plain.GetLeadingWork(nullptr), nullptr);
    EXPECT_EQ(plain.GetTrailingWork(nullptr), nullptr);
    plain.m_WorkList = {&first, &last};
    reversed.m_WorkList = {&first, &last};
    EXPECT_EQ(plain.GetLeadingWork(nullptr), &first);
    EXPECT_EQ(plain.GetTrailingWork(nullptr), &last);
    EXPECT_EQ(reversed.GetLeadingWork(nullptr), &last);
    EXPECT_EQ(reversed.GetTrailingWork(nullptr), &first);
    plain.m_WorkList.clear();
    reversed.m_WorkList.clear();
}

// Targets and sources are kept in pairs: one added again goes to the end, and an element that
// leaves tells its targets and its sources to forget it; the element's own named entries go
// without touching the partner's mirror.
TEST(CGLElement, TargetSourceAndNamedEntriesAreDroppedOnTheSideAsked)
{
    CPlainElement e, t1, t2, s1;
    e.AddTarget(&t1);
    e.AddTarget(&t2);
    e.AddTarget(&t1);
    EXPECT_EQ(e.GetTargetList(), (CElementList{&t2, &t1}));
    t1.AddSource(&e);
    t2.AddSource(&e);
    t2.AddSource(&s1);
    s1.AddTarget(&e);
    e.AddSource(&s1);
    e.DetachFromTargets();
    EXPECT_TRUE(t1.GetSourceList().empty());
    EXPECT_EQ(t2.GetSourceList(), (CElementList{&s1}));
    e.DetachFromSources();
    EXPECT_TRUE(s1.GetTargetList().empty());
    EXPECT_EQ(e.GetTargetList(), (CElementList{&t2, &t1})) << "its own lists stay";

    e.AddConnection("N", &t1);
    e.AddConnection("N", &t2);
    e.AddConnection("N", &t1); // the same name and element once
    e.AddConnection("M", &t1);
    t1.AddIncomingConnection("N", &e);
    t1.AddIncomingConnection("N", &e);
    EXPECT_EQ(e.GetConnectionList().size(), 3u);
    EXPECT_EQ(t1.GetIncomingConnectionList().size(), 1u);
    e.RemoveConnectionsNamedLocal("N");
    ASSERT_EQ(e.GetConnectionList().size(), 1u);
    EXPECT_EQ(e.GetConnectionList()[0]->m_strName, "M");
    EXPECT_EQ(t1.GetIncomingConnectionList().size(), 1u) << "the partner's entry stays";
    t1.RemoveIncomingNamedLocal("N");
    EXPECT_TRUE(t1.GetIncomingConnectionList().empty());
}
