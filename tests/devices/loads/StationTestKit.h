#pragma once

#include "devices/loads/Box.h"
#include "devices/loads/Pallet.h"
#include "document/QoremuDoc.h"
#include "elements/NamedConnections.h"
#include "kernel/Message.h"
#include "kernel/MessageParam.h"
#include "tests/devices/conveyors/ConveyerTestKit.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/support/NameLists.h"
#include "tests/support/RecordBytes.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A document running steps of 0.1 s with the loads and stand-ins the station tests use.
class CStationModel
{
public:
    CStationModel() { PrepareRun(m_doc, 0.1, 0.1); }
    CGLBox* Box(float L = 0.3f, float W = 0.3f, float H = 0.2f)
    {
        std::string strName;
        const int nId = m_doc.NewElementName("BOX_", strName);
        auto* p = new CGLBox(0, 0, 0, strName, "b", nId, L, H, W, 1, 0, 0, nullptr);
        p->SetDocument(&m_doc);
        m_doc.AddElement(p, true);
        return p;
    }
    CGLPallet* Pallet() { return AddTo<CGLPallet>(m_doc, "PALLET_"); }
    CTestJobManager* JobManager(CGLElement* pRequester, const char* pszConnection)
    {
        auto* p = AddTo<CTestJobManager>(m_doc, "JOB_MANAGER_");
        AddNamedConnectionPair(pszConnection, pRequester, p);
        return p;
    }
    void Run(double dSeconds)
    {
        for (int i = 0; i < static_cast<int>(dSeconds * 10.0 + 0.5); ++i)
            m_doc.SimulationStep();
    }
    CQoremuDoc m_doc;
};

// A station record of some version written field by field, each plain field with a value of its
// own (numbered from 101) so that a field read from another's place shows in what the station
// keeps. It starts with the class header and the element's part of a default station of class T.
template <class T> class CNumberedStationRecord : public CNumberedFields
{
public:
    explicit CNumberedStationRecord(int nVersion)
    {
        T station;
        CArchive full, base;
        full.WriteObject(&station);
        station.CGLElement::Serialize(base);
        const std::vector<std::uint8_t>& bytes = full.GetBuffer();
        const auto it = std::search(bytes.begin(), bytes.end(), base.GetBuffer().begin(),
                                    base.GetBuffer().end());
        m_aHead.assign(bytes.begin(), it + static_cast<std::ptrdiff_t>(base.GetBuffer().size()));
        Value(nVersion);
    }
    std::vector<std::uint8_t> Bytes() const
    {
        std::vector<std::uint8_t> a = m_aHead;
        a.insert(a.end(), Archive().GetBuffer().begin(), Archive().GetBuffer().end());
        return a;
    }

private:
    std::vector<std::uint8_t> m_aHead;
};

// A partner's command with named parameters (each of variable type) sent to the station; the
// answer the partner got back, or null when none came.
inline const CMessage* AskStation(CGLElement* pStation, CTestPartner& partner,
                                  const char* pszCommand,
                                  std::initializer_list<std::pair<const char*, const char*>> params)
{
    auto* p = new CMessage;
    p->SetCommand(pszCommand);
    p->SetOriginName(partner.m_strName);
    p->SetSenderName(partner.m_strName);
    for (const auto& [pszName, pszValue] : params)
    {
        p->SetStringParam(pszName, pszValue);
        p->FindParam(pszName)->SetType(CMessageParam::TYPE_VARIABLE);
    }
    const std::size_t nBefore = partner.m_Received.size();
    pStation->ExecuteCommand(p);
    return partner.m_Received.size() > nBefore ? partner.m_Received.back() : nullptr;
}

// What a station of class T keeps of a record: the fingerprint of the record it writes again.
// With bSameBytes the record must also come back byte for byte (a record of its own version).
template <class T>
std::uint64_t RewrittenRecordDigest(const std::vector<std::uint8_t>& aBytes, bool bSameBytes)
{
    std::unique_ptr<T> pRead(ReadRecordBytes<T>(aBytes, nullptr, true));
    if (pRead == nullptr)
    {
        ADD_FAILURE() << "the record was not read";
        return 0;
    }
    const std::vector<std::uint8_t> written = WriteRecordBytes(pRead.get());
    if (bSameBytes)
    {
        EXPECT_EQ(written, aBytes);
    }
    return RecordDigest(written);
}

// Each property of a list as "name kind value", in the list's order.
inline std::vector<std::string> PropertyLines(CGLElement& element, const CPropertyList& list)
{
    std::vector<std::string> lines;
    for (CGLElementParamProperty* p : list)
        lines.push_back(p->GetName() + " " + PropertyKindName(p) + " " + p->ToString(&element, -1));
    return lines;
}
