/*
 * Lists the element classes that can be created by name and compares two models through the bytes
 * each element writes, matched by element name rather than by position.
 */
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
    // Classes without a create function cannot be made by name and are left out.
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

std::string DifferingRecords(CQoremuDoc& a, CQoremuDoc& b)
{
    const ElementRecords ra = RecordsOfElements(a), rb = RecordsOfElements(b);
    std::string strDiffer;
    for (const auto& [strName, bytes] : ra)
    {
        const auto it = rb.find(strName);
        if (it == rb.end() || it->second != bytes)
            strDiffer += strName + " ";
    }
    // Only names missing from the first model are added here; shared names were compared above, so
    // none is listed twice.
    for (const auto& [strName, bytes] : rb)
        if (ra.find(strName) == ra.end())
            strDiffer += strName + " ";
    return strDiffer;
}
