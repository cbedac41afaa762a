// Placeholders of the picking-and-replenishment manager's picking job lists, pattern texts and
// sorter allocation, so that the manager builds and runs without them: each answers "nothing
// done". Each one leaves this file when its own body lands.
#include "control/jobs/GLPickingHojyuuJM.h"
#include "data/JobRecords.h"
#include "data/PickingRecords.h"

#include "platform/Safeguards.h"

void CGLPickingHojyuuJM::SetSorterData(const std::vector<CMessage*>& /*rows*/,
                                       const std::string& /*strBatch*/)
{
}

void CGLPickingHojyuuJM::PassPendingLinesWithPattern(CGLElement* pWorker)
{
    HandLinesToWorker(pWorker);
}

void CGLPickingHojyuuJM::SetPickingPattern(const CPickingPatternInfo& pattern)
{
    if (m_pPickingPattern == nullptr)
        m_pPickingPattern = std::make_unique<CPickingPatternInfo>();
    m_pPickingPattern->CopyFrom(pattern);
    m_anColumn = BuildPickingColumnMap(m_pPickingPattern.get());
}

bool CGLPickingHojyuuJM::ReadPatternJobFile(const std::string& /*strPath*/)
{
    return true;
}

bool CGLPickingHojyuuJM::ReadPatternRows(const std::string& /*strPath*/, int /*nKeyColumn*/)
{
    return false;
}

void CGLPickingHojyuuJM::CopyTakenKeys(CTextList& /*keys*/)
{
}

void CGLPickingHojyuuJM::AllocateArrivingLoad(const JobPtr& /*pRequest*/)
{
}

void CGLPickingHojyuuJM::DispatchPackRequests()
{
}

void CGLPickingHojyuuJM::FillShortageLocations(CJobInfo& /*job*/)
{
}

void CGLPickingHojyuuJM::ReleaseHeldRequests(const std::string& /*strJobKey*/)
{
}

bool CGLPickingHojyuuJM::TakeBatchIDFromRecord()
{
    return false;
}

bool CGLPickingHojyuuJM::BuildPickingJobText(CGLElement* /*pWorker*/, const std::string& /*strKey*/,
                                             CJobInfo& /*job*/)
{
    return false;
}

void CGLPickingHojyuuJM::BuildRecordJobText(CGLElement* /*pWorker*/, const CRowList& /*records*/,
                                            const std::string& /*strKey*/, CJobInfo& /*job*/)
{
}

void CGLPickingHojyuuJM::BuildOriconJobText(CGLElement* /*pWorker*/, const CRowList& /*records*/,
                                            const CTextList& /*containers*/, CJobInfo& /*job*/)
{
}

void CGLPickingHojyuuJM::SortRowsByLocation(CRowList& /*rows*/)
{
}
