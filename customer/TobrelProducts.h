#pragma once

#include <string>

// The customer's product record: code, name, the first count, boxes per pallet, the third count,
// pieces per box, the box's height, length and width (m) and its colour.
struct CTobrelProduct
{
    std::string m_strCode = "???";
    std::string m_strName = "?";
    int m_nFirstCount = 0;
    int m_nBoxesPerPallet = 1;
    int m_nThirdCount = 1;
    int m_nPiecesPerBox = 1;
    float m_fBoxHeight = 0.2f, m_fBoxLength = 0.3f, m_fBoxWidth = 0.3f;
    float m_fRed = 0.5f, m_fGreen = 0.5f, m_fBlue = 0.5f;
    int m_nPalletForm = -1; // -1: the factory's default form
    float m_fPalletLength = 0.0f, m_fPalletWidth = 0.0f, m_fPalletHeight = 0.0f;
    float m_fPalletRed = 0.0f, m_fPalletGreen = 0.0f, m_fPalletBlue = 0.0f;
    int m_nDefaultPalletForm = 3;
};

// The customer's product table, one for the program. Nothing in the program fills it: whoever
// supplies products adds them; the customer controllers empty it.
const CTobrelProduct* TrackProductTable(const std::string& strCode);
void AddTobrelProduct(const CTobrelProduct& product); // replaces a record of the same code
void ClearTobrelProducts();
