#pragma once
// A record defined in its class: the short "v" counts inside it, once, as listed.

class CInline
{
public:
    void Serialize(CArchive& ar)
    {
        const int v = ar.SerializeVersion(INLINE_VERSION, "CInline");
        if (v == 2)
            ar.Field(m_nValue);
    }
    void Read(CArchive& ar, int v);
    bool IsSet(int v) const { return v != 0; }

private:
    int m_nValue = 0;
};
