#include "tests/support/ElementClasses.h"

#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "elements/GLElement.h"
#include "platform/Object.h"
#include "tests/support/RecordBytes.h"

std::vector<const CRuntimeClass*> RegisteredElementClasses()
{
    RegisterAllClasses();
    std::vector<const CRuntimeClass*> aClasses;
    for (const CRuntimeClass* pClass : CRuntimeRegistry::Global().GetClasses())
        if (pClass->m_pfnCreateObject != nullptr &&
            pClass->IsDerivedFrom(RUNTIME_CLASS(CGLElement)))
            aClasses.push_back(pClass);
    return aClasses;
}

ElementRecords RecordsOfElements(CQoremuDoc& doc)
{
    ElementRecords records;
    for (CGLElement* p : doc.GetElements())
        records[p->GetName()] = WriteRecordBytes(p, &doc);
    return records;
}
