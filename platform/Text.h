#pragma once

#include <cstdarg>
#include <string>
#include <string_view>
#include <vector>

// Text helpers over UTF-8 std::string. They work on bytes, as the system's string class did:
// indexes and counts are byte offsets, a search that finds nothing gives -1, and upper/lower
// case and case-blind comparisons touch ASCII letters only (multi-byte characters pass as
// they are). Indexes are int so that -1 can stand for "absent".
namespace qtext
{
// printf-style formatting. The format is always a literal of our code: outside text goes in as
// an argument ("%s"), never as the format.
std::string Format(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
std::string FormatV(const char* pszFormat, va_list args) __attribute__((format(printf, 1, 0)));

// Searching: the byte index of the first match at or after nStart, or -1. A negative nStart
// counts as 0; an empty substring matches at nStart when nStart is inside the text.
int Find(std::string_view str, char ch, int nStart = 0);
int Find(std::string_view str, std::string_view strSub, int nStart = 0);
int ReverseFind(std::string_view str, char ch);                 // last occurrence, or -1
int FindOneOf(std::string_view str, std::string_view strChars); // first byte of the set, or -1

// Parts of a text; counts and positions are clamped to the text (never throw).
std::string Mid(std::string_view str, int nFirst);
std::string Mid(std::string_view str, int nFirst, int nCount);
std::string Left(std::string_view str, int nCount);
std::string Right(std::string_view str, int nCount);

// Trimming in place; white space is blank, tab, CR, LF, vertical tab and form feed.
std::string& TrimLeft(std::string& str);
std::string& TrimRight(std::string& str);
std::string& Trim(std::string& str);
std::string& TrimLeft(std::string& str, std::string_view strChars);
std::string& TrimRight(std::string& str, std::string_view strChars);
std::string& Trim(std::string& str, std::string_view strChars);
std::string Trimmed(std::string_view str); // a trimmed copy

// ASCII case (in place, and as copies).
std::string& MakeUpper(std::string& str);
std::string& MakeLower(std::string& str);
std::string ToUpper(std::string_view str);
std::string ToLower(std::string_view str);

// Editing. Replace and Remove change every occurrence and return how many there were; an empty
// strOld replaces nothing. Insert and Delete clamp their positions and return the new length.
int Replace(std::string& str, std::string_view strOld, std::string_view strNew);
int Replace(std::string& str, char chOld, char chNew);
int Remove(std::string& str, char ch);
int Insert(std::string& str, int nIndex, std::string_view strText);
int Delete(std::string& str, int nIndex, int nCount = 1);

// Comparison by unsigned bytes: <0, 0 or >0. CompareNoCase folds ASCII letters only.
int Compare(std::string_view a, std::string_view b);
int CompareNoCase(std::string_view a, std::string_view b);
bool EqualsNoCase(std::string_view a, std::string_view b);

// Lenient number reading: leading white space, an optional sign, digits, stopping at the first
// other byte; 0 when there are no digits. Atoi clamps to the int range. Atof also takes a
// decimal point and an exponent ("1.5e3"), but no hex, inf or nan.
int Atoi(std::string_view str);
long long Atoll(std::string_view str);
double Atof(std::string_view str);

// Tokens: the next token at or after nStart that holds none of the delimiter bytes, skipping
// leading delimiters. nStart moves past the token's end delimiter; when no token is left the
// result is empty and nStart becomes -1.
std::string Tokenize(std::string_view str, std::string_view strDelimiters, int& nStart);
// Every token (delimiter runs count as one; no empty tokens).
std::vector<std::string> Tokens(std::string_view str, std::string_view strDelimiters);
// Fields between single delimiters, empty fields kept: "a,,b" gives "a", "", "b"; "" gives one
// empty field.
std::vector<std::string> Split(std::string_view str, char chDelimiter);
} // namespace qtext
