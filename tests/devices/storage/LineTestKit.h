#pragma once
// Models of the builder, written and read back, for the storage lines' runs.
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// The first element of the class among the prefix's numbers 1 to 9.
template <class T> T* FindOfClass(CQoremuDoc& doc, const std::string& strPrefix)
{
    for (int i = 1; i < 10; ++i)
        if (auto* p = dynamic_cast<T*>(doc.FindElement(CGLElement::NumberedName(strPrefix, i))))
            return p;
    return nullptr;
}

// Builds the model into a document of its own, writes it and reads it into doc.
inline void ReadBuiltModel(CQoremuDoc& doc, void (*build)(CQoremuDoc&))
{
    std::vector<std::uint8_t> bytes;
    {
        CQoremuDoc built;
        build(built);
        bytes = MakeModelBytes(built);
    }
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(doc, bytes, &strError)) << strError;
}
