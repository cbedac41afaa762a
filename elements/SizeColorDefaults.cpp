/*
 * Hands ExchangeProfileSection one lambda that writes and one that reads, both going through the
 * same keys in the same order. A key added to one lambda needs its twin in the other, or a value
 * would be stored and not restored.
 */
#include "elements/SizeColorDefaults.h"

#include "elements/GLElement.h"
#include "elements/TypeDefaults.h"

#include "platform/Safeguards.h"

void ExchangeSizeAndColorDefaults(int bWrite, const std::string& strSection, CGLElement* pElement,
                                  int nColors)
{
    ExchangeProfileSection(
        bWrite, strSection,
        [pElement, nColors](const std::string& s, const std::string& f)
        {
            WriteProfileFloat(s, f, "Length", pElement->m_fLength);
            WriteProfileFloat(s, f, "Height", pElement->m_fHeight);
            WriteProfileFloat(s, f, "Width", pElement->m_fWidth);
            WriteProfileColor1(s, f, pElement);
            // Below 2 the second colour is left out; the reader tests the same bound, so both
            // agree on the section's keys.
            if (nColors > 1)
                WriteProfileColor2(s, f, pElement);
        },
        [pElement, nColors](const std::string& s, const std::string& f)
        {
            using E = CGLElement;
            SyncProfileFloat(s, f, "Length", pElement, &E::GetLength, &E::SetLength);
            SyncProfileFloat(s, f, "Height", pElement, &E::GetHeight, &E::SetHeight);
            SyncProfileFloat(s, f, "Width", pElement, &E::GetWidth, &E::SetWidth);
            SyncProfileColor1(s, f, pElement);
            if (nColors > 1)
                SyncProfileColor2(s, f, pElement);
        });
}
