#pragma once

#include "elements/GLElement.h"
#include "elements/NamedConnections.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CPLCDeviceInterface;

// Switches the power of groups of elements. Channel n (1..8) is the set of elements the
// controller holds on its connection "ControlConnect<n>". A Power request of such an element
// comes here first (CGLElement::SetPower); the modes decide whether the whole channel follows.
class CGLPowerControler : public CGLElement, public CPowerRequestReceiver
{
    DECLARE_SERIAL(CGLPowerControler)
public:
    static constexpr int CHANNELS = 8;

    CGLPowerControler();
    ~CGLPowerControler() override;

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }
    int ResetForRun() override;
    int IsConnectable(int) override { return 0; } // the plain range connection passes it by
    // Its own height plus half its height: never through a parent or what it is attached to.
    float GetPlacedPositionZ() override;
    float GetWorldPositionZ(int nIndex = 0) override; // the same centre height
    void Draw(CQoremuView* pView) const override;
    void ShowContextMenu() override;

    // The point interface for PLC links; in a run only the selection command 33915 signals it,
    // with point -1, which it does not have.
    int GetPLCPoints(std::vector<std::string>& points) override;
    int WritePLCPoint(const std::string& strPoint, int nValue) override;
    // The PLC signal: 1000003 switches every channel, on when the value is the point's value.
    int ReadPLCPoint(int nId, int nLevel) override;

    // A request of an element of channel n (1-based) for the wanted power.
    void RequestPower(CGLElement* pElement, int nWanted, int nChannel) override;

    int GetOnMode() const { return m_nOnMode; }
    void SetOnMode(int n) { m_nOnMode = n; }
    int GetOffMode() const { return m_nOffMode; }
    void SetOffMode(int n) { m_nOffMode = n; }
    int GetResetMode() const { return m_nResetMode; }
    void SetResetMode(int n) { m_nResetMode = n; }
    const std::vector<std::string>& GetSwitchedOnBy(int nChannel) const
    {
        return m_Channels[static_cast<std::size_t>(nChannel - 1)].aSwitchedOnBy;
    }
    const std::vector<std::string>& GetSwitchedOffBy(int nChannel) const
    {
        return m_Channels[static_cast<std::size_t>(nChannel - 1)].aSwitchedOffBy;
    }
    const std::vector<std::string>& GetOnRequests(int nChannel) const
    {
        return m_Channels[static_cast<std::size_t>(nChannel - 1)].aOnRequests;
    }

    // Traces the switch and sets the power word of every element of the channel, when it has any.
    // bNotify: each element is told of its power change (UpdateLoads); the PLC path does not.
    void SwitchChannel(int nChannel, int nPower, bool bNotify = true);
    void ClearChannels();
    // Drops every recorded name that no element of its channel bears any more.
    void ValidateChannels();

private:
    struct CChannel
    {
        std::map<std::string, std::string> mapPowerStates; // name -> "1" on, "0" off
        std::vector<std::string> aOnRequests;
        std::vector<std::string> aOffRequests;
        std::vector<std::string> aSwitchedOnBy;
        std::vector<std::string> aSwitchedOffBy;
    };

    void HandlePowerOnRequest(CGLElement* pElement, int nChannel);
    void HandlePowerOffRequest(CGLElement* pElement, int nChannel);
    void TakeSnapshot(int nChannel);
    bool IsRequestUnanimous(int nChannel, int nWanted) const;
    bool IsOnChannel(int nChannel, const std::string& strName) const;
    CChannel& Channel(int n) { return m_Channels[static_cast<std::size_t>(n - 1)]; }

    std::array<CChannel, CHANNELS> m_Channels;
    int m_nOnMode = 0;    // 0 at once, 1 when every off element asked, 2 only the switcher
    int m_nOffMode = 0;   // the same for switching off
    int m_nResetMode = 0; // at a run reset: 0 nothing, 1 all channels on, 2 all off
    std::unique_ptr<CPLCDeviceInterface> m_pPlcInterface;
    int m_nVersion = 2;
};
