#pragma once

#include "elements/GLElement.h"

#include <string>
#include <vector>

class CElementDocServices;
struct CRuntimeClass;

// Creates an element of the class at a place with a name and number; null for a class that is
// not an element. The caller adds it to the document.
CGLElement* CreateElementByClassName(const CRuntimeClass* pClass, float x, float fHeight, float y,
                                     const std::string& strName, int nNumber,
                                     CElementDocServices* pDocument);
// Destroys an element that never entered the document and gives its name back.
void DestroyElement(CElementDocServices* pDocument, CGLElement*& pReference);
bool CanTakeLoad(CGLElement* pElement, CGLElement* pLoad, CGLElement* pOther);
bool FileExists(const std::string& strPath);
// A pattern with a double-byte character must equal the text; any other pattern is a regular
// expression searched in the text (a non-empty match). An invalid pattern, or one whose search
// exceeds the matcher's work bound, matches nothing.
bool MatchName(const std::string& strText, const std::string& strPattern);
bool ReadTextLines(const std::string& strPath, std::vector<std::string>& lines,
                   CGLElement* pElement);
