#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Code page 932 at the byte boundaries, UTF-8 in memory.
//
// Decoding is lossless: a byte (or a lead/trail pair) that has no character of its own, or whose
// character would be written back as different bytes (the duplicate codes of the NEC and IBM
// extension rows), is kept as one private-use code point per byte, U+F700 + byte (U+F780 to
// U+F7FF for bytes 0x80 to 0xFF). Encoding turns those code points back into their bytes, so any
// byte string read and written again is byte-identical. Code page 932 itself maps nothing into
// U+F780..U+F7FF (its user-defined area ends at U+E757), so real text never collides with them.

// The first byte of a double-byte character: 0x81-0x9F or 0xE0-0xFC.
inline bool IsCp932LeadByte(std::uint8_t b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
// The second byte of a double-byte character: 0x40-0x7E or 0x80-0xFC.
inline bool IsCp932TrailByte(std::uint8_t b)
{
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// The private-use code point that stands for an undecodable byte.
constexpr char32_t CP932_ESCAPE_BASE = 0xF700;

// CP932 bytes to UTF-8 (never fails).
std::string Cp932ToUtf8(std::string_view strBytes);

// UTF-8 to CP932 bytes. Returns false when the text holds a character that code page 932 cannot
// hold; strBytes then has '?' in its place. Malformed UTF-8 becomes '?'.
bool Utf8ToCp932(std::string_view strUtf8, std::string& strBytes);

// UTF-8 and UTF-16 (the archive's 16-bit texts). A lone surrogate in UTF-16 is kept as its
// three-byte generalised UTF-8 form and restored on the way back, so 16-bit texts survive too.
std::u16string Utf8ToUtf16(std::string_view strUtf8);
std::string Utf16ToUtf8(std::u16string_view str16);

// Appends one character (up to U+10FFFF) in UTF-8.
void AppendUtf8(std::string& str, char32_t ch);

// The bytes of a UTF-8 file as text: well-formed UTF-8 as it is, each byte of a malformed
// sequence (or of an encoded surrogate) as its escape, so what is kept in memory is UTF-8
// whatever the file holds, and two texts that differ in such bytes stay apart.
std::string Utf8FromFile(std::string_view strBytes);

// The text of a data file: UTF-8 when it begins with a byte-order mark (the mark is dropped),
// else CP932.
std::string DecodeFileText(std::string_view strBytes);
// Drops a UTF-8 byte-order mark from the front of a file's text or first line, for readers that
// take the bytes as they stand; true when there was one.
bool DropByteOrderMark(std::string& str);
// The bytes of a text file written for other systems: CP932, or UTF-8 after a byte-order mark
// when the text holds a character that CP932 cannot, so nothing is lost and DecodeFileText
// reads it back.
std::string EncodeFileText(std::string_view strUtf8);
