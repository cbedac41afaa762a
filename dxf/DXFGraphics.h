#pragma once

#include <string>

class CDXFDataEntry;
class CDXFFileEntry;
class CGLElement;
class CQoremuView;

// Reads DXF drawings into the drawing entries of elements.
class CDXFGraphics
{
public:
    // Reads the DXF text file at strPath into the data and file entries for the view; non-zero
    // when the drawing was read.
    static int LoadDXFFile(CQoremuView* pView, const std::string& strPath, CDXFDataEntry* pData,
                           CDXFFileEntry* pFile);
};

// The element's drawing read from a DXF file (its entries made when it has none); non-zero when
// the drawing was read. Installed as the mesh element's DXF loader by RegisterDXFClasses.
int LoadElementDXFFile(CQoremuView* pView, const std::string& strPath, CGLElement* pElement);
