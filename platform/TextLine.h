#pragma once

#include <cstdio>
#include <cstdlib>
#include <istream>
#include <string>
#include <sys/types.h>

// One line of a text as a file opened in text mode reads it: a CR LF pair ends the line as one
// newline, while a CR alone stays a character of its line, the text's last character included.
// False at the end of the text.
inline bool GetTextLine(std::istream& in, std::string& strLine)
{
    if (!std::getline(in, strLine))
        return false;
    // Without the end of the text reached, the line ended with its LF.
    if (!in.eof() && !strLine.empty() && strLine.back() == '\r')
        strLine.pop_back();
    return true;
}

// The lines of a file opened for reading, each read whole whatever its length and ended as
// GetTextLine ends it. Read is false at the end of the file or at a read error, which Failed
// then tells; the newline flag says whether the line ended with its LF.
class CFileLineReader
{
public:
    explicit CFileLineReader(std::FILE* pFile) : m_pFile(pFile) {}
    ~CFileLineReader() { std::free(m_pBuffer); }
    CFileLineReader(const CFileLineReader&) = delete;
    CFileLineReader& operator=(const CFileLineReader&) = delete;

    bool Read(std::string& strLine, bool* pNewline = nullptr)
    {
        const ssize_t nRead = ::getline(&m_pBuffer, &m_nCapacity, m_pFile);
        if (nRead < 0)
            return false;
        strLine.assign(m_pBuffer, static_cast<std::size_t>(nRead));
        const bool bNewline = !strLine.empty() && strLine.back() == '\n';
        if (bNewline)
        {
            strLine.pop_back();
            if (!strLine.empty() && strLine.back() == '\r')
                strLine.pop_back();
        }
        if (pNewline != nullptr)
            *pNewline = bNewline;
        return true;
    }
    bool Failed() const { return std::ferror(m_pFile) != 0; }

private:
    std::FILE* m_pFile;
    char* m_pBuffer = nullptr;
    std::size_t m_nCapacity = 0;
};
