// Feeds arbitrary bytes to the shipping readers. The first byte picks the reader; the rest is
//   0: a generation file, read and stepped through line by line by a shipping controller;
//   1: a host telegram (tab-separated fields: eight texts, then the data) to a shooter;
//   2: a socket telegram (five texts, then the data) to a shooter;
//   3: an assignment file, named by a DCASSORT telegram of the configured link.
// Whatever the bytes, the readers end; a shooter keeps at most 15 codes per home.
#include "control/shipping/GLShippingController.h"
#include "control/shipping/GLShooter.h"
#include "control/shipping/HomeNo.h"
#include "platform/Paths.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> SplitTabs(const std::string& str)
{
    std::vector<std::string> fields;
    std::size_t nAt = 0;
    for (;;)
    {
        const auto nTab = str.find('\t', nAt);
        fields.push_back(str.substr(nAt, nTab - nAt));
        if (nTab == std::string::npos)
            return fields;
        nAt = nTab + 1;
    }
}

// The link's folder and settings, made once.
const std::string& LinkFolder()
{
    static const std::string strFolder = []
    {
        const std::string str = qpath::CreateTempFolder("fuzz-shipping");
        std::ofstream(str + "/link.ini")
            << "[HostLink]\nScriptFolder=" << str << "\nAssignmentFolder=" << str << "\n";
        CGLShooter::SetSettingsPath(str + "/link.ini");
        return str;
    }();
    return strFolder;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    if (nSize == 0)
        return 0;
    const std::string& strFolder = LinkFolder();
    const std::string strBody(reinterpret_cast<const char*>(pData) + 1, nSize - 1);
    switch (pData[0] % 4)
    {
    case 0:
    {
        const std::string strPath = strFolder + "/Generation.dat";
        std::ofstream(strPath, std::ios::binary) << strBody;
        CGLShippingController controller;
        controller.SetGenerationMode(1);
        controller.SetColumnSwitches(pData[0] & 4 ? 1 : 0, 1, 1, 1, 1);
        controller.SetGenerationFileName(strPath);
        controller.SetInterval(0.0f);
        for (int i = 0; i < 64; ++i)
            controller.TransferStep(1.0f, 0, nullptr);
        break;
    }
    case 1:
    case 2:
    {
        std::vector<std::string> fields = SplitTabs(strBody);
        const std::size_t nTexts = pData[0] % 4 == 1 ? 8 : 5;
        std::string strData;
        if (fields.size() > nTexts)
            strData = fields[nTexts];
        fields.resize(std::min(fields.size(), nTexts));
        CGLShooter shooter;
        if (pData[0] % 4 == 1)
            shooter.HandleHostTelegram(fields, static_cast<int>(strData.size()), 1, strData);
        else
            shooter.HandleHostTelegram2(fields, 0, strData);
        break;
    }
    default:
    {
        std::ofstream(strFolder + "/assign.txt", std::ios::binary) << strBody;
        CGLShooter shooter;
        std::string strData = "001assign.txt";
        strData.resize(33, ' ');
        shooter.HandleHostTelegram({"WMS010000", "WCS100000", "", "", "", "", "", "DCASSORT"}, 33,
                                   1, strData);
        for (const CHomeNoInfo* p : shooter.GetHomes())
            if (p->m_listCodes.size() > 15)
                std::abort();
        break;
    }
    }
    return 0;
}
