#pragma once

#include "elements/GLElement.h"

#include <string>
#include <vector>

// The job manager, as far as the ship schedule reaches it: the filter of order files whose job
// requests it serves. Its steps, sections and requests come with the job-management devices;
// until then the class is not registered, so a model holds no element of it.
class CGLJobManager : public CGLElement
{
    DECLARE_DYNAMIC(CGLJobManager)
public:
    // Adds the value (an order-file id) to the filter unless it is there; the mode is stored
    // only with a new value (2: requests of the listed order files).
    virtual void AddJobRequestFilter(int nMode, const std::string& strValue);

    const std::vector<std::string>& GetJobRequestFilterList() const
    {
        return m_JobRequestFilterList;
    }
    int GetJobRequestFilterMode() const { return m_nJobRequestFilterMode; }

protected:
    std::vector<std::string> m_JobRequestFilterList;
    int m_nJobRequestFilterMode = 0;
};
