#include "LoadedObjects.h"

#include "document/QoremuDoc.h"
#include "elements/GLElement.h"
#include "platform/Archive.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// Deletes what the tests left to it when each test ends. By then the test's own objects (and
// the document stand-ins its elements name) are gone: every element first loses its links and
// its document without following them, as those of a refused model do, so no destructor
// follows a pointer to an object deleted before it.
class CLoadedObjectPool : public testing::EmptyTestEventListener
{
public:
    static CLoadedObjectPool& Get()
    {
        static CLoadedObjectPool* s_pPool = nullptr;
        if (s_pPool == nullptr)
        {
            s_pPool = new CLoadedObjectPool;
            // The listener list owns it from here.
            testing::UnitTest::GetInstance()->listeners().Append(s_pPool);
        }
        return *s_pPool;
    }

    void Add(CObject* pObject)
    {
        if (std::find(m_aObjects.begin(), m_aObjects.end(), pObject) == m_aObjects.end())
            m_aObjects.push_back(pObject);
    }

    void OnTestEnd(const testing::TestInfo&) override
    {
        std::vector<CObject*> aObjects;
        aObjects.swap(m_aObjects);
        for (CObject* p : aObjects)
        {
            if (!p->IsKindOf(RUNTIME_CLASS(CGLElement)))
                continue;
            auto* pElement = static_cast<CGLElement*>(p);
            PurgeElementLinks(*pElement, [](const CGLElement*) { return false; });
            pElement->m_pDocument = nullptr;
        }
        for (CObject* p : aObjects)
            delete p;
    }

private:
    std::vector<CObject*> m_aObjects;
};
} // namespace

void LeaveLoadedToTest(const CArchive& ar, const std::vector<const CObject*>& aTaken)
{
    for (CObject* p : ar.GetLoadedObjects())
        if (!ar.IsClaimed(p) && std::find(aTaken.begin(), aTaken.end(), p) == aTaken.end())
            CLoadedObjectPool::Get().Add(p);
}
