#include "dxf/DXFGraphics.h"

#include "dxf/DXFDataEntry.h"
#include "elements/GLElement.h"

#include "platform/Safeguards.h"

int CDXFGraphics::LoadDXFFile(CQoremuView* /*pView*/, const std::string& /*strPath*/,
                              CDXFDataEntry* /*pData*/, CDXFFileEntry* /*pFile*/)
{
    // No drawing is read until the DXF text reader, CDXFReader, fills the entries.
    return 0;
}

int LoadElementDXFFile(CQoremuView* pView, const std::string& strPath, CGLElement* pElement)
{
    if (pElement == nullptr)
        return 0;
    if (pElement->m_pDXFData == nullptr)
        pElement->m_pDXFData = new CDXFDataEntry;
    if (pElement->m_pDXFFile == nullptr)
        pElement->m_pDXFFile = new CDXFFileEntry;
    return CDXFGraphics::LoadDXFFile(pView, strPath, pElement->m_pDXFData, pElement->m_pDXFFile);
}
