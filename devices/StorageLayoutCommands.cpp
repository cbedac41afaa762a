#include "devices/StorageLayoutCommands.h"

#include "control/GLIOSection2.h"
#include "devices/cranes/GLCrane.h"
#include "devices/vehicles/GLCar.h"
#include "document/QoremuDoc.h"
#include "document/SelectionCommands.h"
#include "elements/BASEWork.h"
#include "elements/GLElement.h"
#include "kernel/Message.h"
#include "workers/GLInstructionListMan.h"

#include "platform/Safeguards.h"

namespace
{
enum : unsigned
{
    ID_RETRIEVE_TO_EXIT1 = 32834,
    ID_RETRIEVE_BY_NAME = 32844,
    ID_RESET_ELEMENT = 32837,
    ID_SETUP_CONTROLLER = 32974,
    ID_LOAD_LIBRARY = 32992,
    ID_EDIT_LOCATIONS = 33593,
    ID_CLEAR_CRANE_PALLETS = 33242,
    ID_SET_START_POSE = 33152,
};

// The job types these commands send. The base crane serves neither 4 nor 1 (it queues the job
// and then refuses it), but the commands send what their menus always sent.
constexpr int kRetrievalType = 4;
constexpr int kNamedRetrievalType = 1;

// A retrieval job for the selected pallet, handed to the element that holds it. With nothing
// selected, or a pallet standing on its own, nothing is sent.
template <unsigned nCommand> void RetrievePallet(CQoremuDoc& doc)
{
    CGLElement* pPallet = doc.GetSelectedElement();
    CGLElement* pHolder = pPallet != nullptr ? pPallet->GetParentDevice() : nullptr;
    if (pHolder == nullptr)
        return;
    auto* pMessage = new CMessage;
    pMessage->SetIntParam("m_nCraneBankDestination", pPallet->GetBank());
    pMessage->SetIntParam("m_nCraneBayDestination", pPallet->GetBay());
    pMessage->SetIntParam("m_nCraneLevelDestination", pPallet->GetLevel());
    if constexpr (nCommand == ID_RETRIEVE_BY_NAME)
    {
        pMessage->SetIntParam("m_nMessageType", kNamedRetrievalType);
        pMessage->SetStringParam("m_strPalletName", pPallet->m_strName);
    }
    else if constexpr (nCommand == ID_RETRIEVE_TO_EXIT1)
    {
        pMessage->SetIntParam("m_nMessageType", kRetrievalType);
        pMessage->SetIntParam("m_nCraneExitNO", 3);
        pMessage->SetStringParam("m_strPalletDestination", "00");
        pMessage->SetStringParam("m_strPalletReturnDestination", "1");
    }
    else
    {
        // 33163..33166: exit 1 of floors 1..4; 33167..33170: exit 2 of floors 1..4.
        constexpr int nFloor = static_cast<int>(nCommand - 33163) % 4 + 1;
        constexpr int nExit = static_cast<int>(nCommand - 33163) / 4 + 1;
        pMessage->SetIntParam("m_nMessageType", kRetrievalType);
        pMessage->SetIntParam("m_nCraneExitNO", 2 * (nFloor - 1) + nExit);
    }
    pMessage->SetIntParam("m_nPriority", 0);
    // The holder owns the message from here on (an element that takes no jobs deletes it).
    pHolder->ReceiveTransportInstruction(pMessage);
}

void ResetElement(CQoremuDoc& doc)
{
    if (CGLElement* p = doc.GetSelectedElement())
        p->ResetForRun();
}

void SetupController(CQoremuDoc& doc)
{
    if (CGLElement* p = doc.GetSelectedElement())
        p->SetupController();
}

void LoadLibrary(CQoremuDoc& doc)
{
    if (CGLElement* p = doc.GetSelectedElement())
        p->LoadDll(std::string());
}

void ToggleEditLocations(CQoremuDoc& doc)
{
    if (auto* pCrane = dynamic_cast<CGLCrane*>(doc.GetSelectedElement()))
        pCrane->CreateEditLocationBoxes(pCrane->GetShowEditBoxes() == 0 ? 1 : 0);
}

void ClearCranePallets(CQoremuDoc& doc)
{
    if (auto* pCrane = dynamic_cast<CGLCrane*>(doc.GetSelectedElement()))
        pCrane->ClearRack();
}

// The current pose becomes the start pose: a worker's place, turn and floor, a car's position.
void SetStartPose(CQoremuDoc& doc)
{
    CGLElement* p = doc.GetSelectedElement();
    if (auto* pWorker = dynamic_cast<CGLInstructionListMan*>(p))
        pWorker->SetHomePosition(pWorker->GetPositionX(), pWorker->GetPositionZ(),
                                 pWorker->GetPositionY(), pWorker->GetRotationX(),
                                 pWorker->GetRotationZ(), pWorker->GetRotationY(),
                                 pWorker->GetFloorField());
    else if (auto* pCar = dynamic_cast<CGLCar*>(p))
        pCar->CaptureHome();
}
// The n-th output section (kind 1) of a holding crane, by its section list order.
std::optional<std::string> CraneOutputSectionName(CGLElement* pHolder, int n)
{
    auto* pCrane = dynamic_cast<CGLCrane*>(pHolder);
    if (pCrane == nullptr || n < 0)
        return std::nullopt;
    int nSeen = 0;
    for (CGLElement* p : pCrane->GetIOSectionList())
        if (auto* pSection = dynamic_cast<CGLIOSection2*>(p);
            pSection != nullptr && pSection->GetDirection() == 1 && nSeen++ == n)
            return pSection->m_strName;
    return std::nullopt;
}
} // namespace

void RegisterStorageLayoutCommands()
{
    CBASEWork::SetHolderSectionNameSource(&CraneOutputSectionName);
    RegisterSelectionCommand(ID_RETRIEVE_TO_EXIT1, &RetrievePallet<ID_RETRIEVE_TO_EXIT1>);
    RegisterSelectionCommand(ID_RETRIEVE_BY_NAME, &RetrievePallet<ID_RETRIEVE_BY_NAME>);
    RegisterSelectionCommand(33163, &RetrievePallet<33163>);
    RegisterSelectionCommand(33164, &RetrievePallet<33164>);
    RegisterSelectionCommand(33165, &RetrievePallet<33165>);
    RegisterSelectionCommand(33166, &RetrievePallet<33166>);
    RegisterSelectionCommand(33167, &RetrievePallet<33167>);
    RegisterSelectionCommand(33168, &RetrievePallet<33168>);
    RegisterSelectionCommand(33169, &RetrievePallet<33169>);
    RegisterSelectionCommand(33170, &RetrievePallet<33170>);
    RegisterSelectionCommand(ID_RESET_ELEMENT, &ResetElement);
    RegisterSelectionCommand(ID_SETUP_CONTROLLER, &SetupController);
    RegisterSelectionCommand(ID_LOAD_LIBRARY, &LoadLibrary);
    RegisterSelectionCommand(ID_EDIT_LOCATIONS, &ToggleEditLocations);
    RegisterSelectionCommand(ID_CLEAR_CRANE_PALLETS, &ClearCranePallets);
    RegisterSelectionCommand(ID_SET_START_POSE, &SetStartPose);
}
