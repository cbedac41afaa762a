#include "resources/generator/ModelBuilder.h"

#include "document/QoremuDoc.h"
#include "platform/Archive.h"

#include <fstream>

#include "platform/Safeguards.h"

// ---- Model files ----

std::vector<std::uint8_t> WriteModelBytes(CQoremuDoc& doc)
{
    CArchive ar;
    doc.WriteModel(ar);
    return ar.GetBuffer();
}

void WriteModelFile(CQoremuDoc& doc, const std::string& strPath)
{
    const std::vector<std::uint8_t> bytes = WriteModelBytes(doc);
    std::ofstream file(strPath, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file)
        throw CModelBuildError("cannot write " + strPath);
}

bool ReadModelBytes(CQoremuDoc& doc, const std::vector<std::uint8_t>& bytes, std::string* pError)
{
    CArchive ar(bytes);
    return doc.ReadModel(ar, pError);
}
