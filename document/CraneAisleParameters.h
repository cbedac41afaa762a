#pragma once

#include <string>
#include <vector>

// The layout of a crane aisle: what the layout parameter dialog collects, its XML file holds and
// the aisle generator builds from. Defaults are the dialog's.
struct SCraneAisleParameters
{
    int m_nCraneNum = 1;
    int m_nBayCount = 10;
    int m_nLevelCount = 5;
    int m_nBranchNum = 1;
    int m_nIOSectionNum = 1;
    double m_dConveyerDistance = 5.0; // m, between the outgoing and the return line
    double m_dIOWidth = 1.1;          // m, width of every conveyor piece and station
    double m_dCraneSpace = 0.8;       // m, gap added to the crane pitch
    double m_dIOLength = 0.0;         // m, added to the junctions' branch length
    double m_dBranchLength = 1.1;     // m, added to the width as the return pieces' branch length
    int m_nTurn = 1;                  // 1 forward loops, 0 reverse loops
    std::vector<double> m_Heights;    // one per level (IOSectionNum)
    std::vector<int> m_CraneNo;       // one per crane (CraneNum)
    std::vector<int> m_BankStart;     // one per crane (CraneNum)

    // The dialog's list entries: heights 0.5, 1.0, 1.5 ...; crane numbers and first banks 1, 2,
    // 3 ...
    static double DefaultHeight(int nIndex) { return 0.5 * (nIndex + 1); }
    static int DefaultCraneEntry(int nIndex) { return nIndex + 1; }
    // New lists of the counts' sizes with the default entries.
    void ResetLists();
    // Sizes the lists to the counts: surplus entries go, missing ones get their defaults. A
    // count below 0 counts as 0.
    void FitLists();
};

// Largest counts a layout takes (the dialog's ranges): a file asking for more is refused before
// anything is allocated.
inline constexpr int MAX_AISLE_COUNT = 22000;
inline constexpr int MAX_AISLE_BRANCH_NUM = 2200;

// Writes the layout parameter file: one element combinationAutoWare with the values as
// attributes, an AutoWareHouse element (Num, CraneNo, BankStart) per crane and an IOSection
// element (Height) per level. No declaration is written.
class CAutoWareHouseWriter
{
public:
    explicit CAutoWareHouseWriter(std::string strPath) : m_strPath(std::move(strPath)) {}
    // The document's text.
    static std::string Format(const SCraneAisleParameters& values);
    // False when the file cannot be written.
    bool Write(const SCraneAisleParameters& values) const;

private:
    std::string m_strPath;
};

// Reads the layout parameter file into m_Values. The children of the root are taken by position,
// whatever their names: the first CraneNum give the crane numbers and first banks, each later
// one its heights. The lists come out sized to the counts whatever the file holds.
class CAutoWareHouseReader
{
public:
    explicit CAutoWareHouseReader(std::string strPath) : m_strPath(std::move(strPath)) {}
    // False, with m_strError saying why, when the file cannot be read, lacks a value, holds a
    // value that is not a number or a count outside 1..22000 (branches 1..2200). m_Values is
    // then left as it was.
    bool Read();
    bool ReadBytes(std::string_view strBytes);

    SCraneAisleParameters m_Values;
    std::string m_strError;

private:
    bool ReadDocument(const class CXmlDocument& document);

    std::string m_strPath;
};
