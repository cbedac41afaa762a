#include "elements/GLElement.h"
#include "kernel/Message.h"

#include "platform/Safeguards.h"

int CMessage::FetchWatchedValues(CGLElement* pElement)
{
    if (!pElement)
        return 1;
    for (auto& entry : m_WatchedValues)
        pElement->GetValue(entry.strName, *entry.value.pValue);
    return 1;
}
