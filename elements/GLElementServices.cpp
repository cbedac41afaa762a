// Services of the element base: received messages, received positions, the context menu, the map
// text and the default camera pose.
#include <cmath>

#include "elements/ElementDocServices.h"
#include "elements/ElementMenu.h"
#include "elements/GLElement.h"
#include "kernel/Message.h"
#include "platform/Text.h"

#include "platform/Safeguards.h"

// A command or transport instruction handed to an element is the element's to delete; a class
// that answers none of them lets it go at once.
void CGLElement::ExecuteCommand(CMessage* pMessage)
{
    delete pMessage;
}

void CGLElement::ReceiveTransportInstruction(CMessage* pMessage)
{
    delete pMessage;
}

bool CGLElement::LogPositionReceived(double dTime, int /*nReserved*/, double x, double z, double y)
{
    if (m_pDocument)
        m_pDocument->TraceEvent(
            qtext::Format("Position received.\tTime = %.10f,\tX = %.1f,\tY = %.1f,\tZ = %.1f", dTime,
                          x * 100.0, y * 100.0, z * 100.0),
            0, 1, this);
    const double dx = x - m_dReceivedX;
    const double dy = y - m_dReceivedY;
    double dHeading = 0.0;
    if (std::fabs(dy) < 0.05)
        dHeading = x >= m_dReceivedX ? 0.0 : 180.0;
    else if (std::fabs(dx) < 0.05)
        dHeading = y >= m_dReceivedY ? 270.0 : 90.0;
    else
        dHeading = std::atan2(-dy, dx) * 180.0 / M_PI;
    m_fPositionX = static_cast<float>(x);
    m_fPositionZ = static_cast<float>(z);
    m_fPositionY = static_cast<float>(y);
    m_dReceivedX = x;
    m_dReceivedZ = z;
    m_dReceivedY = y;
    // Stored as computed: a heading of 270 is not folded into -90.
    m_fRotationZ = static_cast<float>(dHeading);
    return true;
}

std::string CGLElement::GetMapText()
{
    CTextCountMap map1, map2;
    FillDataMaps(map1, map2, 1);
    std::string strText;
    for (const auto& [strKey, nValue] : map1)
        strText += qtext::Format("%s:;%d:;", strKey.c_str(), CountItems(strKey, std::string()));
    return strText;
}

void CGLElement::ShowContextMenu()
{
    // The base menu is not adapted by the element: overriders pass themselves.
    TrackElementMenu(0, 462, nullptr);
}

void CGLElement::GetDefaultCameraPose(float* pX, float* pZ, float* pY, float* pRotX, float* pRotZ,
                                      float* pRotY)
{
    float* const aOut[6] = {pX, pZ, pY, pRotX, pRotZ, pRotY};
    for (float* p : aOut)
        if (p)
            *p = 0.0f;
    if (pZ)
        *pZ = GetHeight();
}

int CGLElement::GetAttachedDepth()
{
    if (m_bAttached && m_pAttachedTo)
        return m_pAttachedTo->GetAttachedDepth();
    return 0;
}
