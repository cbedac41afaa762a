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
#include <array>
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

// A station of class T at X 0 with a room stand-in (2 m of room) behind it; with bArrow the
// station makes its edit arrow first.
template <class T> struct CStationLine : CStationModel
{
    explicit CStationLine(const char* pszPrefix, bool bArrow = false)
    {
        pStation = AddTo<T>(m_doc, pszPrefix);
        if (bArrow)
        {
            std::vector<std::string> names;
            pStation->GetCreatedNames(names);
        }
        pNext = AddTo<CRoomElement>(m_doc, "ROOM_", 2.0f);
        pStation->SetNextDevice(pNext);
    }
    T* pStation = nullptr;
    CRoomElement* pNext = nullptr;
};

// The start of the record of a default station of class T up to the station's own part: the
// class header and the element's part.
template <class T> std::vector<std::uint8_t> StationRecordHead()
{
    T station;
    CArchive full, base;
    full.WriteObject(&station);
    station.CGLElement::Serialize(base);
    const std::vector<std::uint8_t>& bytes = full.GetBuffer();
    const auto it =
        std::search(bytes.begin(), bytes.end(), base.GetBuffer().begin(), base.GetBuffer().end());
    EXPECT_NE(it, bytes.end()) << "the element's part stands in the record";
    if (it == bytes.end())
        return {};
    return {bytes.begin(), it + static_cast<std::ptrdiff_t>(base.GetBuffer().size())};
}

// Writes the station's record (into aBytes) and reads it back for the caller to check; what
// came back must write the same bytes again.
template <class T>
std::unique_ptr<T> ReadBackRecord(const T* pStation, std::vector<std::uint8_t>& aBytes)
{
    aBytes = WriteRecordBytes(pStation);
    std::unique_ptr<T> pBack(ReadRecordBytes<T>(aBytes, nullptr, true));
    if (pBack != nullptr)
    {
        EXPECT_EQ(WriteRecordBytes(pBack.get()), aBytes) << "written again";
    }
    return pBack;
}

// A record that lacks its last nMissing bytes is refused.
template <class T>
void ExpectCutRecordRefused(std::vector<std::uint8_t> aBytes, std::size_t nMissing)
{
    aBytes.resize(aBytes.size() - nMissing);
    EXPECT_ANY_THROW(delete ReadRecordBytes<T>(aBytes, nullptr, true));
}

