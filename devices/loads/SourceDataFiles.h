#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

class CGLElement;
class CRunContext;

// The run context a source places times of day with: its document's, or, outside a document,
// one on an empty start date that records and stops nothing.
CRunContext* SourceRunContext(const CGLElement* pSource);

// Reads a source's data file into rows, one a line, each checked by fnValid. A file that cannot
// be read is traced (5: not there, 7: read error); the first bad line shows message 836 with the
// path. On any failure rows keep what they held and the answer is false.
bool ReadSourceRows(CGLElement* pSource, const std::string& strPath,
                    const std::function<bool(const std::string&)>& fnValid,
                    std::vector<std::string>& rows);

// The first barcode-file row whose trimmed first column equals the trimmed barcode: 1 with its
// fields (code, length, height, width and, with bRGB, red, green, blue), 0 when no row matches,
// -1 when the matching row lacks a column.
int FindBarcodeRow(const std::vector<std::string>& rows, const std::string& strBarcode, int bRGB,
                   std::array<std::string, 8>& fields);
