// The job manager's worker settings as type defaults: the section of worker keys that managers
// keeping type defaults write and read next to their own section.
#include "control/jobs/GLJobManager.h"
#include "elements/TypeDefaults.h"
#include "platform/Text.h"

#include "platform/Safeguards.h"

namespace
{
// Moves a job manager's worker settings between its members and a section of a profile file,
// driven by one table. WorkerProfileKeys builds that table afresh on each call, pairing a key with
// a conversion kind and a pointer into the manager itself. WriteProfile and ReadProfile walk it
// and let the kind choose the conversion, so a value read lands straight in the member. The
// carrier sizes stay outside the table and go through getters and setters in SyncCarrierProfile.
enum class EKey
{
    Bool,  // int flag, "TRUE" / "FALSE"
    Float, // "%-f"
    Speed, // m/s in the model, m/min in the file
    Whole, // int, "%-f" cut at the point
    Color, // 0..1 in the model, 0..255 in the file
};
struct SWorkerKey
{
    const char* pszKey;
    EKey kind;
    void* pValue; // int* for Bool and Whole, else float*
};
} // namespace

// Without a width the "-" changes nothing, so the text has six decimals: 1.5 gives "1.500000".
std::string CGLJobManager::FormatFloat(float fValue)
{
    return qtext::Format("%-f", static_cast<double>(fValue));
}

// The pointers aim at this manager's members, so the list must not outlive the manager.
std::vector<CGLJobManager::SProfileKey> CGLJobManager::WorkerProfileKeys(bool bReadOrder)
{
    SWorkerStyle& w = m_WorkerStyle;
    std::vector<SProfileKey> keys;
    // The kind travels as an int because EKey is local to this file. Nothing checks it against the
    // pointer: Bool and Whole need an int member, the other kinds a float.
    const auto add = [&keys](const char* psz, int nKind, void* p) {
        keys.push_back({psz, nKind, p});
    };
    const int B = static_cast<int>(EKey::Bool), F = static_cast<int>(EKey::Float),
              S = static_cast<int>(EKey::Speed), I = static_cast<int>(EKey::Whole);
    add("ManAutoGen", B, &m_bManAutoGen);
    add("ManAutoDel", B, &m_bManAutoDel);
    add("WorkerHT", B, &m_bWorkerHT);
    // Both branches hold the same nine keys and differ only in order. A new key belongs in both,
    // or it would be handled in one direction only.
    if (bReadOrder)
    {
        add("WorkerSmoothing", B, &w.bSmoothing);
        add("WorkerSmoothingLength", F, &w.fSmoothingLength);
        add("WorkerPickUpTime", F, &w.fPickUpTime);
        add("WorkerDeliverTime", F, &w.fDeliverTime);
        add("WorkerForkSpeed", S, &w.fForkSpeed);
        add("WorkerSpeed", S, &w.fSpeed);
        add("Worker90RotationTime", F, &w.fTurnTime);
        add("WorkerCapacity", I, &w.nCapacity);
        add("WorkerForkPalletTransferSpeed", S, &w.fForkPalletTransferSpeed);
    }
    else
    {
        add("WorkerSpeed", S, &w.fSpeed);
        add("Worker90RotationTime", F, &w.fTurnTime);
        add("WorkerCapacity", I, &w.nCapacity);
        add("WorkerForkPalletTransferSpeed", S, &w.fForkPalletTransferSpeed);
        add("WorkerSmoothing", B, &w.bSmoothing);
        add("WorkerSmoothingLength", F, &w.fSmoothingLength);
        add("WorkerPickUpTime", F, &w.fPickUpTime);
        add("WorkerDeliverTime", F, &w.fDeliverTime);
        add("WorkerForkSpeed", S, &w.fForkSpeed);
    }
    add("WorkerRunningTurn", B, &w.bRunningTurn);
    add("WorkerUsePenaltyTime", B, &w.bUsePenaltyTime);
    add("WorkerEnableStreetGroup", B, &m_bWorkerEnableStreetGroup);
    add("WorkerForkHeight", F, &w.fForkHeight);
    add("WorkerXScale", F, &w.fXScale);
    add("WorkerYScale", F, &w.fYScale);
    add("WorkerZScale", F, &w.fZScale);
    add("WorkerXLength", F, &w.fXLength);
    add("WorkerZLength", F, &w.fZLength);
    add("WorkerYLength", F, &w.fYLength);
    add("WorkerAvoidanceLength", F, &w.fAvoidanceLength);
    static const char* const aColorKeys[12] = {
        "WorkerColor_1_Red",   "WorkerColor_1_Green", "WorkerColor_1_Blue",  "WorkerColor_2_Red",
        "WorkerColor_2_Green", "WorkerColor_2_Blue",  "WorkerColor_3_Red",   "WorkerColor_3_Green",
        "WorkerColor_3_Blue",  "WorkerColor_4_Red",   "WorkerColor_4_Green", "WorkerColor_4_Blue"};
    // Key and colour share the index: "WorkerColor_2_Green" is entry 4. ApplyWorkerProperties
    // takes the array in threes, so reordering the names would mix up colours.
    for (std::size_t i = 0; i < 12; ++i)
        add(aColorKeys[i], static_cast<int>(EKey::Color), &m_fWorkerColor[i]);
    return keys;
}

