// Values, arithmetic, logic, bits and random draws: results go into the variables the lines
// name, truth values into the worker's condition flag.
#include "elements/ElementDocServices.h"
#include "elements/ElementUnits.h"
#include "elements/SharedFunctions.h"
#include "instructions/CommandHandlers.h"
#include "kernel/Message.h"
#include "platform/Text.h"
#include "workers/GLInstructionListMan.h"

#include <cstdint>

#include "platform/Safeguards.h"

namespace
{
// Integer arithmetic wraps on overflow as 32-bit two's complement.
int Wrap(std::int64_t n)
{
    // Going through uint32_t keeps the low 32 bits: 2147483648 comes out as -2147483648.
    return static_cast<int>(static_cast<std::uint32_t>(n));
}

// Answers only through the condition flag and writes no variable. SET and NOT test one truth
// value, the other keywords compare two integers.
void Test(CInstructionCommandTable& table, const std::string& strKeyword, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    // Handled first because these two use only "Varname"; the integer reads below do not apply to
    // them.
    if (strKeyword == "SET" || strKeyword == "NOT")
    {
        const bool b = worker.GetArgBool(line, "Varname");
        worker.SetConditionResult(strKeyword == "SET" ? b : !b);
        return;
    }
    const int a = worker.GetArgInt(line, "Varname");
    const int b = worker.GetArgInt(line, "Value");
    bool bResult = false;
    if (strKeyword == "EQUAL")
        bResult = a == b;
    else if (strKeyword == "NOT_EQUAL")
        bResult = a != b;
    else if (strKeyword == "LESS_THAN")
        bResult = a < b;
    else if (strKeyword == "LESS_THAN_OR_EQUAL")
        bResult = a <= b;
    else if (strKeyword == "GREATER_THAN")
        bResult = a > b;
    else if (strKeyword == "GREATER_THAN_OR_EQUAL")
        bResult = a >= b;
    worker.SetConditionResult(bResult);
}

// Each keyword picks the type in which "Value" is read and "Varname" written. INCREMENT and
// DECREMENT read "Varname" itself instead.
void SetValue(CInstructionCommandTable& table, const std::string& strKeyword, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    if (strKeyword == "SET_VALUE")
    {
        worker.SetStringVariable(line, "Varname", worker.GetArgString(line, "Value"));
    }
    else if (strKeyword == "SET_INT_VALUE")
    {
        worker.SetIntVariable(line, "Varname", worker.GetArgInt(line, "Value"));
    }
    else if (strKeyword == "SET_FLOAT_VALUE")
    {
        worker.SetFloatVariable(line, "Varname", worker.GetArgFloat(line, "Value"));
    }
    else if (strKeyword == "SET_BOOL_VALUE")
    {
        // The text as written: only "false" in any letter case is FALSE.
        worker.SetBoolVariable(line, "Varname",
                               qtext::ToLower(line.GetStringParam("Value")) != "false");
    }
    else if (strKeyword == "INCREMENT")
    {
        // Widened to 64 bits before the addition, so 2147483647 steps to -2147483648 through Wrap
        // without signed overflow. The condition flag is left alone, unlike in DECREMENT.
        worker.SetIntVariable(line, "Varname",
                              Wrap(std::int64_t{worker.GetArgInt(line, "Varname")} + 1));
    }
    else if (strKeyword == "DECREMENT")
    {
        const int n = worker.GetArgInt(line, "Varname");
        // The flag tells whether the value was positive before the step: 1 becomes 0 with true, 0
        // becomes -1 with false. A loop that tests it after each DECREMENT therefore runs its body
        // n times for a start value of n.
        worker.SetConditionResult(n > 0);
        worker.SetIntVariable(line, "Varname", Wrap(std::int64_t{n} - 1));
    }
}

// Sorts the keywords into three groups by operand type: floats by their suffix, then truth values,
// then integers as the rest. The order matters, since whatever reaches the end is treated as
// integer arithmetic.
void Arithmetic(CInstructionCommandTable& table, const std::string& strKeyword, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    if (strKeyword.ends_with("_OF_FLOAT"))
    {
        const float a = worker.GetArgFloat(line, "VarIn1");
        const float b = worker.GetArgFloat(line, "VarIn2");
        // Division is the case left after the three named ones. A zero divisor, negative zero
        // included, fails the command before "VarOut" is written.
        float fResult = 0.0f;
        if (strKeyword == "PLUS_OF_FLOAT")
            fResult = a + b;
        else if (strKeyword == "MINUS_OF_FLOAT")
            fResult = a - b;
        else if (strKeyword == "MULTIPLY_OF_FLOAT")
            fResult = a * b;
        else if (b == 0.0f)
            FailCommand();
        else
            fResult = a / b;
        worker.SetFloatVariable(line, "VarOut", fResult);
        return;
    }
    if (strKeyword == "AND" || strKeyword == "OR" || strKeyword == "XOR" || strKeyword == "NOT_OPE")
    {
        const bool a = worker.GetArgBool(line, "VarIn1");
        const bool b = worker.GetArgBool(line, "VarIn2");
        // The starting value is already the answer for NOT_OPE, so "VarIn2" plays no part in it.
        bool bResult = !a;
        if (strKeyword == "AND")
            bResult = a && b;
        else if (strKeyword == "OR")
            bResult = a || b;
        else if (strKeyword == "XOR")
            bResult = a != b;
        worker.SetBoolVariable(line, "VarOut", bResult);
        return;
    }
    // 64 bits hold the sum, difference or product of any two 32-bit integers, so only the final
    // Wrap cuts the result.
    const std::int64_t a = worker.GetArgInt(line, "VarIn1");
    const std::int64_t b = worker.GetArgInt(line, "VarIn2");
    if (strKeyword == "DIVIDE_INTEGER")
    {
        // Checked before either output is written, so both keep their values when the command
        // fails.
        if (b == 0)
            FailCommand();
        // Division truncates toward zero and the remainder takes the dividend's sign: -7 by 2
        // gives -3 and -1. In 64 bits, -2147483648 by -1 is also well defined and wraps back to
        // -2147483648.
        worker.SetIntVariable(line, "VarOut1", Wrap(a / b));
        worker.SetIntVariable(line, "VarOut2", Wrap(a % b));
        return;
    }
    // Every keyword other than PLUS and MINUS that gets this far multiplies.
    const std::int64_t nResult = strKeyword == "PLUS"    ? a + b
                                 : strKeyword == "MINUS" ? a - b
                                                         : a * b;
    worker.SetIntVariable(line, "VarOut", Wrap(nResult));
}

// Sets the condition flag when the first device's point is at least as near to the worker as the
// second's; a tie counts as true. A missing document or an unknown device fails the command before
// the flag changes.
void IsClose(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CElementDocServices* pDocument = worker.m_pDocument;
    auto squaredDistance = [&](const char* pszDevice, const char* pszPos)
    {
        const std::string strName = worker.GetArgString(line, pszDevice);
        CGLElement* pDevice = pDocument ? pDocument->FindElementByName(strName) : nullptr;
        if (pDevice == nullptr)
            FailCommand();
        // The element's input or output point and the worker's own position, in the world:
        // the floor plane's X and Y count, the height does not.
        float x = 0.0f, h = 0.0f, y = 0.0f;
        // Only the exact text "INPOS" selects the input point; any other text, lower case
        // included, selects the output point.
        if (worker.GetArgString(line, pszPos) == "INPOS")
            pDevice->GetBoxMin(&x, &h, &y);
        else
            pDevice->GetBoxMax(&x, &h, &y);
        float wx = 0.0f, wh = 0.0f, wy = 0.0f;
        worker.GetLabelPosition(&wx, &wh, &wy);
        const float dx = x - wx;
        const float dy = y - wy;
        // The square is enough, since squares order the same way as distances. Offsets of 3 and 4
        // give 25, which is nearer than the 36 from offsets of 6 and 0.
        return dx * dx + dy * dy;
    };
    const float d1 = squaredDistance("Device1", "Pos1");
    const float d2 = squaredDistance("Device2", "Pos2");
    worker.SetConditionResult(d1 <= d2);
}

// A random integer from VarIn1 to VarIn2, drawn as every random integer of the model is: the
// generator reseeded from the clock's second times its next value on each call.
void IntRandom(CInstructionCommandTable& table, const std::string& /*strKeyword*/, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    // RandomInt gets the end of the range first, so "VarIn2" goes ahead of "VarIn1".
    worker.SetIntVariable(
        line, "VarOut",
        RandomInt(worker.GetArgInt(line, "VarIn2"), worker.GetArgInt(line, "VarIn1")));
}

// The two text conversions return early and leave the condition flag alone; the logical operations
// write a variable and set the flag.
void BitOperation(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                  CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const std::string strType = qtext::ToLower(worker.GetArgString(line, "Type"));
    if (strType == "bit2string")
    {
        const auto nBits = static_cast<std::uint32_t>(worker.GetArgInt(line, "Value1"));
        // The highest bit comes first and the text is always 32 characters long: 5 becomes 29
        // zeros and "101", -1 becomes 32 ones.
        std::string strBits(32, '0');
        for (int i = 0; i < 32; ++i)
            if (nBits & (1u << (31 - i)))
                strBits[i] = '1';
        worker.SetStringVariable(line, "Value2", strBits);
        return;
    }
    if (strType == "string2bit")
    {
        const std::string strBits = worker.GetArgString(line, "Value1");
        // With at most 32 digits no bit is shifted out below. Shorter texts fill the low bits:
        // "101" gives 5, an empty text 0, and 32 ones give -1.
        if (strBits.size() > 32)
            FailCommand();
        std::uint32_t nBits = 0;
        for (char ch : strBits)
        {
            if (ch != '0' && ch != '1')
                FailCommand();
            nBits = (nBits << 1) | (ch == '1' ? 1u : 0u);
        }
        worker.SetIntVariable(line, "Value2", static_cast<int>(nBits));
        return;
    }
    const auto a = static_cast<std::uint32_t>(worker.GetArgInt(line, "Value1"));
    // Read before the type is looked at. For "not" this variable is the output, and its old value
    // goes unused.
    const auto b = static_cast<std::uint32_t>(worker.GetArgInt(line, "Value2"));
    std::uint32_t nResult = 0;
    if (strType == "not")
        nResult = ~a;
    else if (strType == "and")
        nResult = a & b;
    else if (strType == "or")
        nResult = a | b;
    else if (strType == "xor")
        nResult = a ^ b;
    else
        return;
    // "not" of 0 stores -1 in "Value2" and sets the flag; "and" of 12 and 3 stores 0 in "Value3"
    // and clears it. An unknown type has already returned, with variables and flag unchanged.
    worker.SetIntVariable(line, strType == "not" ? "Value2" : "Value3", static_cast<int>(nResult));
    worker.SetConditionResult(nResult != 0);
}
} // namespace

