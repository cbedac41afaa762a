#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The barcode data file of an intelligent device: one line per barcode, "barcode,field,...", the
// fields in a fixed order of which the column switches say which groups are present. The file is
// read again only when it changed (its size or time); the first line of a barcode wins.
class CBarcodeDataFile
{
public:
    static constexpr int COLUMN_COUNT = 7;
    static constexpr std::size_t LINE_PIECE = 255; // a line is read in pieces of this many bytes

    // One line, its fields as numbers and texts where their columns are present.
    struct SRow
    {
        std::string strBarCode;
        float fLength = 0.0f, fWidth = 0.0f, fHeight = 0.0f;
        bool bColor = false;
        float r = 0.0f, g = 0.0f, b = 0.0f;
        bool bForm = false;
        int nForm = 0;
        bool bDestination = false;
        std::string strDestination;
        bool bSides = false;
        int nSides = 24;
        bool bConvertIn = false, bConvertOut = false, bCapacity = false;
        double dConvertIn = 1.0, dConvertOut = 1.0, dCapacity = 1.0;
    };
    enum class EFind
    {
        FOUND,
        NOT_FOUND,
        TOO_SHORT,  // the line of the barcode has too few fields
        NOT_FINITE, // a number of the line is too large for its value
        NOT_OPENED, // the file could not be opened
    };

    // Fields a line needs after its barcode with these column switches.
    static int RequiredFields(const int* pColumns);
    // Splits the file's bytes into rows (the whole file held in memory); lines that are too
    // short or hold a number too large keep their barcode and are marked, so that a look-up of
    // them reports it.
    void Parse(std::string_view strText, const int* pColumns);
    // Reads the file when it is not the one read last or changed since; false when it cannot be
    // opened (the rows are then empty).
    bool Refresh(const std::string& strPath, const int* pColumns);
    // The first row whose barcode equals the trimmed text.
    EFind Find(std::string_view strBarCode, const SRow** ppRow) const;
    std::size_t GetRowCount() const { return m_Rows.size(); }
    // After a failed Refresh: the file opened but could not be read whole.
    bool IsReadError() const { return m_bReadError; }

private:
    std::vector<SRow> m_Rows;
    std::vector<EFind> m_Faults; // per row: FOUND, TOO_SHORT or NOT_FINITE
    std::string m_strPath;
    std::string m_strNamed, m_strNative; // the name last asked for and its path on this machine
    std::uintmax_t m_nSize = 0;
    long long m_nTime = 0;
    int m_aColumns[COLUMN_COUNT] = {1, 1, 1, 1, 1, 1, 1};
    bool m_bRead = false;
    bool m_bReadError = false;
    bool m_bOpened = false;
};
