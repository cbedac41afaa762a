#pragma once

#include <array>
#include <string>
#include <vector>

// Text, list and location functions shared by devices, workers and readers of data files.

// Record texts: records begin with "*", every field is followed by ":"; "NULL" means none.

// Reads record nRecord (1 for the first) as nCount fields into aFields; false when the text is
// "NULL", the record does not exist or a field has no ":" (fields read so far stay).
bool StringArrayFromText(const std::string& strText, int nRecord, std::vector<std::string>& aFields,
                         int nCount);
// Appends every array as one record, padded with empty fields to at least nMinimum fields.
void StringArrayToText(std::string& strText, const std::vector<std::vector<std::string>>& aRecords,
                       int nMinimum);
// Appends one record "*value:" for every distinct value of field nField (1 for the first) in
// the records of the text, in order of first appearance; returns how many it appended.
int StringListFromText(const std::string& strText, int nField, std::string& strResult);

// Locations. A malformed location shows string 512 with the text through the message interface.

// The three numbers at the end of a dashed name 'STOCK01-01-02-03'; an empty name sets nothing.
void ParseLocationNumbers(const std::string& strName, int& nBank, int& nBay, int& nLevel);
// A location code 'ST010203' (exactly 8 characters) or 'PREFIX-01-02-03' (a prefix "*" reads
// as empty); any other code sets nothing.
void ParseLocationCode(const std::string& strCode, std::string& strPrefix, int& nFirst,
                       int& nSecond, int& nThird);
// The file title of a path: between the last "\" or "/" and the last "."; the whole last part
// without a "."; empty when the last "." stands in a folder name.
std::string FileTitle(const std::string& strPath);
// 1 with the four parts when the file's title is "E" + a group of 1 to 3 characters + three
// two-character fields, else 0 (the texts are not touched).
int SplitEFileTitle(const std::string& strPath, std::string& strGroup, std::string& strFirst,
                    std::string& strSecond, std::string& strThird);
// The end of a path after the "E" of such a title (with a three-letter extension).
std::string EFileNameTail(const std::string& strPath);

// Words and texts

int GetPackUnitCode(const std::string& strWord);       // "bara" 0, "inner" 1, "outer" 2, else 0
std::string GetPackUnitText(int nCode);                // 0 "bara", 1 "inner", else "outer"
std::string NormalizeWord(const std::string& strText); // trimmed, lower case
// True when some byte and the byte after it form a cp932 double-byte pair (a byte-pair scan).
bool HasDoubleByteChar(const std::string& strText);
// "0"/"1" text, most significant bit first, at most 32 characters; false on any other text.
bool FlagTextToBits(const std::string& strText, int& nValue);
std::string BitsToFlagText(int nValue); // always 32 characters

// Texts held in memory as UTF-8 order as the model's files hold them: byte by byte in their code
// page, so that double-byte texts sort as they always have. A text the code page cannot hold
// keeps its own bytes. Plain ASCII compares as it stands, without a conversion.
std::string CodePageBytes(const std::string& strText, bool* pbHeld = nullptr); // held: no fallback
int CompareCodePageBytes(const std::string& a, const std::string& b);          // <0, 0, >0
inline bool CodePageLess(const std::string& a, const std::string& b)
{
    return CompareCodePageBytes(a, b) < 0;
}
// Fixed widths of the files and telegrams count the code page's bytes, in which a double-byte
// character is two (three in UTF-8). CodePageLength is that count; CodePageMid is the piece from
// byte nPos, nBytes long (to the end when the text is shorter), back in UTF-8; half a double-byte
// character left at a cut stays its byte, as the text commands cut. A text the code page cannot
// hold is measured and cut in its own bytes.
std::size_t CodePageLength(const std::string& strText);
std::string CodePageMid(const std::string& strText, std::size_t nPos,
                        std::size_t nBytes = std::string::npos);
inline std::string CodePageLeft(const std::string& strText, std::size_t nBytes)
{
    return CodePageMid(strText, 0, nBytes);
}
// The text's last nBytes code-page bytes (the whole text when it is no longer).
inline std::string CodePageRight(const std::string& strText, std::size_t nBytes)
{
    const std::size_t nLength = CodePageLength(strText);
    return nLength > nBytes ? CodePageMid(strText, nLength - nBytes) : strText;
}

// Lists

// Sorts by the texts' code-page bytes; nOrder 1 descending, any other ascending.
void SortStringList(std::vector<std::string>& aList, int nOrder);
// Moves the entries before the first entry equal to strKey to the end (mode bit 2: in reverse
// order); mode bit 1 moves the key entry with them. No entry equal to the key: no change.
void RotateStringList(std::vector<std::string>& aList, const std::string& strKey, int nMode);
void AppendToStringList(std::vector<std::string>& aList, const std::string& strText);

// Comma fields

// Reads the fields of a line into aFields: a field whose wanted entry is 0 is not in the line;
// false when the line ends before a later field whose entry is 1 (a required field). The eight
// entries are trimmed.
bool SplitCsvFields(const std::string& strLine, const std::array<int, 8>& anWanted,
                    std::array<std::string, 8>& aFields);
// True when the line holds at least four comma fields, or seven when nOptional is 1.
bool CheckCsvFieldCount(const std::string& strLine, int nOptional);
// Replaces the array with every comma-separated piece, trimmed; always true.
bool SplitCommaList(const std::string& strText, std::vector<std::string>& aPieces);

// Shared small helpers
std::string TrimBlanks(const std::string& strText);
int LeadingInt(const std::string& strText); // as atoi: blanks, sign, digits; 0 without digits
