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
// path. On any failure rows keep what they held and the answer is false; pstrReason, when given,
// then receives the text traced or shown, which says why.
bool ReadSourceRows(CGLElement* pSource, const std::string& strPath,
                    const std::function<bool(const std::string&)>& fnValid,
                    std::vector<std::string>& rows, std::string* pstrReason = nullptr);

// Looks the barcode up in a source's barcode-file rows: the first row whose trimmed first column
// equals the trimmed barcode gives the load's sizes and, with bRGB, its colour (r, g, b left as
// they are otherwise). A matching row that lacks a column is traced as a format error of
// strFileName. Answers true when a whole row was found.
bool LookUpBarcodeRow(CGLElement* pSource, const std::vector<std::string>& rows,
                      const std::string& strFileName, const std::string& strBarcode, int bRGB,
                      float& fLength, float& fHeight, float& fWidth, float& r, float& g, float& b);
