#pragma once

#include "devices/loads/Box.h"
#include "devices/loads/Pallet.h"
#include "document/QoremuDoc.h"
#include "elements/NamedConnections.h"
#include "tests/devices/conveyors/ConveyerTestKit.h"
#include "tests/devices/loads/LoadsTestUtil.h"

#include <string>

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
