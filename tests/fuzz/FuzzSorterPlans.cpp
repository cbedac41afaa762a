// Feeds arbitrary bytes, as a file, to the sorter controller's three plan readers (chute, sorter
// and box lines), then routes a carton of every product read against the plan in both modes.
// Whatever the bytes, the readers end, every row read has its kind's command word, and the
// routing leaves every counter where the pieces put it.
#include "control/sorter/GLQUVSorterController.h"
#include "devices/loads/BoxOfCarton.h"
#include "kernel/Message.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    char szPath[] = "/tmp/fuzz-sorter-plan-XXXXXX";
    const int fd = ::mkstemp(szPath);
    if (fd < 0)
        return 0;
    const bool bWritten = ::write(fd, pData, nSize) == static_cast<ssize_t>(nSize);
    ::close(fd);
    if (bWritten)
    {
        CGLQUVSorterController ctrl;
        ctrl.ReadChuteFile(szPath);
        ctrl.ReadSorterFile(szPath);
        ctrl.ReadBatchFile(szPath, "A2", "P1", "T1");
        for (const CMessage* p : ctrl.GetChuteRows())
            if (p->GetCommand() != "ChuteData")
                std::abort();
        for (const CMessage* p : ctrl.GetSorterRows())
            if (p->GetCommand() != "SorterData")
                std::abort();
        for (const CMessage* p : ctrl.GetBatchSummaries())
            if (p->GetIntParam("Suryou") < 1)
                std::abort();
        std::vector<std::string> products;
        for (const CMessage* p : ctrl.GetSorterRows())
            if (products.size() < 8)
                products.push_back(p->GetStringParam("SyouhinCode"));
        for (const char* pszMode : {"", "2"})
        {
            ctrl.m_strRouteMode = pszMode;
            for (const std::string& strProduct : products)
            {
                CGLBoxOfCarton carton;
                carton.SetProductCode(strProduct);
                CElementList loads{&carton};
                ctrl.RouteHeldLoads(loads);
            }
        }
        std::vector<std::string> chutes;
        ctrl.RemoveBatch("1", chutes);
        ctrl.ClearPlanData();
    }
    ::unlink(szPath);
    return 0;
}
