/*
 * Collects job request filter values without duplicates, in the order added.
 */
#include "control/GLJobManager.h"

#include <algorithm>

#include "platform/Safeguards.h"

IMPLEMENT_DYNAMIC(CGLJobManager, CGLElement)

void CGLJobManager::AddJobRequestFilter(int nMode, const std::string& strValue)
{
    if (std::find(m_JobRequestFilterList.begin(), m_JobRequestFilterList.end(), strValue) !=
        m_JobRequestFilterList.end())
        return;
    // One mode covers the whole list: adding A with 2, then B with 1, leaves 1.
    m_nJobRequestFilterMode = nMode;
    m_JobRequestFilterList.push_back(strValue);
}
