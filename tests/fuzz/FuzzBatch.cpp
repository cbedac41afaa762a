// Feeds arbitrary bytes to the batch devices' readers: the date-time reader over the text, the
// condition compiler over a term list made from the bytes (five bytes a term: negation, open and
// close brackets, connector, valid flag), and the schedule file reader over the bytes as a file.
// Whatever the bytes, a compiled program refers only to valid terms in increasing order, a failed
// compilation leaves no program, and every schedule row has nine fields.
#include "control/batch/BatchDeviceExpr.h"
#include "control/batch/GLBatchDeviceManager.h"
#include "platform/DateTimeText.h"
#include "platform/ObList.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
void FeedDateTime(const std::string& strText)
{
    CDateTime dt;
    if (ReadFixedDateTime(strText, dt) && dt.GetStatus() != CDateTime::valid)
        std::abort();
    HasDatePart(strText);
}

void FeedCompiler(const std::uint8_t* pData, std::size_t nSize)
{
    CBatchDeviceExpr expr;
    for (std::size_t i = 0; i + 5 <= nSize && expr.m_listCondition.size() < 400; i += 5)
    {
        auto* p = new CBatchDeviceExprTerm;
        p->m_bNot = pData[i] & 1;
        p->m_nOpenBrackets = pData[i + 1] % 4;
        p->m_nCloseBrackets = pData[i + 2] % 4;
        p->m_nConnector = pData[i + 3] % 4;
        p->m_bValid = pData[i + 4] & 1;
        p->m_strType = "BOOL";
        p->m_strOperator = "==";
        expr.m_listCondition.push_back(p);
    }
    std::string strMessage;
    const int nResult = expr.Compile(strMessage);
    const int nTerms = static_cast<int>(expr.m_listCondition.size());
    if (nResult != 0)
    {
        if (expr.HasCondition() || nResult < 1 || nResult > nTerms || strMessage.empty())
            std::abort();
        return;
    }
    int nLast = 0;
    for (const CBatchDeviceExprObj* p : expr.m_listProgram)
    {
        if (p->m_nOp < 0 || p->m_nOp > 6)
            std::abort();
        if (p->m_nOp != 0)
            continue;
        if (p->m_nOperand <= nLast || p->m_nOperand > nTerms ||
            !expr.m_listCondition[static_cast<std::size_t>(p->m_nOperand - 1)]->m_bValid)
            std::abort();
        nLast = p->m_nOperand;
    }
    expr.EvaluateCondition();
}

void FeedSchedule(const std::uint8_t* pData, std::size_t nSize)
{
    char szPath[] = "/tmp/fuzz-schedule-XXXXXX";
    const int fd = ::mkstemp(szPath);
    if (fd < 0)
        return;
    const bool bWritten = ::write(fd, pData, nSize) == static_cast<ssize_t>(nSize);
    ::close(fd);
    if (bWritten)
    {
        CGLBatchDeviceManager manager;
        manager.SetDataFileName(szPath);
        manager.ReadScheduleFile();
        for (const CStringArray* p : manager.GetRows())
            if (p->m_aTexts.size() != CGLBatchDeviceManager::FIELD_COUNT)
                std::abort();
    }
    ::unlink(szPath);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    FeedDateTime(std::string(reinterpret_cast<const char*>(pData), nSize));
    FeedCompiler(pData, nSize);
    FeedSchedule(pData, nSize);
    return 0;
}
