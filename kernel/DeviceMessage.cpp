#include "kernel/DeviceMessage.h"

#include "kernel/KernelMessages.h"
#include "kernel/RunContext.h"
#include "kernel/SimError.h"
#include "platform/Messages.h"
#include "platform/Text.h"

#include <cstdarg>

#include "platform/Safeguards.h"

namespace
{
constexpr unsigned IDS_LOCATION_FORMAT = 512;
constexpr unsigned IDS_STOP_FOR_REASON = 513;
constexpr unsigned IDS_FOLLOW_REASON_OCURRED_ERROR = 514;

std::string FormatArgs(const char* pszFormat, va_list args)
{
    return pszFormat ? qtext::FormatV(pszFormat, args) : std::string();
}
} // namespace

void ReportDeviceMessage(CGLElement* pElement, int bError, int bContinue, const char* pszFormat,
                         ...)
{
    va_list args;
    va_start(args, pszFormat);
    const std::string strReason = FormatArgs(pszFormat, args);
    va_end(args);

    const CElementAccess* pAccess = GetElementAccess();
    const std::string strName = pAccess && pElement ? pAccess->GetName(pElement) : std::string();
    std::string strText = (bError ? "DEVICE ERROR:" : "DEVICE :") + strName + "\n";
    strText += LoadResourceString(IDS_STOP_FOR_REASON);
    strText += strReason;

    CRunContext* pDoc = pAccess && pElement ? pAccess->GetRunContext(pElement) : nullptr;
    if (pDoc)
        pDoc->RecordDeviceMessage(strText);
    // In batch-run mode only errors interrupt the run with a box.
    if (bError || !pDoc || !pDoc->IsBatchRun())
        ShowMessageBox(strText, MB_OK);
    if (pAccess && pElement)
        pAccess->SetSelected(pElement, 1);
    if (pDoc)
    {
        pDoc->ShowElementFloor(pElement);
        pDoc->StopSimulation(bContinue, bError);
    }
    // The document throws for an immediate stop; an element outside any document stops the
    // step all the same, since the caller relies on not coming back.
    if (!bContinue)
        throw SIM_ERR{};
}

void ShowErrorReason(const void* pOwner, const char* pszFormat, ...)
{
    std::string strText = LoadResourceString(IDS_FOLLOW_REASON_OCURRED_ERROR);
    if (strText.empty())
        ShowMessageBox("Error Loading String :IDS_FOLLOW_REASON_OCURRED_ERROR", MB_OK);

    va_list args;
    va_start(args, pszFormat);
    strText += FormatArgs(pszFormat, args);
    va_end(args);
    ShowMessageBox(strText, MB_OK);
}

void ShowLocationFormatError(const std::string& strLocation)
{
    // The location is put in place of the text's "%s" by hand: it is outside text and never
    // takes part in formatting.
    std::string strText = LoadResourceString(IDS_LOCATION_FORMAT);
    const std::size_t nPos = strText.find("%s");
    if (nPos != std::string::npos)
        strText.replace(nPos, 2, strLocation);
    else
        strText += strLocation;
    ShowMessageBox(strText, MB_OK);
}
