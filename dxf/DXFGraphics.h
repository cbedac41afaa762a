#pragma once

#include <string>
#include <string_view>

class CDXFDataEntry;
class CDXFFileEntry;
class CGLElement;
class CQoremuView;

// Reads DXF drawings into the drawing entries of elements.
class CDXFGraphics
{
public:
    // Reads the DXF text file at strPath into the data and file entries for the view; non-zero
    // when the drawing was read. A file that cannot be opened gives an empty, inactive drawing
    // without a message; one that ends before its EOF shows a message and gives the same.
    static int LoadDXFFile(CQoremuView* pView, const std::string& strPath, CDXFDataEntry* pData,
                           CDXFFileEntry* pFile);
};

// The pairs of a DXF text (CP932, or UTF-8 after a byte-order mark; LF, CR-LF or CR lines) into
// the file entry's section lists. bFlat turns false when a BLOCKS or ENTITIES pair outside a block
// reference gives a z (group 30). False when the text ends before its EOF.
bool ReadDXFPairs(std::string_view strBytes, CDXFFileEntry& file, bool& bFlat);

// The drawing from the file entry's pairs, section by section: header, tables, objects, blocks,
// entities.
void BuildDXFDrawing(CDXFDataEntry& data, const CDXFFileEntry& file, bool bFlat);

// The element's drawing read from a DXF file (its entries made when it has none); non-zero when
// the drawing was read. Installed as the mesh element's DXF loader by RegisterDXFClasses.
int LoadElementDXFFile(CQoremuView* pView, const std::string& strPath, CGLElement* pElement);
// Empties the element's drawing and file entries when the drawing entry holds records but is
// not in use.
void DropUnusedElementDrawing(CGLElement* pElement);
