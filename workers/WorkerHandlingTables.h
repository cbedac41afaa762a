#pragma once

#include "workers/GLInstructionListMan.h"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>

// The rows the pick-up, delivery and shipment commands add to the worker's two keyword tables.
using CWorkerStartTable = std::unordered_map<std::string, CGLInstructionListMan::StartHandler>;
using CWorkerArrivalTable = std::unordered_map<std::string, CGLInstructionListMan::ArrivalHandler>;
void AddHandlingStartRows(CWorkerStartTable& table);
void AddHandlingArrivalRows(CWorkerArrivalTable& table);

// Parts every pick-up and delivery handler uses.
namespace handling
{
bool EndsWith(std::string_view s, std::string_view suffix);
bool Contains(std::string_view s, std::string_view part);
// The line's device (Device and Location): false when it does not resolve or a stairway walk
// was put ahead of the line.
bool ResolveLineDevice(CGLInstructionListMan& w, CMessage& line, CGLElement*& pDevice);
// The time-log part of a _WITH_TIME_LOG form: the work timer of the kind, the fields appended
// to the pending log texts, with a LogNum the log line in text slot nSlot.
void ArmTimeLog(CGLInstructionListMan& w, const CMessage& line, int nKind, int nSlot,
                std::initializer_list<std::string> fields);
// Whether the device is an IO section working in that direction (0 input, 1 output).
bool IsIOSectionInMode(CGLElement* pDevice, int nMode);
int Started(int& nStarted);
int LifterFloorOf(const std::string& strFloor);
CGLElement* TakeByBarCode(CGLElement* pFrom, const std::string& strCode);
// The arrival is over: the worker leaves.
int Leave(CGLInstructionListMan& w, int& nDone);
// A load TakeByBarCode took out of pFrom's list (at nIndex) back into its place there.
void PutBackTaken(CGLElement* pFrom, CGLElement* pLoad, std::size_t nIndex);
// Where a load the worker carries sits: in the hand, at a place of one of its carried lists, or
// inside the carrier in hand; so that a load a receiver refused goes back to that place.
struct SCarriedPlace
{
    int nWhere = 0; // 0 the hand, 1 the work list, 2 the second work list, 3 the carrier in hand
    std::size_t nIndex = 0;
};
SCarriedPlace PlaceOnWorker(CGLInstructionListMan& w, CGLElement* pLoad);
void PutBackOnWorker(CGLInstructionListMan& w, CGLElement* pLoad, const SCarriedPlace& place);
// The carrier forms of a picking type: mode 0 "PICKUP_HANSOU_KIGU(n)" (the first 18
// characters decide), 1 "LOAD_HANSOU_KIGU(n)" (the first 16), with n, the text between the
// parentheses; -1 for any other type.
int CarrierFormOf(const std::string& strType, int& nCount);
} // namespace handling

// The rows of the carrier, insert and device-action commands (their own file).
void AddCarrierStartRows(CWorkerStartTable& table);
void AddCarrierArrivalRows(CWorkerArrivalTable& table);

// The rows of the product-code commands (picking by product code, cases and carriers).
void AddProductCodeStartRows(CWorkerStartTable& table);
void AddProductCodeArrivalRows(CWorkerArrivalTable& table);
