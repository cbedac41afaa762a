// An element's "Floor" value, in every class's own list and standard list: the floor kind shows
// the stored floor counted from 1, and a value read and written back, as a property page or a
// remote Get/SetValue pair does, leaves the element on its floor.
#include "elements/ElementProperty.h"
#include "elements/GLElement.h"
#include "platform/Messages.h"
#include "tests/support/ElementClasses.h"

#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>

TEST(FloorProperties, EveryClassShowsItsFloorFromOneAndKeepsItWhenTheValueIsWrittenBack)
{
    std::set<std::string> floorKind;
    for (const CRuntimeClass* pClass : RegisteredElementClasses())
    {
        SCOPED_TRACE(pClass->m_lpszClassName);
        std::unique_ptr<CGLElement> p(static_cast<CGLElement*>(pClass->CreateObject()));
        ASSERT_NE(p, nullptr);
        for (const bool bStandard : {false, true})
        {
            CPropertyList list;
            if (bStandard)
                p->GetStandardProperties(list);
            else
                p->AddClassProperties(list);
            const CGLElementParamProperty* pFloor = list.GetAt(list.Find("Floor"));
            if (pFloor == nullptr)
                continue;
            SCOPED_TRACE(bStandard ? "standard list" : "class list");
            p->SetFloorField(1); // the second floor
            if (pFloor->IsKindOf(RUNTIME_CLASS(CGLElementParamFloorProperty)))
            {
                EXPECT_EQ(pFloor->ToString(p.get(), -1), "2");
                floorKind.insert(pClass->m_lpszClassName);
            }
            CMessageParam value;
            ASSERT_TRUE(pFloor->GetValueToParam(p.get(), "Floor", value));
            ASSERT_TRUE(pFloor->SetValueFromParam(p.get(), "Floor", value));
            EXPECT_EQ(p->GetFloorField(), 1);
        }
    }
    for (const char* psz : {"CGLStock", "CGLRack", "CGLStraightStairway", "CGLJobManager"})
        EXPECT_TRUE(floorKind.count(psz)) << psz;
}