// A station record of some version written field by field, each plain field with a value of its
// own (numbered from 101) so that a field read from another's place shows in what the station
// keeps. It starts with the class header and the element's part of a default station of class T.
template <class T> class CNumberedStationRecord : public CNumberedFields
{
public:
    explicit CNumberedStationRecord(int nVersion) : m_aHead(StationRecordHead<T>())
    {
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

// A partner the station knows by name ("PARTNER"), asking it by commands with named parameters.
class CStationPeer
{
public:
    explicit CStationPeer(CGLElement* pStation) : m_pStation(pStation), m_partner("PARTNER")
    {
        pStation->NeighbourMap()["PARTNER"] = &m_partner;
    }
    // The parameters of the answer as lines (ParamLines), or "<no answer>".
    std::string Ask(const char* pszCommand,
                    std::initializer_list<std::pair<const char*, const char*>> params);
    CTestPartner& Partner() { return m_partner; }

private:
    CGLElement* m_pStation;
    CTestPartner m_partner;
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

// RewrittenRecordDigest of a numbered record of each version v from nFirst to nLast (the last
// one must come back byte for byte): the record starts with the base station's version word
// nBaseVersion, and fill(record, v) writes the rest.
template <class T, class F>
std::vector<std::uint64_t> RewrittenDigestsByVersion(int nBaseVersion, int nFirst, int nLast,
                                                     F fill)
{
    std::vector<std::uint64_t> digests;
    for (int v = nFirst; v <= nLast; ++v)
    {
        CNumberedStationRecord<T> record(nBaseVersion);
        fill(record, v);
        digests.push_back(RewrittenRecordDigest<T>(record.Bytes(), v == nLast));
    }
    return digests;
}

// Each property of a list as "name kind value", in the list's order.
inline std::vector<std::string> PropertyLines(CGLElement& element, const CPropertyList& list)
{
    std::vector<std::string> lines;
    for (CGLElementParamProperty* p : list)
        lines.push_back(p->GetName() + " " + PropertyKindName(p) + " " + p->ToString(&element, -1));
    return lines;
}

inline std::string
CStationPeer::Ask(const char* pszCommand,
                  std::initializer_list<std::pair<const char*, const char*>> params)
{
    const CMessage* pAnswer = AskStation(m_pStation, m_partner, pszCommand, params);
    return pAnswer != nullptr ? JoinLines(ParamLines(*pAnswer)) : "<no answer>";
}

// The element's class property list and its shown list, as PropertyLines.
inline std::string ClassPropertyLines(CGLElement& element)
{
    return JoinLines(PropertyLines(element, GetClassProperties(&element)));
}
inline std::string ShownPropertyLines(CGLElement& element)
{
    CPropertyList shown;
    element.GetStandardProperties(shown);
    return JoinLines(PropertyLines(element, shown));
}

// The named properties of the class list, each as "name value" ("<none>" for a missing one).
inline std::string PropertyValues(CGLElement& element, std::initializer_list<const char*> names)
{
    std::vector<std::string> values;
    for (const char* psz : names)
    {
        CGLElementParamProperty* p = FindPropertyByName(&element, psz);
        values.push_back(std::string(psz) + " " + (p ? p->ToString(&element, -1) : "<none>"));
    }
    return JoinLines(values);
}

// The type-defaults section of a pallet station of class T, named pszSection, whose first
// colour the file holds as aColor1 (red, green, blue); the count is the station's own
// (GetCount, SetCount).
class CPalletStationDefaultsTest : public CTypeDefaultsFileTest
{
protected:
    struct SSection
    {
        const char* pszName;
        std::array<const char*, 3> aColor1;
    };
    // A fresh file gets every key of the station's section in its order.
    template <class T> void ExpectAFreshSection(const SSection& section)
    {
        T station;
        const std::string strName = std::string("[") + section.pszName + "]";
        const char* const aLines[] = {
            strName.c_str(),   "Length=2.000000",   "Height=0.300000",  "Width=1.200000",
            "DePalletCount=5", "Color_1_Red=",      "Color_1_Green=",   "Color_1_Blue=",
            "Color_2_Red=178", "Color_2_Green=178", "Color_2_Blue=178", "Form_1=1",
            "Form_2=1",        "Arrow=TRUE",
        };
        std::vector<std::string> expected(std::begin(aLines), std::end(aLines));
        for (std::size_t i = 0; i < 3; ++i)
            expected[5 + i] += section.aColor1[i];
        EXPECT_EQ(JoinLines(FileLines()), JoinLines(expected));
    }
    // Present keys are read (a count toward zero, the deck style counted from 1, -1 as absent)
    // and the absent ones filled in after them in their order; the station's values then go
    // back in the places of their keys.
    template <class T>
    void ExpectPresentKeysReadAndTheRestFilledIn(const SSection& section, int (T::*GetCount)(),
                                                 void (T::*SetCount)(int))
    {
        const std::string strName = std::string("[") + section.pszName + "]";
        WriteFile(strName + "\r\n"
                            "Arrow=FALSE\r\n"
                            "DePalletCount=12.9\r\n"
                            "Form_2=3\r\n"
                            "Width=-1\r\n"
                            "Color_1_Red=255\r\n");
        T station;
        EXPECT_EQ(station.GetArrow(), 0);
        EXPECT_EQ((station.*GetCount)(), 12);    // toward zero
        EXPECT_EQ(station.GetDeckStyle(), 2);    // counted from 1 in the file
        EXPECT_FLOAT_EQ(station.m_fWidth, 1.2f); // -1 counts as absent
        EXPECT_FLOAT_EQ(station.m_fColor1R, 1.0f);
        const auto Lines = [&](const char* pszArrow, const char* pszCount, const char* pszForm2,
                               const char* pszLength)
        {
            std::vector<std::string> lines = {
                strName,
                pszArrow,
                pszCount,
                pszForm2,
                "Width=1.200000",
                "Color_1_Red=255",
                pszLength,
                "Height=0.300000",
                "Color_1_Green=",
                "Color_1_Blue=",
                "Color_2_Red=178",
                "Color_2_Green=178",
                "Color_2_Blue=178",
                "Form_1=1",
            };
            lines[8] += section.aColor1[1];
            lines[9] += section.aColor1[2];
            return JoinLines(lines);
        };
        EXPECT_EQ(JoinLines(FileLines()),
                  Lines("Arrow=FALSE", "DePalletCount=12.9", "Form_2=3", "Length=2.000000"));
        station.m_fLength = 2.5f;
        (station.*SetCount)(4);
        station.SetDeckStyle(0);
        station.SetArrow(1);
        station.ExchangeProfileDefaults(1);
        FlushProfileCache();
        EXPECT_EQ(JoinLines(FileLines()),
                  Lines("Arrow=TRUE", "DePalletCount=4", "Form_2=1", "Length=2.500000"));
    }
};
