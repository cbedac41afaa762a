// Writes the built-in model (resource 1000) of the program: built through the document's own
// editing operations and written with the model archive writer. Run by the build.
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"

#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " OUTPUT.emu\n";
        return 2;
    }
    const std::string strOut = argv[1];
    const std::string strTemp = strOut + ".part";
    try
    {
        RegisterAllClasses();
        CQoremuDoc doc;
        BuildBuiltInModel(doc);
        WriteModelFile(MakeModelBytes(doc), strTemp);
        // Only a complete file takes the output's name: a failed run leaves no model behind
        // that the build would take as up to date.
        std::filesystem::rename(strTemp, strOut);
    }
    catch (const std::exception& e)
    {
        std::cerr << "The built-in model could not be made: " << e.what() << "\n";
        std::error_code ec;
        std::filesystem::remove(strTemp, ec);
        return 1;
    }
    return 0;
}
