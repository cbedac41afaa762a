#pragma once

// Holds a flag set while a scope runs: set on entry, cleared on leaving it, however it is left.
// For a call that must know it is running inside itself (a reset, a poll, a walk home).
class CScopedFlag
{
public:
    explicit CScopedFlag(bool& b) : m_b(b) { m_b = true; }
    ~CScopedFlag() { m_b = false; }
    CScopedFlag(const CScopedFlag&) = delete;
    CScopedFlag& operator=(const CScopedFlag&) = delete;

private:
    bool& m_b;
};
