// Feeds arbitrary bytes to the XML data-file readers: the first byte picks the reader (order
// file, product master, ship schedule, simulation definition, device parameters), the rest is
// the file. Whatever
// the bytes, no reader crashes, hangs or leaks, and what a reader keeps is consistent.
#include "data/DataRecords.h"
#include "data/OrderRecords.h"
#include "data/ParameterFile.h"
#include "data/SimulationDefinition.h"
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "elements/PrimitiveSolids.h"
#include "platform/Messages.h"
#include "platform/XmlDocument.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RegisterAllClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    if (nSize == 0)
        return 0;
    CScopedMessageRecorder messages;
    const std::string_view bytes(reinterpret_cast<const char*>(pData + 1), nSize - 1);
    CXmlDocument document;
    long nLine = 0;
    if (!document.LoadBytes(bytes, nLine))
    {
        if (nLine < 1)
            std::abort();
        return 0;
    }
    switch (pData[0] % 5)
    {
    case 0:
    {
        COrderFileDB db;
        db.ReadOrderDocument(document, "fuzz.xml");
        db.ClassifyByPurpose();
        if (COrderInfo* pInfo = db.FindOrderInfo("fuzz.xml"))
            for (const CObList& sections : pInfo->m_Sections)
                for (const CObject* p : sections)
                {
                    const auto* pSection = static_cast<const COrderSection*>(p);
                    if (pSection->m_ListIDs.size() != pSection->m_Lists.GetCount())
                        std::abort();
                }
        break;
    }
    case 1:
    {
        CProductMasterDB db;
        db.ReadProductMasterDocument(document);
        for (const auto& [strName, pProduct] : db.m_Products)
        {
            int nBara = 0, nInner = 0, nOuter = 0;
            static_cast<CProductMaster*>(pProduct)->SplitQuantity(1000, 2, nBara, nInner, nOuter);
        }
        break;
    }
    case 2:
    {
        CTrackInfoDB db;
        db.ReadShipScheduleDocument(document, CDateTime());
        for (std::size_t i = 1; i < db.m_Schedules.size(); ++i)
            if (db.m_Schedules[i]->m_ShipTime < db.m_Schedules[i - 1]->m_ShipTime)
                std::abort();
        break;
    }
    case 3:
    {
        // Device parameters into a model of one cube.
        CQoremuDoc doc;
        auto* pCube = new CGLCube;
        pCube->m_strName = "CUBE_00001";
        pCube->SetDocument(&doc);
        doc.AddElement(pCube, true);
        CXmlParameterFile file;
        file.LoadDeviceParameterBytes(doc.GetElements(), bytes);
        break;
    }
    default:
    {
        // Data files named by the definition are looked for beside a path that does not exist.
        CQoremuDoc doc;
        COrderScheduler definition(&doc);
        definition.ReadSimulationMasterDocument(document, "/nonexistent/fuzz/definition.xml");
        break;
    }
    }
    return 0;
}
