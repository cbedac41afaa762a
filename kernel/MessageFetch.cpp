/*
 * Fills a message's watched values from an element, by name.
 */
#include "kernel/Message.h"
#include "kernel/RunContext.h"

#include "platform/Safeguards.h"

int CMessage::FetchWatchedValues(CGLElement* pElement)
{
    const CElementAccess* pAccess = GetElementAccess();
    if (!pElement || !pAccess)
        return 1;
    // Where pValue is a parameter itself, this changes that parameter.
    for (auto& entry : m_WatchedValues)
        pAccess->GetValue(pElement, entry.strName, *entry.value.pValue);
    return 1;
}
