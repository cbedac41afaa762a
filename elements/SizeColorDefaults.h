#pragma once

#include <string>

class CGLElement;

// The type-default section of an element that keeps only its size and its first colours:
// Length, Height and Width (written from the element's fields, read through its setters), then
// colour 1 and, with nColors 2, colour 2.
void ExchangeSizeAndColorDefaults(int bWrite, const std::string& strSection, CGLElement* pElement,
                                  int nColors = 2);
