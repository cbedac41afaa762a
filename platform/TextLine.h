#pragma once

#include <istream>
#include <string>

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
