#pragma once

#include <functional>
#include <string>
#include <vector>

class CGLPassingTerminal;

// The rule categories a passing terminal answers (pass count, time since opening, idle time)
// and, for its switch, the terminal's own switch condition. Only rows without an object (cell 1
// empty) count; a row of another category or item, or with no terminal to ask, is no.
bool AnswerPassingRow(const std::vector<std::string>& row, CGLPassingTerminal* pTerminal,
                      bool bWithCondition);

// The seven cells of the condition-row template: the pass-count row when bFilled, else empty.
void MakePassingTemplateRow(std::vector<std::string>& texts, bool bFilled);

// The dimension limits of terminals and switches; other kinds give the element's own answer.
float PassingDimensionOffset(int nKind, int bUpper, const std::function<float()>& base);
