#pragma once

#include "document/QoremuDoc.h"

#include <memory>
#include <string>

// A model file opened as the user opens one, set to run in fixed steps of a tenth of a second
// with no end time; null when it does not open.
inline std::unique_ptr<CQoremuDoc> OpenModelForSteps(const std::string& strPath)
{
    auto pDoc = std::make_unique<CQoremuDoc>();
    if (!pDoc->OnOpenDocument(strPath))
        return nullptr;
    pDoc->SetFixedStep(0.1);
    pDoc->SetEndTime(0);
    return pDoc;
}
