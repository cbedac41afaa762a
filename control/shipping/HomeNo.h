#pragma once

#include "platform/Object.h"

#include <cstdint>
#include <string>
#include <vector>

// One code place of a chute sorter's home: a four-character code, "0000" while free.
class CHomeNo : public CObject
{
    DECLARE_SERIAL(CHomeNo)
public:
    CHomeNo() = default;
    explicit CHomeNo(std::string strCode) : m_strCode(std::move(strCode)) {}

    void Serialize(CArchive& ar) override;
    virtual void SetCurrentVersion() { m_nVersion = 2; }

    std::string m_strCode = "0000";
    std::int32_t m_nStatus = 0;
    std::int32_t m_nVersion = 2;
};

// One home (outlet) of the sorter: its number "01".."39", whether it takes part in the running
// batch, and its code places (owned).
class CHomeNoInfo : public CObject
{
    DECLARE_SERIAL(CHomeNoInfo)
public:
    CHomeNoInfo() = default;
    ~CHomeNoInfo() override;
    CHomeNoInfo(const CHomeNoInfo&) = delete;
    CHomeNoInfo& operator=(const CHomeNoInfo&) = delete;

    void Serialize(CArchive& ar) override;
    virtual void SetCurrentVersion() { m_nVersion = 2; }

    bool HoldsCode(const std::string& strCode) const;
    // Puts the code into the first free place; false when every place holds a code.
    bool TakeCode(const std::string& strCode);
    void DeleteCodes();

    std::string m_strHomeNo;
    std::int32_t m_bActive = 0;
    std::string m_strText;
    std::vector<CHomeNo*> m_listCodes; // owned
    std::int32_t m_nVersion = 2;
};

// Deletes the homes of a list and empties it.
void DeleteHomeList(std::vector<CHomeNoInfo*>& list);
// Reads or writes an owned list of homes in the object-list form; loading appends and refuses
// objects of any other class as archive errors.
void SerializeHomeList(CArchive& ar, std::vector<CHomeNoInfo*>& list);
