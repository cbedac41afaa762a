// The temporary placement station's sorting table (sorting code -> destination), its indicator
// and the hand-over from one order to the next.
#include "control/GLBatchOperator.h"
#include "data/KariokiRecords.h"
#include "devices/storage/DestinationTable.h"
#include "devices/storage/GLKarioki.h"
#include "elements/ElementDocServices.h"
#include "elements/GL3DText.h"
#include "elements/NamedConnections.h"
#include "kernel/LogText.h"
#include "kernel/PathFunctions.h"
#include "kernel/TextFunctions.h"
#include "platform/Messages.h"
#include "platform/Paths.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/Safeguards.h"

// Resolves a sorting code to a destination through a table read from a file, and the destination
// to a held container that can still take goods. The table is filled only by a read from the
// current file name, so that name has to be set first. Further down, a text and a visibility flag
// are passed on to the connected boards and lamps, and finishing the current order pulls the next
// one from the pending list and announces it to the batch operator.
int CGLKarioki::ReadDestinationTable()
{
    return destinations::ReadTableFile(this, m_strDataFileName, m_mapDestinations);
}

void CGLKarioki::GetDataFileName(const std::string& /*strKind*/, const std::string& strFile)
{
    m_strDataFileName = strFile;
    ReadDestinationTable();
}

void CGLKarioki::LoadRunData()
{
    // Only empties the table and resets the file name; lookups find nothing until
    // ReadDestinationTable has run.
    m_mapDestinations.clear();
    m_strDataFileName = ".\\shiwake_karioki1.csv";
}

int CGLKarioki::LookupDestination(const std::string& strCode, std::string& strDestination)
{
    const auto it = m_mapDestinations.find(strCode);
    if (it == m_mapDestinations.end())
        return 0;
    strDestination = it->second;
    return 1;
}

// The return value tells whether the code is in the table, *pFound whether a container was found.
// A known code whose containers are all full gives 1 with *pFound 0 and leaves strBarCode as it
// was.
int CGLKarioki::FindContainerForSortingCode(const std::string& strCode, std::string& strBarCode,
                                            int* pFound)
{
    *pFound = 0;
    std::string strDestination;
    if (!LookupDestination(strCode, strDestination))
        return 0;
    // A dummy box is a place reserved for a load to come, no container that collects.
    for (CGLElement* p : m_WorkList)
        if (p != nullptr && !p->IsDummy() && p->m_strDestination == strDestination &&
            !IsContainerFull(p) && p->IsFull() == 0)
        {
            strBarCode = p->m_strBarCode;
            *pFound = 1;
            // The first match in list order wins.
            break;
        }
    return 1;
}

void CGLKarioki::SetIndicatorText(const std::string& strText)
{
    m_strIndicatorText = strText;
    ShowOnIndicators(strText, 1);
}

void CGLKarioki::ClearIndicator()
{
    static const std::string s_strBlank(8, ' '); // the boards show eight blanks
    m_strIndicatorText.clear();
    ShowOnIndicators(s_strBlank, 0);
}

// Boards and lamps hang on two different connection names; bVisible reaches only the lamps, the
// text only the boards.
void CGLKarioki::ShowOnIndicators(const std::string& strText, int bVisible)
{
    if (m_ConnectionList.empty())
        return;
    const std::string& strBoards = ControlConnectName(1);
    for (CConnectionPos pos = FindConnection(this, strBoards); pos;)
        if (CGLElement* p = GetNextConnection(strBoards, pos);
            p != nullptr && p->IsKindOf(RUNTIME_CLASS(CGL3DText)))
            static_cast<CGL3DText*>(p)->SetText(strText);
    const std::string& strLamps = ControlConnectName(2);
    for (CConnectionPos pos = FindConnection(this, strLamps); pos;)
        if (CGLElement* p = GetNextConnection(strLamps, pos))
            p->SetVisible(bVisible);
}

void CGLKarioki::RegisterForRecording(CGLElement* pElement)
{
    if (pElement == nullptr || FindFirstIncoming("RecorderTargetDeviceConnect") == nullptr)
        return;
    const std::string strName = pElement->GetName();
    // A name is kept once, however often its element is registered.
    if (std::find(m_listRecordNames.begin(), m_listRecordNames.end(), strName) ==
        m_listRecordNames.end())
        m_listRecordNames.push_back(strName);
}

void CGLKarioki::FinishOrder(const std::string& strOrder)
{
    // Finishing any order but the current one changes nothing, so the pending list advances only
    // with the current order.
    if (strOrder != m_strCurrentOrder)
        return;
    m_strCurrentOrder.clear();
    if (m_listPendingOrders.empty())
        return;
    // Copied, because the erase destroys the string that front() refers to.
    const std::string strNext = m_listPendingOrders.front();
    m_listPendingOrders.erase(m_listPendingOrders.begin());
    // The batch of an order is the first field of its file's location code (after the "E").
    // The name is parsed alone: a dot in the folder (".\orders\...") is no extension of it.
    std::string strFolder, strName, strBatch, strArea, strWork, strKey;
    SplitDirAndFileName(strNext, strFolder, strName);
    SplitEFileTitle(strName, strBatch, strArea, strWork, strKey);
    if (AcceptOrder(strBatch, strNext) == 1)
        if (CGLBatchOperator* pOperator = FindBatchOperator())
            pOperator->AnnounceBatchFile(strNext, this);
}

CGLBatchOperator* CGLKarioki::FindBatchOperator() const
{
    // The text boards use this same connection name, so the element's kind tells the operator from
    // them.
    return FindConnectionOfKind<CGLBatchOperator>(this, ControlConnectName(1));
}
