#include "document/QoremuDoc.h"
#include "platform/Archive.h"
#include "platform/Paths.h"
#include "resources/generator/ModelBuilder.h"

#include <fstream>

#include "platform/Safeguards.h"

std::string GetBuiltInModelPath()
{
    return qpath::GetProgramFolder() + "/qoremu.emu";
}

std::vector<std::uint8_t> WriteModelBytes(CQoremuDoc& doc, const std::string& strFilePath)
{
    CArchive ar;
    // Paths the model holds are written relative to the file the model goes to.
    ar.SetFilePath(strFilePath.empty() ? GetBuiltInModelPath() : strFilePath);
    doc.WriteModel(ar);
    return ar.GetBuffer();
}

void WriteModelFile(const std::vector<std::uint8_t>& bytes, const std::string& strPath)
{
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
    ar.SetFilePath(GetBuiltInModelPath());
    return doc.ReadModel(ar, pError);
}

std::vector<std::uint8_t> MakeModelBytes(CQoremuDoc& doc)
{
    // The model as the program itself would write it after opening it: a read sets what a
    // loaded model always has (file paths resolved against the program's folder, floor
    // underlays marked for rebuilding), so the bytes written after one read are the ones every
    // later read and write gives back.
    const std::vector<std::uint8_t> first = WriteModelBytes(doc);
    CQoremuDoc loaded;
    std::string strError;
    if (!ReadModelBytes(loaded, first, &strError))
        throw CModelBuildError("the model just written does not read back: " + strError);
    std::vector<std::uint8_t> bytes = WriteModelBytes(loaded);
    loaded.CloseDocument();
    return bytes;
}
