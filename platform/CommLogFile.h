#pragma once

#include <cstdio>
#include <string>

// A communication log: one line per message sent or received, "<kind> <HH:MM:SS> <text>", the
// kind 'S' for sent, 'R' for received and 'E' for an error. Every line is flushed. A log that
// stayed empty is removed when it is closed.
class CCommLogFile
{
public:
    CCommLogFile() = default;
    ~CCommLogFile() { Close(); }
    CCommLogFile(const CCommLogFile&) = delete;
    CCommLogFile& operator=(const CCommLogFile&) = delete;

    // Opens strFolder/strBase.log for appending (overwriting with bOverwrite). The base is made a
    // safe file name first (qpath::MakeSafeFileName), so the log stays inside the folder. A
    // failure shows message 12109 with the path; the log then writes nothing.
    bool Open(const std::string& strFolder, const std::string& strBase, int nLevel,
              bool bOverwrite);
    void Close();
    bool IsOpen() const { return m_pFile != nullptr; }
    const std::string& GetPath() const { return m_strPath; }

    void WriteLine(char chKind, const std::string& strText);
    void WriteError(const std::string& strText) { WriteLine('E', strText); }

private:
    std::FILE* m_pFile = nullptr;
    std::string m_strPath;
    bool m_bWritten = false;
};
