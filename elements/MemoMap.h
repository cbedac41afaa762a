#pragma once

#include "platform/ObList.h"

#include <string>

// A memo of texts by key: mode 0 looks up (false when the key is absent), 1 stores (not under an
// empty key), 2 removes (an empty key empties the memo); other modes do nothing.
bool AccessMemoMap(CInsertionOrderedMap<std::string>& memo, int nMode, const std::string& strKey,
                   std::string& strValue);
