#pragma once

#include <memory>
#include <string>

class CArchive;
class CGLElement;
class CMessage;

// The text commands and event reports that conveyor-like elements share. The element's two
// owned message lists (m_MessageQueue: the "SetReportEvent" subscriptions in arrival order;
// the second message queue: a second list, emptied with the first) are handled here under the
// program's one ownership rule (kernel/Message.h): a message handed to Execute is kept, handed on
// or freed. The named values a command reads or sets are the element's own GetValue and SetValue.
class CConveyerMessaging
{
public:
    // How many "ArrivedBox" subscriptions one arrival answers.
    enum class EArrivalReports
    {
        First,
        Every,
    };

    CConveyerMessaging(CGLElement& owner, EArrivalReports eArrivals)
        : m_Owner(owner), m_eArrivals(eArrivals)
    {
    }

    // "AddBox", "AddPallet", "GetValue", "SetValue", "SetReportEvent", "ResetMessage"; any other
    // command word is ignored. Takes the message over.
    void Execute(CMessage* pMessage);
    // Answers the subscriptions to the event: 1 when an "ArrivedBox" report was sent, else 0.
    int Report(const char* pszEvent, CGLElement* pLoad);
    // Hands the message to the partner named strOrigin in the neighbour map; without one the
    // message is dropped.
    void Deliver(const std::string& strOrigin, std::unique_ptr<CMessage> pMessage);
    // Frees the messages of both lists.
    void Free();
    // Both lists: each a count, then its messages as objects; the count is checked against the
    // bytes left before anything is read.
    void Serialize(CArchive& ar);

private:
    void SendReport(const CMessage& source, CGLElement* pLoad, bool bArrived);

    CGLElement& m_Owner;
    EArrivalReports m_eArrivals;
};