namespace
{
void WriteKey(const std::string& s, const std::string& f, const CGLJobManager::SProfileKey& k)
{
    // Both views are formed before the kind is known; only the one that fits the kind may be
    // dereferenced.
    const auto* pInt = static_cast<const int*>(k.pValue);
    const auto* pFloat = static_cast<const float*>(k.pValue);
    switch (static_cast<EKey>(k.nKind))
    {
    case EKey::Bool:
        WriteProfileBool(s, f, k.pszKey, *pInt != 0);
        break;
    case EKey::Whole:
        // Passing through float keeps whole numbers exact up to 16777216; 16777217 would be
        // written as 16777216.
        WriteProfileWhole(s, f, k.pszKey, static_cast<double>(static_cast<float>(*pInt)));
        break;
    // Reached only when ReadProfile fills in a missing key, since WriteProfile formats its floats
    // itself.
    case EKey::Float:
        WriteProfileFloat(s, f, k.pszKey, static_cast<double>(*pFloat));
        break;
    case EKey::Speed:
        WriteProfileSpeed(s, f, k.pszKey, *pFloat);
        break;
    case EKey::Color:
        WriteProfileColorComponent(s, f, k.pszKey, *pFloat);
        break;
    }
}
} // namespace

void CGLJobManager::WriteProfile(const std::string& strSection, const std::string& strFile)
{
    for (const SProfileKey& k : WorkerProfileKeys(false))
    {
        // The writer gives the floats in the manager's own float form.
        if (static_cast<EKey>(k.nKind) == EKey::Float)
            WriteProfileText(strSection, strFile, k.pszKey,
                             FormatFloat(*static_cast<const float*>(k.pValue)));
        else
            WriteKey(strSection, strFile, k);
    }
}

// Changes the manager's members only; workers that already exist keep their values until
// ApplyWorkerProperties runs for them.
void CGLJobManager::ReadProfile(const std::string& strSection, const std::string& strFile)
{
    for (const SProfileKey& k : WorkerProfileKeys(true))
    {
        // Fresh for each key, so no text or number carries over from the key before.
        std::string strText;
        double d = 0.0;
        if (!ReadProfileValue(strSection, strFile, k.pszKey, strText, d))
        {
            // A missing key gets the current setting; a switch its fixed default.
            if (static_cast<EKey>(k.nKind) == EKey::Bool)
                WriteProfileBool(strSection, strFile, k.pszKey,
                                 ProfileSwitchDefault(k.pszKey, *static_cast<int*>(k.pValue) != 0));
            else
                WriteKey(strSection, strFile, k);
            // The member stays untouched here; only the file has received a value.
            continue;
        }
        auto* pInt = static_cast<int*>(k.pValue);
        auto* pFloat = static_cast<float*>(k.pValue);
        switch (static_cast<EKey>(k.nKind))
        {
        // Stored as exactly 1 or 0, which matters because FindWorkerForJobs compares m_bManAutoGen
        // with 1.
        case EKey::Bool:
            *pInt = ProfileTextToBool(strText) ? 1 : 0;
            break;
        case EKey::Whole:
            *pInt = ProfileNumberToInt(d);
            break;
        case EKey::Float:
            *pFloat = static_cast<float>(d);
            break;
        case EKey::Speed:
            *pFloat = ProfileSpeedToModel(d);
            break;
        case EKey::Color:
            *pFloat = ProfileColorToModel(d);
            break;
        }
    }
}

// WriteProfile and ReadProfile do not touch these three keys. They run length, height, width,
// whereas MakeWorkerCarrier passes length, width, height to SetSize.
void CGLJobManager::SyncCarrierProfile(const std::string& s, const std::string& f)
{
    using M = CGLJobManager;
    SyncProfileFloat(s, f, "HansouKiguLength", this, &M::GetCarrierLength, &M::SetCarrierLength);
    SyncProfileFloat(s, f, "HansouKiguHeight", this, &M::GetCarrierHeight, &M::SetCarrierHeight);
    SyncProfileFloat(s, f, "HansouKiguWidth", this, &M::GetCarrierWidth, &M::SetCarrierWidth);
}
