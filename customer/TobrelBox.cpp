#include "customer/TobrelBox.h"

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CTobrelBox, CGLBox, VERSIONABLE_SCHEMA | 1)

CTobrelBox::CTobrelBox(CGLElement& load, const std::string& strName, int nId)
    : CGLBox(load.m_fPositionX, load.m_fPositionZ, load.m_fPositionY, strName, load.GetBarCode(),
             nId, load.m_fLength, load.m_fHeight, load.m_fWidth, load.m_fColor1R, load.m_fColor1G,
             load.m_fColor1B, nullptr)
{
    m_fRotationZ = load.m_fRotationZ;
    SetDestination(load.GetDestination());
}
