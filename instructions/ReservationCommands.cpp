// The worker's side of reservations: room for a case on the pallet in hand, a shelf place or a
// cage at a temporary placement station, and the station's answers by sorting code and product.
#include "devices/loads/Pallet.h"
#include "devices/storage/GLKarioki.h"
#include "instructions/CommandHandlers.h"
#include "kernel/Message.h"
#include "workers/GLInstructionListMan.h"

#include <string>

#include "platform/Safeguards.h"

namespace
{
// Finds the element named by the line's "Device" and accepts it only as a CGLKarioki. An unknown
// name and an element of another class both end as a null pointer here, so both fail the command.
// Callers use the reference without a check of their own, which relies on FailCommand not
// returning.
CGLKarioki& StationOrFail(CGLInstructionListMan& worker, const CMessage& line)
{
    auto* pStation =
        dynamic_cast<CGLKarioki*>(FindElementNamed(worker, worker.GetArgString(line, "Device", 0)));
    if (pStation == nullptr)
        FailCommand();
    return *pStation;
}

// Works on what the worker holds, so unlike the other commands here it reads no "Device" and
// involves no station. A refused reservation is an ordinary answer, given as a false
// "ReserveFlag"; only the lack of a pallet fails the command.
void ReserveToChild(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                    CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const std::string strBarCode = worker.GetArgString(line, "BarCode", 0);
    const bool bUseSize = worker.GetArgBool(line, "ReserveSizeUseFlag");
    const float fLength = worker.GetArgFloat(line, "ReserveLength");
    const float fHeight = worker.GetArgFloat(line, "ReserveHeight");
    const float fWidth = worker.GetArgFloat(line, "ReserveWidth");
    // The cast yields null both for an empty hand and for a held object that is not a pallet.
    auto* pPallet = dynamic_cast<CGLPallet*>(worker.GetHeldObject1());
    if (pPallet == nullptr)
        FailCommand();
    // The sizes go in as length, width, height, while they were read above as length, height,
    // width. All three are floats, so a swapped pair would still compile.
    const bool bTaken =
        pPallet->AddReservation(true, bUseSize, strBarCode, fLength, fWidth, fHeight) != 0;
    worker.SetBoolVariable(line, "ReserveFlag", bTaken);
}

// Passes the sorting code, bar code and sizes to the station, which answers through two out
// parameters: the container's bar code and a found count or flag, of which only zero or nonzero
// matters here.
void ReserveKagoByShiwakeCode(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                              CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const std::string strCode = worker.GetArgString(line, "ShiwakeCode", 0);
    const std::string strBarCode = worker.GetArgString(line, "BarCode", 0);
    const bool bUseSize = worker.GetArgBool(line, "ReserveSizeUseFlag");
    const float fLength = worker.GetArgFloat(line, "ReserveLength");
    const float fHeight = worker.GetArgFloat(line, "ReserveHeight");
    const float fWidth = worker.GetArgFloat(line, "ReserveWidth");
    // The station is resolved before any variable is written, so a failing lookup leaves the
    // line's output variables as they were.
    CGLKarioki& station = StationOrFail(worker, line);
    std::string strKago;
    // Starts at 0, so a station that leaves it untouched counts as having found nothing.
    int nFound = 0;
    station.ReserveContainerForSortingCode(strCode, 1, bUseSize ? 1 : 0, strBarCode, fLength,
                                           fWidth, fHeight, strKago, &nFound);
    // "KagoBarCode" is written only on success. Otherwise the variable keeps its earlier value, so
    // a job has to test "ExistFlag" before using it.
    if (nFound != 0)
        worker.SetStringVariable(line, "KagoBarCode", strKago);
    worker.SetBoolVariable(line, "ExistFlag", nFound != 0);
}

// Asks the station for room by size alone: no object is passed along, and the job learns only yes
// or no, not which spot was taken. The size arguments here carry no "Reserve" prefix, unlike those
// of the two commands above.
void ReserveSpace(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                  CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const bool bUseSize = worker.GetArgBool(line, "SizeFlag");
    const float fLength = worker.GetArgFloat(line, "Length");
    const float fWidth = worker.GetArgFloat(line, "Width");
    const float fHeight = worker.GetArgFloat(line, "Height");
    CGLKarioki& station = StationOrFail(worker, line);
    const bool bReserved =
        station.ReserveSpot(nullptr, bUseSize ? 1 : 0, 0, fLength, fWidth, fHeight) != 0;
    worker.SetBoolVariable(line, "ReservedFlag", bReserved);
}

// The lookup counterpart of ReserveKagoByShiwakeCode: it hands over the sorting code without bar
// code or sizes, and answers through the same two variables under the same rule.
void GetKagoByShiwakeCode(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                          CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const std::string strCode = worker.GetArgString(line, "ShiwakeCode", 0);
    CGLKarioki& station = StationOrFail(worker, line);
    std::string strKago;
    int nFound = 0;
    station.FindContainerForSortingCode(strCode, strKago, &nFound);
    if (nFound != 0)
        worker.SetStringVariable(line, "KagoBarCode", strKago);
    worker.SetBoolVariable(line, "ExistFlag", nFound != 0);
}

void GetDestinationByShiwakeCode(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                                 CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const std::string strCode = worker.GetArgString(line, "ShiwakeCode", 0);
    CGLKarioki& station = StationOrFail(worker, line);
    std::string strDestination;
    // This lookup reports success by its return value rather than through an out parameter.
    const bool bFound = station.LookupDestination(strCode, strDestination) != 0;
    if (bFound)
        worker.SetStringVariable(line, "Destination", strDestination);
    worker.SetBoolVariable(line, "ExistFlag", bFound);
}

// Passes both wanted counts to the station and returns, for each, the number found and the number
// still open.
void FindBySyouhinCode(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                       CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const std::string strKind = worker.GetArgString(line, "PickingType", 0);
    const int nLevel = worker.GetArgInt(line, "ChildLevel");
    const std::string strProduct = worker.GetArgString(line, "SyouhinCode", 0);
    const int nOuter = worker.GetArgInt(line, "OuterCount");
    const int nBara = worker.GetArgInt(line, "BaraCount");
    CGLKarioki& station = StationOrFail(worker, line);
    // Zero until the station fills them in, so with nothing found the whole request is reported as
    // remaining.
    int nFoundOuter = 0, nFoundBara = 0;
    station.CountProductSupply(strKind, nLevel, strProduct, nOuter, nBara, &nFoundOuter,
                               &nFoundBara);
    worker.SetIntVariable(line, "FindOuterCount", nFoundOuter);
    worker.SetIntVariable(line, "FindBaraCount", nFoundBara);
    // With 10 outer and 3 bara wanted, and 4 and 3 found, the remainders are 6 and 0.
    worker.SetIntVariable(line, "RemainOuterCount", nOuter - nFoundOuter);
    worker.SetIntVariable(line, "RemainBaraCount", nBara - nFoundBara);
}
} // namespace

// Each handler serves one keyword, which is why they all leave the keyword argument unnamed.
void RegisterReservationCommands(CCommandHandlerMap& map)
{
    map.emplace("RESERVE_TO_CHILD", &ReserveToChild);
    map.emplace("RESERVE_KAGO_BY_SHIWAKE_CODE", &ReserveKagoByShiwakeCode);
    map.emplace("RESERVE_SPACE", &ReserveSpace);
    map.emplace("GET_KAGO_BY_SHIWAKE_CODE", &GetKagoByShiwakeCode);
    map.emplace("GET_DESTINATION_BY_SHIWAKE_CODE", &GetDestinationByShiwakeCode);
    map.emplace("FIND_BY_SYOUHIN_CODE", &FindBySyouhinCode);
}