// A keyword added to one of these lists also needs a branch in its handler. Without one, Test
// would answer false, SetValue would do nothing and Arithmetic would multiply.
void RegisterValueCommands(CCommandHandlerMap& map)
{
    for (const char* psz : {"SET", "NOT", "EQUAL", "NOT_EQUAL", "LESS_THAN", "LESS_THAN_OR_EQUAL",
                            "GREATER_THAN", "GREATER_THAN_OR_EQUAL"})
        map.emplace(psz, &Test);
    for (const char* psz : {"SET_VALUE", "SET_INT_VALUE", "SET_FLOAT_VALUE", "SET_BOOL_VALUE",
                            "INCREMENT", "DECREMENT"})
        map.emplace(psz, &SetValue);
    for (const char* psz :
         {"PLUS", "MINUS", "MULTIPLY", "DIVIDE_INTEGER", "PLUS_OF_FLOAT", "MINUS_OF_FLOAT",
          "MULTIPLY_OF_FLOAT", "DIVIDE_OF_FLOAT", "AND", "OR", "XOR", "NOT_OPE"})
        map.emplace(psz, &Arithmetic);
    map.emplace("IS_CLOSE", &IsClose);
    map.emplace("GET_INT_RND", &IntRandom);
    map.emplace("BIT_OPERATION", &BitOperation);
}
