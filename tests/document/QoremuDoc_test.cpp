#include "../support/TestElements.h"
#include "document/QoremuDoc.h"
#include "document/StepPrefetch.h"
#include "document/UndoManager.h"
#include "elements/DummyBox.h"
#include "elements/FlowLinks.h"
#include "elements/LinkInfo.h"
#include "elements/NamedConnections.h"
#include "kernel/DeviceMessage.h"
#include "kernel/TimerManager.h"
#include "platform/Clock.h"
#include "platform/Messages.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// ---- Names ----

TEST(CQoremuDoc, NewElementNameSkipsUsedNamesAndIds)
{
    struct
    {
        const char* pszOtherName;
        int nOtherId;
        int nExpectedId;
        const char* pszExpected;
    } const aCases[] = {
        {"BOX_00042", 7, 43, "BOX_00043"}, // the name is taken
        {"OTHER", 42, 43, "BOX_00043"},    // the id is taken under another name
        {"OTHER", 7, 42, "BOX_00042"},     // both free
        {"BOX_0042", 7, 42, "BOX_00042"},  // the same number written otherwise is another name
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszOtherName);
        CQoremuDoc doc;
        AddTestElement(doc, c.pszOtherName, c.nOtherId);
        doc.SetElementIdCounter(41);
        std::string strName;
        EXPECT_EQ(doc.NewElementName("BOX_", strName), c.nExpectedId);
        EXPECT_EQ(strName, c.pszExpected);
    }
}

// A prefix asked right after one of its length that differs from it in a single byte is a prefix
// of its own: every name shows the prefix asked, whichever byte differs, for prefixes of every
// length up to one past the longest whose text the document keeps for the next name.
TEST(CQoremuDoc, EveryNameShowsThePrefixAskedThoughTheOneBeforeDiffersInOneByte)
{
    CQoremuDoc doc;
    std::string strName;
    for (std::size_t n = 1; n <= 17; ++n)
        for (std::size_t k = 0; k < n; ++k)
        {
            const std::string strFirst(n, 'A');
            std::string strSecond = strFirst;
            strSecond[k] = 'B';
            for (const std::string& strPrefix : {strFirst, strSecond, strFirst})
            {
                const int nId = doc.NewElementName(strPrefix, strName);
                ASSERT_EQ(strName, CQoremuDoc::FormatElementName(strPrefix, nId))
                    << "length " << n << ", byte " << k;
            }
        }
}

// Names given across creations, removals, renames, renumbering and its undo, and names given
// back: one document walks the table, and after every row each element is found by its name
// and its id.
TEST(CQoremuDoc, NamesGivenAcrossCreationsRemovalsAndRenames)
{
    enum EOp
    {
        New,      // a name from the document for an element added at once: pszExpected
        Held,     // a name for a load not added yet (a source's held box): pszExpected
        GiveBack, // the held load is dropped and gives its name back
        AddHeld,  // the held load is added now, under the name it was given: pszExpected
        Many,     // n elements of their own names and ids are added
        Foreign,  // an element with its own name psz and id n
        Remove,   // psz leaves the model
        Release,  // psz leaves the model and gives its name back
        Rename,   // psz is renamed pszExpected
        Number,   // psz takes number n (its name follows)
        Undo,     // psz gets its previous name and number back
        Counter,  // the number counter is set to n
    };
    struct
    {
        EOp op;
        const char* psz;
        int n;
        const char* pszExpected;
    } const aSteps[] = {
        {New, "BOX_", 0, "BOX_00001"},
        {New, "BOX_", 0, "BOX_00002"},
        {New, "CONV_", 0, "CONV_00003"},
        {Held, "BOX_", 0, "BOX_00004"},
        {Foreign, "BOX_00040", 40, ""}, // another name than the one just found free
        {GiveBack, "", 0, ""},
        {New, "BOX_", 0, "BOX_00004"}, // the number given back is given again
        {Remove, "BOX_00001", 0, ""},
        {New, "BOX_", 0, "BOX_00005"}, // a removal alone does not lower the counter
        {Foreign, "BOX_00006", 60, ""},
        {New, "BOX_", 0, "BOX_00007"}, // the name is taken
        {Foreign, "OTHER", 8, ""},
        {New, "BOX_", 0, "BOX_00009"}, // the number is taken under another name
        {Rename, "BOX_00002", 0, "BOX_00010"},
        {New, "BOX_", 0, "BOX_00011"},
        {Release, "BOX_00011", 0, ""},
        {New, "BOX_", 0, "BOX_00011"},
        {Number, "CONV_00003", 12, "CONV_00012"},
        {New, "BOX_", 0, "BOX_00013"},
        {Undo, "CONV_00012", 0, "CONV_00003"},
        {Counter, "", 11, ""},
        {New, "BOX_", 0, "BOX_00012"}, // free again after the undo
        {Release, "BOX_00013", 0, ""}, // not the counter's number: the counter stays
        {New, "BOX_", 0, "BOX_00013"},
        {Remove, "BOX_00006", 0, ""},
        {Counter, "", 5, ""},
        {New, "PALLET_", 0, "PALLET_00006"}, // the removed element's name and number are free
        {New, "PALLET_", 0, "PALLET_00010"}, // BOX_00010 has number 2
        {Rename, "BOX_00010", 0, "PALLET_00014"},
        {New, "PALLET_", 0, "PALLET_00015"}, // 11 to 13 are taken, and the name of 14
        {Rename, "PALLET_00014", 0, "BOX_00002"},
        {Counter, "", 13, ""},
        {New, "PALLET_", 0, "PALLET_00014"}, // the name left by the rename is free
        {New, "L2", 0, "L200016"},           // a prefix's last digit joins the number's
        {New, "", 0, "00017"},
        {Foreign, "CONVEYOR_SECTION_00019", 90, ""},
        {New, "CONVEYOR_SECTION_", 0, "CONVEYOR_SECTION_00018"}, // a long prefix
        {New, "CONVEYOR_SECTION_", 0, "CONVEYOR_SECTION_00020"}, // its name 19 is taken
        {New, "BOX_", 0, "BOX_00021"},
        {New, "PREFIX_OF_SIXTN", 0, "PREFIX_OF_SIXTN00022"},   // fifteen
        {New, "PREFIX_OF_SIXTEE", 0, "PREFIX_OF_SIXTEE00023"}, // the longest kept
        {New, "PREFIX_OF_SIXTN", 0, "PREFIX_OF_SIXTN00024"},
        {New, "BOX", 0, "BOX00025"}, // the start of the one before last
        {New, "BOX_", 0, "BOX_00026"},
        {Counter, "", 99998, ""},
        {New, "BOX_", 0, "BOX_99999"},
        {New, "BOX_", 0, "BOX_00000"}, // past five digits the name wraps: 100000
        {New, "PREFIX_OF_SIXTEE", 0, "PREFIX_OF_SIXTEE00001"},
        // A name checked free is listed later: the tables changed meanwhile, by a removal, by
        // growing and by another's id. Wrapped names in use are passed over.
        {Held, "BOX_", 0, "BOX_00003"}, // BOX_00002 is in use
        {Remove, "BOX_00004", 0, ""},
        {AddHeld, "", 0, "BOX_00003"},
        {Held, "BOX_", 0, "BOX_00004"}, // free again after its removal
        {Many, "", 300, ""},
        {AddHeld, "", 0, "BOX_00004"},
        {Held, "BOX_", 0, "BOX_00006"},
        {Foreign, "OTHER_ID", 100008, ""},
        {AddHeld, "", 0, "BOX_00006"},
        {New, "BOX_", 0, "BOX_00010"}, // 7 and 9 in use, the number 100008 taken
    };

    CQoremuDoc doc;
    std::map<std::string, CGLElement*> named; // what the table has put into the model
    std::string strHeld;
    int nHeld = 0;
    auto Take = [&](const char* psz)
    {
        auto it = named.find(psz);
        EXPECT_NE(it, named.end()) << psz;
        CGLElement* p = it == named.end() ? nullptr : it->second;
        named.erase(it);
        return p;
    };
    for (const auto& s : aSteps)
    {
        SCOPED_TRACE(std::string(s.psz) + " -> " + s.pszExpected);
        std::string strName;
        switch (s.op)
        {
        case New:
        {
            const int nId = doc.NewElementName(s.psz, strName);
            EXPECT_EQ(strName, s.pszExpected);
            named[strName] = AddTestElement(doc, strName, nId);
            break;
        }
        case Held:
            nHeld = doc.NewElementName(s.psz, strHeld);
            EXPECT_EQ(strHeld, s.pszExpected);
            break;
        case GiveBack:
            doc.ReleaseElementName(nHeld, strHeld);
            break;
        case AddHeld:
            EXPECT_EQ(strHeld, s.pszExpected);
            named[strHeld] = AddTestElement(doc, strHeld, nHeld);
            break;
        case Many:
            for (int i = 0; i < s.n; ++i)
            {
                const std::string strOwn = "MANY_" + std::to_string(i);
                named[strOwn] = AddTestElement(doc, strOwn, 200000 + i);
            }
            break;
        case Foreign:
            named[s.psz] = AddTestElement(doc, s.psz, s.n);
            break;
        case Remove:
            doc.RemoveElement(Take(s.psz), 1);
            break;
        case Release:
        {
            CGLElement* p = Take(s.psz);
            const int nId = p->GetId();
            doc.RemoveElement(p, 1);
            doc.ReleaseElementName(nId, s.psz);
            break;
        }
        case Rename:
            named[s.pszExpected] = Take(s.psz);
            EXPECT_EQ(named[s.pszExpected]->Rename(s.pszExpected, 1), 1);
            break;
        case Number:
            named[s.pszExpected] = Take(s.psz);
            named[s.pszExpected]->SetNameNumber(s.n);
            EXPECT_EQ(named[s.pszExpected]->GetName(), s.pszExpected);
            break;
        case Undo:
            named[s.pszExpected] = Take(s.psz);
            named[s.pszExpected]->RestorePreviousName();
            EXPECT_EQ(named[s.pszExpected]->GetName(), s.pszExpected);
            break;
        case Counter:
            doc.SetElementIdCounter(s.n);
            break;
        }
        for (const auto& [strKey, p] : named)
        {
            EXPECT_EQ(doc.FindElement(strKey), p) << strKey;
            EXPECT_EQ(doc.FindElementById(p->GetId()), p) << strKey;
            EXPECT_TRUE(doc.IsNameOrIdUsed(-1, strKey)) << strKey;
        }
    }
    EXPECT_EQ(doc.GetElementCount(), named.size());
}

// Many elements under one name (the empty one among them) or one id, as a damaged or merged
// model has them: through additions, removals (the first of a name among them), renames away
// and back, renumbering and undo, a name or id answers with the first element under it in list
// order, as a walk of the list in order finds it.
TEST(CQoremuDoc, SharedNamesAndIdsAnswerWithTheFirstInListOrder)
{
    const char* const apszNames[] = {"", "DUP", "DUP_00001"};
    CQoremuDoc doc;
    std::vector<CGLElement*> alive;
    std::uint32_t nSeed = 12345;
    auto Next = [&nSeed](std::uint32_t n)
    {
        nSeed = nSeed * 1103515245u + 12345u;
        return (nSeed >> 16) % n;
    };
    auto Expect = [&doc]()
    {
        const CElementList list = doc.GetElements();
        for (const char* psz : {"", "DUP", "DUP_00001", "AWAY"})
        {
            CGLElement* pFirst = nullptr;
            for (CGLElement* p : list)
                if (p->GetName() == psz && pFirst == nullptr)
                    pFirst = p;
            SCOPED_TRACE(psz);
            EXPECT_EQ(doc.FindElement(psz), *psz ? pFirst : nullptr);
            EXPECT_EQ(doc.IsNameOrIdUsed(-1, psz), pFirst != nullptr);
        }
        for (int nId : {1, 2, 3, 50})
        {
            CGLElement* pFirst = nullptr;
            for (CGLElement* p : list)
                if (p->GetId() == nId && pFirst == nullptr)
                    pFirst = p;
            SCOPED_TRACE(nId);
            EXPECT_EQ(doc.FindElementById(nId), pFirst);
        }
        for (CGLElement* p : list)
        {
            bool bOther = false;
            for (CGLElement* q : list)
                bOther |= q != p && (q->GetName() == p->GetName() || q->GetId() == p->GetId());
            EXPECT_EQ(doc.IsNameUsedByOther(p), bOther) << p->GetName() << " " << p->GetId();
        }
    };
    for (int nRound = 0; nRound < 400; ++nRound)
    {
        SCOPED_TRACE(nRound);
        const std::uint32_t nOp = alive.size() < 4 ? 0 : Next(6);
        CGLElement* p =
            alive.empty() ? nullptr : alive[Next(static_cast<std::uint32_t>(alive.size()))];
        switch (nOp)
        {
        case 0:
        case 1:
            alive.push_back(AddTestElement(doc, apszNames[Next(3)], 1 + static_cast<int>(Next(3))));
            break;
        case 2: // the first of a name leaves, or any
            if (CGLElement* pFirst = doc.FindElement("DUP"); pFirst && Next(2) == 0)
                p = pFirst;
            std::erase(alive, p);
            doc.RemoveElement(p, 1);
            break;
        case 3:
            p->Rename(Next(2) == 0 ? "AWAY" : apszNames[Next(3)], 0);
            break;
        case 4:
            p->SetNameNumber(Next(2) == 0 ? 50 : 1 + static_cast<int>(Next(3)));
            break;
        case 5:
            p->RestorePreviousName();
            break;
        }
        Expect();
        if (HasFailure())
            break;
    }
}

TEST(CQoremuDoc, FormatElementNameGivesTheLastFiveDigits)
{
    EXPECT_EQ(CQoremuDoc::FormatElementName("BOX_", 1), "BOX_00001");
    EXPECT_EQ(CQoremuDoc::FormatElementName("P_", 12345), "P_12345");
    EXPECT_EQ(CQoremuDoc::FormatElementName("BOX_", 99999), "BOX_99999");
    // Numbers that differ by a multiple of 100000 share their name.
    EXPECT_EQ(CQoremuDoc::FormatElementName("BOX_", 100001), "BOX_00001");
    EXPECT_EQ(CQoremuDoc::FormatElementName("BOX_", 1234567), "BOX_34567");
    EXPECT_EQ(CQoremuDoc::FormatElementName("BOX_", -1), "BOX_99999");
    // Every five-digit number, each digit in its place.
    char sz[16];
    for (int n = 0; n <= 99999; ++n)
    {
        std::snprintf(sz, sizeof sz, "BOX_%05d", n);
        ASSERT_EQ(CQoremuDoc::FormatElementName("BOX_", n), sz) << n;
    }
}

// Once every five-digit name of a prefix is taken, new loads get longer names instead of
// searching for ever; the number is the first free one after the counter, as before.
TEST(CQoremuDoc, HundredThousandAndOneLoadsOfOnePrefixAllGetNames)
{
    CRuntimeRegistry::Global().Add(&testclasses::kBox);
    CQoremuDoc doc;
    doc.SetElementIdCounter(-1); // so that BOX_00000 is given too
    CGLElement* pLast = nullptr;
    for (int i = 0; i < 100001; ++i)
    {
        pLast = doc.CreateBox();
        ASSERT_NE(pLast, nullptr);
    }
    EXPECT_EQ(pLast->GetName(), "BOX_100000");
    EXPECT_EQ(doc.GetElementCount(), 100001u);
    for (const char* psz : {"BOX_00000", "BOX_99999", "BOX_100000"})
        EXPECT_NE(doc.FindElement(psz), nullptr) << psz;
    std::string strName;
    EXPECT_EQ(doc.NewElementName("BOX_", strName), 100001);
    EXPECT_EQ(strName, "BOX_100001");
}

// A counter read below zero (a damaged model) names a box by the last five characters of its
// number plus 100,000; a number plus 100,000 below 10,000 has fewer digits, and the name takes them
// as they are.
TEST(CQoremuDoc, ABoxNumberedBelowZeroIsNamedByTheTextOfItsNumberPlusAHundredThousand)
{
    CRuntimeRegistry::Global().Add(&testclasses::kBox);
    const struct
    {
        int nCounter;
        int nId;
        const char* pszName;
    } aCases[] = {
        {-99999, -99998, "BOX_2"},    {-100001, -100000, "BOX_0"},
        {-90002, -90001, "BOX_9999"}, {-90001, -90000, "BOX_10000"},
        {-2, -1, "BOX_99999"},        {-1, 0, "BOX_00000"},
        {-100003, -100002, "BOX_-2"}, {-200000, -199999, "BOX_99999"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nCounter);
        CQoremuDoc doc;
        doc.SetElementIdCounter(c.nCounter);
        CGLElement* pBox = doc.CreateBox();
        ASSERT_NE(pBox, nullptr);
        EXPECT_EQ(pBox->m_nId, c.nId);
        EXPECT_EQ(pBox->GetName(), c.pszName);
        EXPECT_EQ(doc.FindElement(c.pszName), pBox);
    }
}

// Numbers taken by elements of other names do not use up a prefix's five-digit names: when every
// number from 1 to 99999 is taken but half the BOX_ names are free, the next box wraps round to the
// first free name with a free number instead of going on with all the digits.
TEST(CQoremuDoc, NumbersTakenUnderOtherNamesLeaveThePrefixItsFiveDigitNames)
{
    CRuntimeRegistry::Global().Add(&testclasses::kBox);
    CQoremuDoc doc;
    char szName[16];
    for (int n = 0; n < 100000; n += 2)
    {
        std::snprintf(szName, sizeof szName, "BOX_%05d", n); // the even names
        AddTestElement(doc, szName, n + 1);                  // the odd numbers
    }
    doc.SetElementIdCounter(-1);
    CGLElement* pBox = doc.CreateBox();
    ASSERT_NE(pBox, nullptr);
    EXPECT_EQ(pBox->GetName(), "BOX_00001");
    EXPECT_EQ(pBox->m_nId, 100001);
}

// A prefix that ran out of five-digit names wraps round again once one of them is given back.
TEST(CQoremuDoc, AFiveDigitNameGivenBackIsGivenAgainAfterThePrefixRanOut)
{
    CRuntimeRegistry::Global().Add(&testclasses::kBox);
    CQoremuDoc doc;
    doc.SetElementIdCounter(-1);
    for (int i = 0; i < 100001; ++i)
        ASSERT_NE(doc.CreateBox(), nullptr);
    ASSERT_NE(doc.FindElement("BOX_100000"), nullptr);
    doc.RemoveElement(doc.FindElement("BOX_00005"), 1);
    CGLElement* pBox = doc.CreateBox();
    ASSERT_NE(pBox, nullptr);
    EXPECT_EQ(pBox->GetName(), "BOX_00005");
    EXPECT_EQ(pBox->m_nId, 100005);
    // Used up again: the next name takes all the digits.
    pBox = doc.CreateBox();
    ASSERT_NE(pBox, nullptr);
    EXPECT_EQ(pBox->GetName(), "BOX_100006");
}

// Past five digits a name takes the number's last five digits, whatever its count (the number
// one above 100000 names BOX_00001), and a name that another element holds already is passed over
// (its id being free): the name given is looked up by its text, as a name read from a model is.
TEST(CQoremuDoc, NumbersOfSixToTenDigitsGiveWrappedNamesInTurnAndPassOverNamesTaken)
{
    CRuntimeRegistry::Global().Add(&testclasses::kBox);
    for (const int nBefore : {99998, 100000, 123455, 999998, 9999998, 99999998, 999999998})
    {
        SCOPED_TRACE(nBefore);
        CQoremuDoc doc;
        // The name two on is held by an element of another id.
        const std::string strTaken = CQoremuDoc::FormatElementName("BOX_", nBefore + 2);
        AddTestElement(doc, strTaken, 7);
        doc.SetElementIdCounter(nBefore);
        CGLElement* pFirst = doc.CreateBox();
        CGLElement* pSecond = doc.CreateBox();
        ASSERT_TRUE(pFirst != nullptr && pSecond != nullptr);
        EXPECT_EQ(pFirst->m_nId, nBefore + 1);
        EXPECT_EQ(pFirst->GetName(), CQoremuDoc::FormatElementName("BOX_", nBefore + 1));
        if (nBefore == 100000)
        {
            EXPECT_EQ(pFirst->GetName(), "BOX_00001");
        }
        EXPECT_EQ(pSecond->m_nId, nBefore + 3);
        char szName[24];
        std::snprintf(szName, sizeof szName, "BOX_%05d", (nBefore + 3) % 100000);
        EXPECT_EQ(pSecond->GetName(), szName);
        EXPECT_EQ(doc.FindElement(pFirst->GetName()), pFirst);
        EXPECT_EQ(doc.FindElement(pSecond->GetName()), pSecond);
        EXPECT_NE(doc.FindElement(strTaken), pSecond);
    }
}

TEST(CQoremuDoc, ReleaseElementNameGivesBackOnlyUnusedNames)
{
    CQoremuDoc doc;
    std::string strName;
    const int nId = doc.NewElementName("BOX_", strName);
    doc.ReleaseElementName(nId, strName);
    EXPECT_EQ(doc.GetElementIdCounter(), nId - 1);

    const int nId2 = doc.NewElementName("BOX_", strName);
    AddTestElement(doc, strName, nId2);
    doc.ReleaseElementName(nId2, strName);
    EXPECT_EQ(doc.GetElementIdCounter(), nId2);
}

TEST(CQoremuDoc, FindElementIsExactAndCachesStayRightAfterRename)
{
    CQoremuDoc doc;
    CTestElement* pA = AddTestElement(doc, "CONV_A", 1);
    CTestElement* pB = AddTestElement(doc, "CONV_B", 2);
    EXPECT_EQ(doc.FindElement("CONV_A"), pA);
    EXPECT_EQ(doc.FindElement("conv_a"), nullptr);
    EXPECT_EQ(doc.FindElement(""), nullptr);
    EXPECT_EQ(doc.FindElementById(2), pB);

    // The cached element is renamed: it no longer answers to its old name ...
    pA->Rename("CONV_X", 0);
    EXPECT_EQ(doc.FindElement("CONV_A"), nullptr);
    EXPECT_EQ(doc.FindElement("CONV_X"), pA);
    // ... and an element that takes the old name is found under it at once.
    pB->Rename("CONV_A", 0);
    EXPECT_EQ(doc.FindElement("CONV_A"), pB);
    pB->SetNameNumber(77);
    EXPECT_EQ(doc.FindElementById(2), nullptr);
    EXPECT_EQ(doc.FindElementById(77), pB);
    pB->RestorePreviousName();
    EXPECT_EQ(doc.FindElement("CONV_A"), pB);
}

// ---- Registration and removal ----

// An element added to the model stands on the floor shown, whatever floor it had.
TEST(CQoremuDoc, AnAddedElementTakesTheCurrentFloor)
{
    CQoremuDoc doc;
    doc.SetCurrentFloor(2);
    auto* p = new CTestElement("ON_FLOOR", 1);
    p->SetFloorField(0);
    doc.AddElement(p, false);
    EXPECT_EQ(p->GetFloorField(), 2);
    doc.SetCurrentFloor(1);
    auto* pNew = new CTestElement("NEW_ON_FLOOR", 2);
    pNew->SetFloorField(3);
    doc.AddNewElement(pNew);
    EXPECT_EQ(pNew->GetFloorField(), 1);
    EXPECT_EQ(p->GetFloorField(), 2); // the other stays where it stood
}

TEST(CQoremuDoc, RegisterSortsIntoCategoryLists)
{
    CQoremuDoc doc;
    auto* pStep = new CTestElement("S", 1);
    pStep->m_bSteps = true;
    pStep->m_nObstacles = 2;
    auto* pPost = new CTestElement("P", 2);
    pPost->m_bPostStep = true;
    auto* pAnchor = new CTestElement("A", 3, &testclasses::kAnchor);
    for (CGLElement* p : {static_cast<CGLElement*>(pStep), static_cast<CGLElement*>(pPost),
                          static_cast<CGLElement*>(pAnchor)})
        doc.AddElement(p, true);
    EXPECT_TRUE(doc.IsInStepList(pStep));
    EXPECT_TRUE(doc.IsInObstacleList(pStep));
    EXPECT_FALSE(doc.IsInStepList(pPost));
    EXPECT_TRUE(doc.IsInPostStepList(pPost));
    EXPECT_TRUE(doc.IsInAnchorList(pAnchor));
    EXPECT_EQ(doc.GetElementCount(), 3u);
    EXPECT_EQ(DocumentOf(pStep), &doc);
}

// However an element came into the step and obstacle lists (registered, registered again once
// listed after it began to step, put in them before it was listed, listed again after it left),
// it leaves them when it leaves the model.
TEST(CQoremuDoc, AnElementLeavesTheStepAndObstacleListsHoweverItJoinedThem)
{
    enum class EJoin
    {
        Registered,
        RegisteredAgainOnceListed,
        RegisteredBeforeListed,
        ListedAgain,
    };
    for (const EJoin join : {EJoin::Registered, EJoin::RegisteredAgainOnceListed,
                             EJoin::RegisteredBeforeListed, EJoin::ListedAgain})
    {
        SCOPED_TRACE(static_cast<int>(join));
        CQoremuDoc doc;
        CTestElement* pOther = AddTestElement(doc, "OTHER", 1);
        pOther->m_bSteps = true;
        doc.RegisterElement(pOther, false);
        auto* p = new CTestElement("E", 2);
        const bool bLate = join == EJoin::RegisteredAgainOnceListed;
        p->m_bSteps = !bLate;
        p->m_nObstacles = bLate ? 0 : 1;
        if (join == EJoin::RegisteredBeforeListed)
            doc.RegisterElement(p, true);
        doc.AddElement(p, true);
        if (bLate)
        {
            p->m_bSteps = true;
            p->m_nObstacles = 1;
            doc.RegisterElement(p, false);
        }
        if (join == EJoin::ListedAgain)
        {
            doc.UnregisterElement(p);
            doc.RegisterElement(p, false);
        }
        ASSERT_TRUE(doc.IsInStepList(p));
        ASSERT_TRUE(doc.IsInObstacleList(p));

        doc.UnregisterElement(p);

        EXPECT_FALSE(doc.IsInElementList(p));
        EXPECT_FALSE(doc.IsInStepList(p));
        EXPECT_FALSE(doc.IsInObstacleList(p));
        EXPECT_TRUE(doc.IsInStepList(pOther));
        delete p;
    }
}

TEST(CQoremuDoc, RemovedElementLeavesNoPointerBehind)
{
    CQoremuDoc doc;
    CTestElement* pA = AddTestElement(doc, "A", 1);
    CTestElement* pB = AddTestElement(doc, "B", 2);
    CTestElement* pC = AddTestElement(doc, "C", 3);
    pB->m_bSteps = true;
    doc.UnregisterElement(pB);
    doc.RegisterElement(pB, false);
    ASSERT_TRUE(ConnectElementsSimple(pA, pB, 0, 0));
    ASSERT_TRUE(ConnectElementsSimple(pB, pC, 0, 0));
    AddNamedConnectionPair("ControlConnect1", pA, pB);
    AddNamedConnectionPair("HelpConnect", pB, pC);
    CTestElement* pParent = AddTestElement(doc, "PARENT", 4);
    pB->SetParentDevice(pParent);
    doc.SelectElement(pB);
    doc.RemoveElementLater(pB);
    EXPECT_EQ(doc.FindElement("B"), pB); // cached
    CRecordingViewHost views;
    doc.SetViewHost(&views);

    doc.RemoveElement(pB, 0);

    EXPECT_EQ(pA->GetNextDevice(), nullptr);
    EXPECT_EQ(pC->GetPreviousDevice(), nullptr);
    EXPECT_TRUE(pA->m_ConnectionList.empty());
    EXPECT_TRUE(pC->m_IncomingConnectionList.empty());
    EXPECT_EQ(doc.FindElement("B"), nullptr);
    EXPECT_EQ(doc.FindElementById(2), nullptr);
    EXPECT_EQ(doc.GetSelectionCount(), 0);
    EXPECT_TRUE(doc.GetRemovalQueue().empty());
    EXPECT_EQ(doc.GetElementCount(), 3u);
    EXPECT_EQ(pParent->m_nDeletedCalls, 1); // the parent was told
    EXPECT_EQ(views.m_nForgotten, 1);
    EXPECT_TRUE(doc.IsModified());
}

// A load linked to a device in any way (loads mostly are linked to nothing) leaves no pointer to
// it in the device and puts out the device's light, whether it goes at once or by the queue.
TEST(CQoremuDoc, ALoadLeavingTheModelCutsEveryLinkItHas)
{
    struct
    {
        const char* pszLink;
        void (*link)(CGLElement& load, CGLElement& device);
    } const aCases[] = {
        {"none", [](CGLElement&, CGLElement&) {}},
        {"next", [](CGLElement& l, CGLElement& d) { ConnectElementsSimple(&l, &d, 0, 0); }},
        {"previous", [](CGLElement& l, CGLElement& d) { ConnectElementsSimple(&d, &l, 0, 0); }},
        {"connection",
         [](CGLElement& l, CGLElement& d) { AddNamedConnectionPair("HelpConnect", &l, &d); }},
        {"incoming",
         [](CGLElement& l, CGLElement& d) { AddNamedConnectionPair("HelpConnect", &d, &l); }},
        {"target", [](CGLElement& l, CGLElement& d) { l.AddTarget(&d), d.AddSource(&l); }},
        {"source", [](CGLElement& l, CGLElement& d) { l.AddSource(&d), d.AddTarget(&l); }},
        {"neighbour", [](CGLElement& l, CGLElement& d)
         { l.NeighbourMap()["D"] = &d, d.NeighbourMap()["L"] = &l; }},
        {"neighbour2", [](CGLElement& l, CGLElement& d)
         { l.NeighbourMap2()["D"] = &d, d.NeighbourMap2()["L"] = &l; }},
    };
    auto names = [](const CGLElement& d, const CGLElement* pLoad)
    {
        bool bNames = d.m_pNextDevice == pLoad || d.m_pPreviousDevice == pLoad;
        for (const CElementList* pList : {&std::as_const(d.m_TargetList), &d.GetSourceList()})
            bNames = bNames || std::find(pList->begin(), pList->end(), pLoad) != pList->end();
        for (const CLinkInfoList* pList : {&d.m_ConnectionList, &d.m_IncomingConnectionList})
            for (const CLinkInfo* pInfo : *pList)
                bNames = bNames || pInfo->m_pElement == pLoad;
        for (const auto* pMap : {&d.GetNeighbourMap(), &d.GetNeighbourMap2()})
            for (const auto& [strName, p] : *pMap)
                bNames = bNames || p == pLoad;
        return bNames;
    };
    for (const bool bQueued : {false, true})
        for (const auto& c : aCases)
        {
            SCOPED_TRACE(std::string(c.pszLink) + (bQueued ? ", queued" : ", at once"));
            CQoremuDoc doc;
            CTestElement* pDevice = AddTestElement(doc, "DEVICE", 1);
            CTestElement* pLoad = AddTestElement(doc, "LOAD", 2, &testclasses::kBox);
            c.link(*pLoad, *pDevice);
            ASSERT_EQ(names(*pDevice, pLoad), c.link != aCases[0].link);
            pDevice->SetHighlight(4);
            if (bQueued)
            {
                doc.RemoveElementLater(pLoad);
                doc.DrainRemovalQueue();
            }
            else
                doc.RemoveElement(pLoad, 1);
            EXPECT_EQ(doc.GetElementCount(), 1u);
            EXPECT_FALSE(names(*pDevice, pLoad));
            EXPECT_EQ(pDevice->GetHighlight(), c.link == aCases[0].link ? 4 : 0);
        }
}

TEST(CQoremuDoc, RemovalQueueTakesEachElementOnceAndDrainsAfterTheSubSteps)
{
    CScopedTestClock clock;
    CQoremuDoc doc;
    doc.SetFixedStepMode(true);
    doc.SetFixedStep(0.25); // 3 sub-steps
    CTestElement* pVictim = AddTestElement(doc, "V", 1);
    CTestElement* pStepper = AddTestElement(doc, "S", 2);
    pStepper->m_bSteps = true;
    doc.UnregisterElement(pStepper);
    doc.RegisterElement(pStepper, false);
    pVictim->SetLock(1);
    int nVictimSeenDuringStep = 0;
    pStepper->m_onStep = [&](CTestElement&)
    {
        doc.RemoveElementLater(pVictim);
        doc.RemoveElementLater(pVictim);
        nVictimSeenDuringStep += doc.IsInElementList(pVictim) ? 1 : 0;
        EXPECT_EQ(pVictim->GetLock(), 0); // queued elements are unlocked
    };
    doc.StartSimulation();
    doc.SimulationStep();
    EXPECT_EQ(pStepper->m_nSteps, 3);
    EXPECT_EQ(nVictimSeenDuringStep, 3); // still in the model during all sub-steps
    EXPECT_EQ(doc.GetElementCount(), 1u);
    EXPECT_TRUE(doc.GetRemovalQueue().empty());
}

namespace
{
// A dummy box that counts the boxes alive, to see which ones were deleted.
class CCountedDummyBox : public CDummyBox
{
public:
    CCountedDummyBox() { ++s_nLive; }
    ~CCountedDummyBox() override { --s_nLive; }
    static int s_nLive;
};
int CCountedDummyBox::s_nLive = 0;
} // namespace

// A dummy box deleted in a run leaves the model at once and is gone after the step; one that
// its holder deletes before the step ends leaves the queue with it.
TEST(CQoremuDoc, ADummyBoxDeletedInARunGoesAtTheEndOfTheStep)
{
    for (const bool bHolderDeletesIt : {false, true})
    {
        SCOPED_TRACE(bHolderDeletesIt);
        CQoremuDoc doc;
        doc.SetFixedStepMode(true);
        doc.SetFixedStep(0.25);
        CTestElement* pStepper = AddTestElement(doc, "S", 1);
        pStepper->m_bSteps = true;
        doc.UnregisterElement(pStepper);
        doc.RegisterElement(pStepper, false);
        auto* pListed = new CCountedDummyBox; // a box the user selects and deletes
        pListed->m_strName = "BOX";
        doc.AddElement(pListed, true);
        auto* pHeld = new CCountedDummyBox; // a box a device gives up, never in the model
        CGLElement* pHeldKeep = pHeld;
        pStepper->m_onStep = [&](CTestElement&)
        {
            doc.RemoveElementLater(pHeldKeep);
            if (bHolderDeletesIt && pHeldKeep != nullptr)
            {
                delete pHeldKeep;
                pHeldKeep = nullptr;
            }
        };
        doc.StartSimulation();
        doc.SelectElement(pListed);
        doc.OnDelete();
        EXPECT_FALSE(doc.IsInElementList(pListed));
        EXPECT_EQ(CCountedDummyBox::s_nLive, 2);
        doc.SimulationStep();
        EXPECT_EQ(CCountedDummyBox::s_nLive, 0);
        EXPECT_TRUE(doc.GetRemovalQueue().empty());
        EXPECT_EQ(doc.FindElement("BOX"), nullptr);
    }
}

namespace
{
// A device that acts once when it first hears of a deletion, as a controller that lets go of the
// loads it keeps when one of them goes.
class CDeletionActor : public CTestElement
{
public:
    using CTestElement::CTestElement;
    void OnElementDeleted(CGLElement* pGone) override
    {
        CTestElement::OnElementDeleted(pGone);
        if (m_onDeleted)
            std::exchange(m_onDeleted, nullptr)(pGone);
    }
    std::function<void(CGLElement*)> m_onDeleted;
};
} // namespace

// What the removal of a queued element does to the queue: an element it queues is taken in the
// same drain, and the queued elements it removes or deletes at once are passed over.
TEST(CQoremuDoc, TheDrainTakesWhatTheRemovalsQueueAndPassesWhatTheyDelete)
{
    CQoremuDoc doc;
    auto* pActor = new CDeletionActor("ACTOR", 1);
    doc.AddElement(pActor, true);
    CTestElement* pFirst = AddTestElement(doc, "FIRST", 2);
    CTestElement* pRemoved = AddTestElement(doc, "REMOVED", 3);
    CTestElement* pDeleted = AddTestElement(doc, "DELETED", 4);
    CTestElement* pLate = AddTestElement(doc, "LATE", 5);
    pActor->m_onDeleted = [&](CGLElement* pGone)
    {
        EXPECT_EQ(pGone, pFirst);
        doc.RemoveElementLater(pLate);
        doc.RemoveElement(pRemoved, 1);
        delete pDeleted;
    };
    for (CGLElement* p : {pFirst, pRemoved, pDeleted, pFirst})
        doc.RemoveElementLater(p);
    ASSERT_EQ(doc.GetRemovalQueue(), (CElementList{pFirst, pRemoved, pDeleted}));

    doc.DrainRemovalQueue();

    EXPECT_EQ(doc.GetElementCount(), 1u);
    for (const char* pszName : {"FIRST", "REMOVED", "DELETED", "LATE"})
        EXPECT_EQ(doc.FindElement(pszName), nullptr) << pszName;
    EXPECT_TRUE(doc.GetRemovalQueue().empty());
}

namespace
{
// A stepped element that notes its steps, in the order of a shared log, and the stages of it
// fetched ahead; whether it asks for stages is set when it is made.
class CStageLog : public CGLElement
{
public:
    CStageLog(bool bStaged, std::vector<const CGLElement*>& steps)
        : m_bStaged(bStaged), m_Steps(steps)
    {
    }
    bool TakesSteps() override { return true; }
    bool StepsFetchedInStages() const override { return m_bStaged; }
    void PrefetchStep(int nStage) override { ++m_anStages[nStage == 0 ? 0 : 1]; }
    int TransferStep(float /*fDt*/, int /*nFlag*/, CGLElement* /*pOrigin*/) override
    {
        m_Steps.push_back(this);
        return 1;
    }
    const bool m_bStaged;
    int m_anStages[2] = {0, 0};
    std::vector<const CGLElement*>& m_Steps;
};
} // namespace

// In a model large enough for the walk to fetch ahead, every element steps once in each sub-step
// in list order, and the stages are asked of each element of a kind that asks for them (stage 0
// from the slot the walk reaches two spacings ahead on, stage 1 from the one a spacing ahead)
// once in each sub-step, and never of the others: also after removals, whose holes the list
// squeezes out, moved the elements' slots.
TEST(CQoremuDoc, WalkAsksTheStagesOfTheKindsThatAskForThem)
{
    CScopedTestClock clock;
    CQoremuDoc doc;
    doc.SetFixedStepMode(true);
    doc.SetFixedStep(0.3); // 3 sub-steps
    doc.SetMaxSubStep(0.1);
    std::vector<const CGLElement*> steps;
    std::vector<CStageLog*> elements;
    for (int i = 0; i < 1200; ++i)
    {
        auto* p = new CStageLog(i % 3 == 1, steps);
        p->m_nId = i + 1;
        doc.AddElement(p, true);
        elements.push_back(p);
    }
    doc.StartSimulation();
    for (const bool bAfterRemovals : {false, true})
    {
        SCOPED_TRACE(bAfterRemovals);
        if (bAfterRemovals)
        {
            // Two in every three of the first 902 go: with the last the holes outnumber the
            // elements, and the list squeezes them all out.
            std::vector<CStageLog*> kept;
            for (std::size_t i = 0; i < elements.size(); ++i)
                if (i % 3 != 0 && i < 902)
                    doc.RemoveElement(elements[i], 1);
                else
                    kept.push_back(elements[i]);
            elements = kept;
        }
        for (CStageLog* p : elements)
            p->m_anStages[0] = p->m_anStages[1] = 0;
        steps.clear();
        doc.SimulationStep();
        std::vector<const CGLElement*> expected;
        for (int nSub = 0; nSub < 3; ++nSub)
            expected.insert(expected.end(), elements.begin(), elements.end());
        ASSERT_EQ(steps, expected);
        for (std::size_t i = 0; i < elements.size(); ++i)
        {
            const CStageLog& e = *elements[i];
            SCOPED_TRACE(e.m_nId);
            EXPECT_EQ(e.m_anStages[0], e.m_bStaged && i >= 2 * STAGE_SPACING ? 3 : 0);
            EXPECT_EQ(e.m_anStages[1], e.m_bStaged && i >= STAGE_SPACING ? 3 : 0);
        }
    }
}

TEST(CQoremuDoc, RemoveElementOutsideTheModelIsHarmless)
{
    CQoremuDoc doc;
    auto* pStray = new CTestElement("STRAY", 5);
    doc.SelectElement(pStray);    // a stray can sit in the selection
    doc.RemoveElement(pStray, 0); // deleted: it has no undo records
    EXPECT_EQ(doc.GetSelectionCount(), 0);
    doc.RemoveElement(nullptr, 0);
}

// ---- Selection ----

TEST(CQoremuDoc, SelectionHighlightsLinksOfASingleElementOnly)
{
    CQoremuDoc doc;
    CTestElement* pA = AddTestElement(doc, "A", 1);
    CTestElement* pB = AddTestElement(doc, "B", 2);
    CTestElement* pC = AddTestElement(doc, "C", 3);
    ConnectElementsSimple(pA, pB, 0, 0);
    doc.SelectElement(pA);
    EXPECT_EQ(pB->GetHighlight(), 2);
    doc.SelectElement(pA); // already selected: nothing
    EXPECT_EQ(doc.GetSelectionCount(), 1);
    doc.SelectElement(pC);
    EXPECT_EQ(pB->GetHighlight(), 0);
    EXPECT_EQ(doc.GetSelectedElement(), pA);
    doc.ClearSelection();
    EXPECT_EQ(doc.GetSelectionCount(), 0);
    EXPECT_EQ(pA->IsSelected(), 0);
    // Clearing a selection of one takes the light off its links too.
    doc.SelectElement(pA);
    ASSERT_EQ(pB->GetHighlight(), 2);
    doc.ClearSelection();
    EXPECT_EQ(pB->GetHighlight(), 0);
}

// ---- Close ----

namespace
{
// Notes what it sees when the document closes, and when it is deleted.
class CClosingWitness : public CTestElement
{
public:
    CClosingWitness(const std::string& strName, int nId, std::vector<std::string>& log)
        : CTestElement(strName, nId), m_Log(log)
    {
    }
    ~CClosingWitness() override { m_Log.push_back("deleted " + m_strName); }
    void OnDocumentClose() override
    {
        auto* pDoc = static_cast<CQoremuDoc*>(GetDocument());
        m_Log.push_back("closing " + m_strName + (pDoc->IsClosing() ? " closing" : "") +
                        (pDoc->IsRunning() ? " running" : "") + " " +
                        std::to_string(pDoc->GetElementCount()));
        CTestElement::OnDocumentClose();
    }
    std::vector<std::string>& m_Log;
};
} // namespace

// Closing stops the run, tells every element while the whole model still stands, then deletes
// the elements in list order and the ones still queued for removal; nothing is left listed.
TEST(CQoremuDoc, ClosingTellsEveryElementWhileTheModelStandsThenDeletesEachOnce)
{
    std::vector<std::string> log;
    CQoremuDoc doc;
    for (const char* pszName : {"A", "B"})
    {
        auto* p = new CClosingWitness(pszName, static_cast<int>(log.size()) + 1, log);
        p->m_bSteps = true;
        doc.AddElement(p, true);
    }
    doc.StartSimulation();
    ASSERT_TRUE(doc.IsRunning());
    auto* pQueued = new CClosingWitness("QUEUED", 9, log); // queued, never in the model
    pQueued->SetDocument(&doc);
    doc.RemoveElementLater(pQueued);
    doc.CloseDocument();
    EXPECT_EQ(log, (std::vector<std::string>{"closing A closing 2", "closing B closing 2",
                                             "deleted A", "deleted B", "deleted QUEUED"}));
    EXPECT_EQ(doc.GetElementCount(), 0u);
    EXPECT_TRUE(doc.GetRemovalQueue().empty());
    EXPECT_FALSE(doc.IsRunning());
}

// ---- The step ----

TEST(CQoremuDoc, SubStepCountRoundsUpWithSlack)
{
    struct
    {
        double dElapsed;
        int nCount;
        double dSub;
    } const aCases[] = {
        {0.25, 3, 0.25 / 3},
        {0.20, 2, 0.1}, // 2.9999 truncates to 2
        {0.00, 1, 0.0}, // at least one sub-step
    };
    CQoremuDoc doc;
    doc.SetMaxSubStep(0.1);
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.dElapsed);
        double dSub = -1.0;
        EXPECT_EQ(doc.GetSubStepCount(c.dElapsed, dSub), c.nCount);
        EXPECT_DOUBLE_EQ(dSub, c.dSub);
    }
}

class CQoremuDocStep : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pStepper = AddTestElement(m_doc, "S", 1);
        m_pStepper->m_bSteps = true;
        m_pStepper->m_bPostStep = true;
        m_doc.UnregisterElement(m_pStepper);
        m_doc.RegisterElement(m_pStepper, false);
        m_doc.SetViewHost(&m_views);
    }

    CScopedTestClock m_clock;
    CQoremuDoc m_doc;
    CRecordingViewHost m_views;
    CTestElement* m_pStepper = nullptr;
};

TEST_F(CQoremuDocStep, RealTimeStepUsesTheMonotonicClock)
{
    m_doc.StartSimulation();
    m_clock.Advance(0.25);
    m_doc.SimulationStep();
    EXPECT_EQ(m_doc.GetLastSubStepCount(), 3);
    EXPECT_NEAR(m_pStepper->m_dStepped, 0.25, 1e-6);
    EXPECT_EQ(m_doc.GetTimeText(), "00:00:00");

    // A wall clock set back by an hour changes nothing in the simulated step.
    m_clock.SetLocalTime(m_clock.GetLocalTime() - 1.0 / 24.0);
    m_clock.SetSystemFileTime(1);
    m_clock.Advance(0.2);
    m_doc.SimulationStep();
    EXPECT_EQ(m_doc.GetLastSubStepCount(), 2);
    EXPECT_NEAR(m_pStepper->m_dStepped, 0.45, 1e-6);
    EXPECT_NEAR(m_doc.GetElapsedTime().GetTotalSeconds(), 0.45, 1e-6);
}

TEST_F(CQoremuDocStep, FixedStepAdvancesExactlyTheStepWhateverTheTickTook)
{
    m_doc.SetFixedStepMode(true);
    m_doc.SetFixedStep(0.05);
    m_doc.StartSimulation();
    for (int i = 0; i < 20; ++i)
    {
        m_clock.Advance(i * 0.37);
        m_doc.SimulationStep();
    }
    EXPECT_NEAR(m_doc.GetElapsedTime().GetTotalSeconds(), 1.0, 1e-9);
    EXPECT_EQ(m_doc.GetTimeText(), "00:00:01");
    EXPECT_EQ(m_pStepper->m_nSteps, 20);
}

TEST_F(CQoremuDocStep, EndTimeStopsBeforeTheStepAdvances)
{
    m_doc.SetFixedStepMode(true);
    m_doc.SetFixedStep(1.0);
    m_doc.SetMaxSubStep(1.0);
    m_doc.SetEndTime(3);
    m_doc.OnSimulationStartStop();
    for (int i = 0; i < 3; ++i)
        m_doc.SimulationStep();
    EXPECT_TRUE(m_doc.IsRunning());
    const int nSteps = m_pStepper->m_nSteps;
    m_doc.SimulationStep(); // elapsed 3 s = end time
    EXPECT_FALSE(m_doc.IsRunning());
    EXPECT_EQ(m_pStepper->m_nSteps, nSteps);
    EXPECT_DOUBLE_EQ(m_doc.GetElapsedTime().GetTotalDays(), 0.0);
    EXPECT_EQ(m_views.m_strLog, "run;stop;");
}

// A run takes exactly end time / step time steps, also where the summed steps round below the
// end time.
TEST_F(CQoremuDocStep, EndTimeAllowsExactlyItsNumberOfSteps)
{
    struct Case
    {
        double dStep;
        int nEnd;
        int nSteps;
    };
    for (const Case& c : {Case{1.0, 5, 5}, Case{1.0, 31, 31}, Case{1.0, 47, 47},
                          Case{0.05, 60, 1200}, Case{0.1, 3600, 36000}})
    {
        SCOPED_TRACE(testing::Message() << c.dStep << " s steps to " << c.nEnd << " s");
        m_doc.OnSimulationReset();
        m_doc.SetFixedStepMode(true);
        m_doc.SetFixedStep(c.dStep);
        m_doc.SetMaxSubStep(c.dStep);
        m_doc.SetEndTime(c.nEnd);
        m_doc.OnSimulationStartStop();
        int nTaken = 0;
        while (m_doc.IsRunning() && nTaken <= c.nSteps + 1)
        {
            const int nBefore = m_pStepper->m_nSteps;
            m_doc.SimulationStep();
            nTaken += m_pStepper->m_nSteps - nBefore;
        }
        EXPECT_FALSE(m_doc.IsRunning());
        EXPECT_EQ(nTaken, c.nSteps);
    }
}

TEST_F(CQoremuDocStep, StartOfRunOnceAfterConstructionAndEveryReset)
{
    m_doc.SetFixedStepMode(true);
    m_doc.OnSimulationStartStop();
    m_doc.SimulationStep();
    m_doc.SimulationStep();
    EXPECT_EQ(m_pStepper->m_nStarts, 1);
    m_doc.OnSimulationStartStop(); // stop
    m_doc.OnSimulationStartStop(); // start again
    m_doc.SimulationStep();
    EXPECT_EQ(m_pStepper->m_nStarts, 1);
    m_doc.OnSimulationReset();
    m_doc.SimulationStep();
    EXPECT_EQ(m_pStepper->m_nStarts, 2);
}

TEST_F(CQoremuDocStep, SimErrInSubStepSkipsTheRestButFinishesTheStep)
{
    m_doc.SetFixedStepMode(true);
    m_doc.SetFixedStep(0.5); // 5 sub-steps of 0.1
    CTestElement* pVictim = AddTestElement(m_doc, "V", 2);
    m_pStepper->m_onStep = [&](CTestElement& self)
    {
        if (self.m_nSteps == 2)
        {
            m_doc.RemoveElementLater(pVictim);
            m_doc.StopSimulation(0, 9);
        }
    };
    m_doc.StartSimulation();
    const int nRendersBefore = m_views.m_nRenders;
    m_doc.SimulationStep();
    EXPECT_EQ(m_doc.GetLastSubStepCount(), 5);
    EXPECT_EQ(m_pStepper->m_nSteps, 2);
    EXPECT_FALSE(m_doc.IsRunning());
    EXPECT_FALSE(m_doc.IsInElementList(pVictim));
    EXPECT_EQ(m_pStepper->m_nPostSteps, 2); // start-of-run update and the step's
    EXPECT_EQ(m_views.m_nRenders, nRendersBefore + 1);
    // Stopped: the next tick only redraws.
    m_doc.SimulationStep();
    EXPECT_EQ(m_pStepper->m_nSteps, 2);
}

TEST_F(CQoremuDocStep, BatchRunStopRecordsResultAndIgnoresLaterTicks)
{
    m_doc.SetBatchRun(1);
    m_doc.SetFixedStepMode(true);
    m_pStepper->m_onStep = [&](CTestElement&) { m_doc.StopSimulation(0, 4); };
    m_doc.StartSimulation();
    m_doc.SimulationStep();
    EXPECT_EQ(m_doc.IsRunFinished(), 1);
    EXPECT_EQ(m_doc.GetResultCode(), 4);
    const int nRenders = m_views.m_nRenders;
    m_doc.SimulationStep();
    EXPECT_EQ(m_views.m_nRenders, nRenders); // no redraw either
}

// A device that reports a message in its step: the box names it and gives the reason, it is
// shown selected on its floor, and the run stops, at once (the rest of the step is skipped) or,
// when it asks to go on, at the end of the step. A batch run shows only errors, keeps the text
// and finishes with the error flag as its result code.
TEST_F(CQoremuDocStep, ADeviceMessageInAStepStopsTheRunAtOnceOrAtTheEndOfTheStep)
{
    struct
    {
        int bError, bContinue, bBatch;
        int nSubStepsRun; // of the step's five
        bool bBox;
    } const aCases[] = {
        {1, 0, 0, 2, true}, {1, 1, 0, 5, true},  {0, 1, 0, 5, true},
        {1, 0, 1, 2, true}, {0, 1, 1, 5, false}, {0, 0, 1, 2, false},
    };
    const std::string strReason = LoadResourceString(513) + "X not found.";
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.bError << c.bContinue << c.bBatch);
        CScopedMessageRecorder messages;
        CQoremuDoc doc;
        doc.SetFloorCount(3);
        CTestElement* pDevice = AddTestElement(doc, "CONVEYER_00001", 1);
        pDevice->m_bSteps = true;
        doc.UnregisterElement(pDevice);
        doc.RegisterElement(pDevice, false);
        pDevice->SetDocument(&doc);
        pDevice->SetFloor(2); // counted from 1: index 1
        bool bReturned = false;
        pDevice->m_onStep = [&](CTestElement& self)
        {
            if (self.m_nSteps != 2)
                return;
            ReportDeviceMessage(&self, c.bError, c.bContinue, "%s not found.", "X");
            bReturned = true;
        };
        doc.SetBatchRun(c.bBatch);
        doc.SetFixedStepMode(true);
        doc.SetFixedStep(0.5); // 5 sub-steps of 0.1
        doc.StartSimulation();
        doc.SimulationStep();

        const std::string strText =
            (c.bError ? "DEVICE ERROR:" : "DEVICE :") + std::string("CONVEYER_00001\n") + strReason;
        EXPECT_EQ(bReturned, c.bContinue != 0);
        EXPECT_EQ(pDevice->m_nSteps, c.nSubStepsRun);
        EXPECT_FALSE(doc.IsRunning());
        if (c.bBox)
        {
            ASSERT_EQ(messages.GetCount(), 1u);
            EXPECT_EQ(messages.GetMessages()[0].m_strText, strText);
            EXPECT_EQ(messages.GetMessages()[0].m_nType & MB_BUTTONMASK, unsigned{MB_OK});
        }
        else
            EXPECT_EQ(messages.GetCount(), 0u);
        EXPECT_EQ(doc.GetLastMessage(), c.bBatch ? strText : std::string());
        EXPECT_EQ(doc.IsRunFinished(), c.bBatch);
        EXPECT_EQ(doc.GetResultCode(), c.bBatch ? c.bError : 0);
        EXPECT_TRUE(pDevice->IsSelected());
        EXPECT_EQ(doc.GetSelectionCount(), 0); // selected on its floor, not added to the list
        EXPECT_EQ(doc.GetCurrentFloor(), 1);

        // No further step runs.
        doc.SimulationStep();
        EXPECT_EQ(pDevice->m_nSteps, c.nSubStepsRun);
    }
}

TEST_F(CQoremuDocStep, TimingFiguresForTheTimingBar)
{
    m_doc.SetFixedStepMode(true);
    m_doc.SetFixedStep(0.25); // 3 sub-steps
    // Each step takes 20 ms of real time.
    m_pStepper->m_onStep = [&](CTestElement&)
    { m_clock.Advance(0.020 / m_doc.GetLastSubStepCount()); };
    m_doc.StartSimulation();
    for (int i = 0; i < 11; ++i)
        m_doc.SimulationStep();
    EXPECT_EQ(m_doc.GetStepTimeMs(), 22);      // 220 ms over 11 steps, divided by 10
    EXPECT_EQ(m_doc.GetSubStepTimeMs(), 8);    // trunc(22 / 3 + 0.9999)
    EXPECT_EQ(m_doc.GetLastSubStepCount(), 3); // the tick shows "22/8" (CQoremuApp)

    m_doc.SetFixedStep(0.05); // one sub-step
    for (int i = 0; i < 11; ++i)
        m_doc.SimulationStep();
    EXPECT_EQ(m_doc.GetLastSubStepCount(), 1); // the tick shows the sub-step time alone
    EXPECT_EQ(m_doc.GetStepTimeMs(), 22);
}

// The record period: the step in which the time counted reaches the period (not only passes it)
// steps its elements with the record flag and starts the record line again as ",,"; the count
// then starts again from 0. With the record switch off no step records.
TEST_F(CQoremuDocStep, TheRecordPeriodFlagsTheStepThatReachesItAndRestartsTheLine)
{
    struct
    {
        int bRecord;
        float fPeriod;
        std::vector<int> aRecorded; // the steps, from 1, that record
    } const aCases[] = {
        {1, 1.0f, {4, 8}}, // 0.25 s steps add up to exactly 1.0 in the fourth
        {1, 0.6f, {3, 6, 9}},
        {0, 1.0f, {}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.bRecord << " " << c.fPeriod);
        CQoremuDoc doc;
        CTestElement* pStepper = AddTestElement(doc, "R", 1);
        pStepper->m_bSteps = true;
        doc.UnregisterElement(pStepper);
        doc.RegisterElement(pStepper, false);
        doc.SetFixedStepMode(true);
        doc.SetFixedStep(0.25); // 3 sub-steps
        doc.SetRecord(c.bRecord, c.fPeriod);
        doc.StartSimulation();
        std::vector<int> aRecorded;
        for (int nStep = 1; nStep <= 9; ++nStep)
        {
            doc.AppendRecordField("F"); // a field a device wrote before this step
            const std::string strBefore = doc.GetRecordLine();
            const int nBefore = pStepper->m_nRecordSteps;
            doc.SimulationStep();
            const int nFlagged = pStepper->m_nRecordSteps - nBefore;
            if (nFlagged != 0)
            {
                aRecorded.push_back(nStep);
                EXPECT_EQ(nFlagged, 3) << nStep; // every sub-step of the step
                EXPECT_EQ(doc.GetRecordLine(), ",,") << nStep;
            }
            else
            {
                EXPECT_EQ(doc.GetRecordLine(), strBefore) << nStep;
            }
        }
        EXPECT_EQ(aRecorded, c.aRecorded);
    }
}

// The run time counts the wall-clock time spent running: not the simulated time, not the time
// the run stood stopped; a new start goes on from it and only the reset sets it back.
TEST_F(CQoremuDocStep, TheRunTimeCountsWallClockTimeWhileRunningOnly)
{
    m_doc.SetFixedStepMode(true);
    m_doc.SetFixedStep(0.05);
    m_doc.OnSimulationStartStop(); // start
    for (int i = 0; i < 3; ++i)
    {
        m_clock.Advance(2.0);
        m_doc.SimulationStep();
    }
    EXPECT_EQ(m_doc.GetRunTimeText(), "00:00:06");
    EXPECT_EQ(m_doc.GetTimeText(), "00:00:00"); // 0.15 s simulated
    m_doc.OnSimulationStartStop();              // stop
    m_clock.Advance(60.0);
    m_doc.SimulationStep(); // stopped: counts nothing
    m_clock.Advance(60.0);
    m_doc.OnSimulationStartStop(); // start again
    m_clock.Advance(2.0);
    m_doc.SimulationStep();
    EXPECT_EQ(m_doc.GetRunTimeText(), "00:00:08");
    m_doc.OnSimulationReset();
    EXPECT_EQ(m_doc.GetRunTimeText(), "00:00:00");
}

TEST_F(CQoremuDocStep, RedrawIntervalThrottlesRendering)
{
    m_doc.SetFixedStepMode(true);
    m_doc.SetFixedStep(0.5);
    m_doc.SetRedrawInterval(1, 2.0f);
    m_doc.StartSimulation();
    int aRenders[7];
    for (int& n : aRenders)
    {
        const int nBefore = m_views.m_nRenders;
        m_doc.SimulationStep();
        n = m_views.m_nRenders - nBefore;
    }
    // Accumulator 0, .5, 1, 1.5, 2.0 (not greater), 2.5 -> render and restart.
    const int aExpected[7] = {0, 0, 0, 0, 0, 1, 0};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(aRenders[i], aExpected[i]) << i;
}

// Without the throttle every step of an animated run is drawn; with animation off no step is,
// throttle or not.
TEST_F(CQoremuDocStep, AnimationOffDrawsNoStepAndWithoutTheThrottleEveryStepIsDrawn)
{
    struct
    {
        int bAnimation;
        int bInterval;
        int nRenders;
    } const aCases[] = {{1, 0, 7}, {0, 0, 0}, {0, 1, 0}, {1, 1, 1}};
    m_doc.SetFixedStepMode(true);
    m_doc.SetFixedStep(0.5);
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.bAnimation << c.bInterval);
        m_doc.SetAnimation(c.bAnimation);
        m_doc.SetRedrawInterval(c.bInterval, 2.0f);
        m_doc.OnSimulationReset();
        m_doc.StartSimulation();
        const int nBefore = m_views.m_nRenders;
        for (int i = 0; i < 7; ++i)
            m_doc.SimulationStep();
        EXPECT_EQ(m_views.m_nRenders - nBefore, c.nRenders);
        m_doc.OnSimulationStartStop(); // stop
    }
}

// A device made by a command goes on the lowest layer shown; the model counts as changed and the
// views are redrawn at once unless a run is drawing them anyway (a load made is no device).
TEST_F(CQoremuDocStep, ANewDeviceMarksTheModelAndRedrawsUnlessAnAnimatedRunDrawsIt)
{
    struct
    {
        bool bRunning;
        int bAnimation;
        int bPlacedDevice;
        bool bModified;
        int nRenders;
    } const aCases[] = {
        {false, 1, 1, true, 1},
        {true, 0, 1, true, 1},
        {true, 1, 1, false, 0},
        {false, 1, 0, false, 0},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.bRunning << c.bAnimation << c.bPlacedDevice);
        if (c.bRunning && !m_doc.IsRunning())
            m_doc.StartSimulation();
        else if (!c.bRunning && m_doc.IsRunning())
            m_doc.StopSimulation(1, 0);
        ASSERT_EQ(m_doc.IsRunning(), c.bRunning);
        m_doc.SetAnimation(c.bAnimation);
        m_doc.SetActiveLayers(0x0Cu);
        m_doc.SetModifiedFlag(false);
        const int nBefore = m_views.m_nRenders;
        auto* pNew = new CTestElement("NEW", 0);
        pNew->SetPlacedDevice(c.bPlacedDevice);
        m_doc.AddNewElement(pNew);
        EXPECT_EQ(pNew->GetLayer(), 4u);
        EXPECT_EQ(m_doc.FindElement("NEW"), pNew);
        EXPECT_EQ(m_doc.IsModified(), c.bModified);
        EXPECT_EQ(m_views.m_nRenders - nBefore, c.nRenders);
        m_doc.RemoveElement(pNew, 1);
    }
}

// ---- Reset ----

TEST(CQoremuDocReset, RemovesLoadsByTheFlagAndParentRulesAndResetsTheClock)
{
    CQoremuDoc doc;
    CTestElement* pConveyor = AddTestElement(doc, "CONV", 1);
    CTestElement* pLooseBox = AddTestElement(doc, "BOX1", 2, &testclasses::kBox);
    CTestElement* pKeptBox = AddTestElement(doc, "BOX2", 3, &testclasses::kBox);
    pKeptBox->SetFlagWord(0, 0x100u);
    CTestElement* pHeldPallet = AddTestElement(doc, "PAL1", 4, &testclasses::kPallet);
    pHeldPallet->SetParentDevice(pConveyor);
    CTestElement* pFreePallet = AddTestElement(doc, "PAL2", 5, &testclasses::kPallet);
    CTestElement* pOtherLoad = AddTestElement(doc, "LOAD", 6, &testclasses::kWork);
    pConveyor->SetSelected(1);

    doc.SetFixedStepMode(true);
    doc.SetFixedStep(2.0);
    doc.StartSimulation();
    doc.SimulationStep();
    EXPECT_NE(doc.GetTimeText(), "00:00:00");

    doc.OnSimulationReset();
    EXPECT_FALSE(doc.IsInElementList(pLooseBox));
    EXPECT_TRUE(doc.IsInElementList(pKeptBox));
    EXPECT_FALSE(doc.IsInElementList(pHeldPallet));
    EXPECT_TRUE(doc.IsInElementList(pFreePallet));
    EXPECT_TRUE(doc.IsInElementList(pOtherLoad));
    EXPECT_EQ(pConveyor->m_nResets, 1);
    EXPECT_EQ(pKeptBox->m_nResets, 0); // boxes are not reset
    EXPECT_EQ(pConveyor->IsSelected(), 0);
    EXPECT_EQ(doc.GetTimeText(), "00:00:00");
    EXPECT_EQ(doc.GetDateText(), "01/01/1998");
    EXPECT_EQ(doc.GetRunTimeText(), "00:00:00");
    EXPECT_EQ(doc.GetStepParity(), 0);
    EXPECT_TRUE(doc.IsStartOfRunPending());
    EXPECT_TRUE(doc.IsRunning()); // reset does not change the running flag
}

// The reset's last steps: the three progress tables start again at 1, 0, 0, 0, the model counts
// as changed, and the views hear of the reset; the history of edits is gone.
TEST(CQoremuDocReset, RestartsTheProgressTablesMarksTheModelAndTellsTheViews)
{
    CQoremuDoc doc;
    CRecordingViewHost views;
    doc.SetViewHost(&views);
    CTestElement* pDevice = AddTestElement(doc, "D", 1);
    doc.RecordMove(pDevice);
    pDevice->SetPositionX(5.0f);
    ASSERT_EQ(doc.GetUndoManager()->GetUndoList().size(), 1u);
    for (int nTable = 0; nTable < 3; ++nTable)
        for (int i = 0; i < 4; ++i)
            doc.SetSmallTable(nTable, i, 7);
    doc.SetModifiedFlag(false);

    doc.OnSimulationReset();
    for (int nTable = 0; nTable < 3; ++nTable)
    {
        SCOPED_TRACE(nTable);
        EXPECT_EQ(doc.GetSmallTable(nTable, 0), 1);
        EXPECT_EQ(doc.GetSmallTable(nTable, 1), 0);
        EXPECT_EQ(doc.GetSmallTable(nTable, 2), 0);
        EXPECT_EQ(doc.GetSmallTable(nTable, 3), 0);
    }
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(views.m_strLog, "reset;");
    EXPECT_TRUE(doc.GetUndoManager()->GetUndoList().empty());
    EXPECT_FALSE(doc.IsRunning()); // a stopped model stays stopped
}

// In each sub-step the timers advance first: an element hears of its timer's expiry, with the
// time the sub-step gave it, before it is stepped in that same sub-step.
TEST_F(CQoremuDocStep, TimersExpireBeforeTheElementsOfTheSubStepAreStepped)
{
    struct CTimedElement : CTestElement
    {
        using CTestElement::CTestElement;
        void OnTimerExpired(int nTimerId, double dGained) override
        {
            m_strLog += "T" + std::to_string(nTimerId) + ";";
            m_dGained = dGained;
        }
        std::string m_strLog;
        double m_dGained = -1.0;
    };
    auto* pTimed = new CTimedElement("TIMED", 7);
    pTimed->m_bSteps = true;
    m_doc.AddElement(pTimed, false);
    pTimed->m_onStep = [&](CTestElement&) { pTimed->m_strLog += "S;"; };
    CTimerManager& timers = *m_doc.GetTimerManager();
    const int nTimer = timers.AddTimer(pTimed, 0);
    timers.SetTimerLimit(pTimed, nTimer, 0.15);
    timers.StartTimer(pTimed, nTimer, 0.0, 0);

    m_doc.SetFixedStepMode(true);
    m_doc.SetFixedStep(0.5); // 5 sub-steps of 0.1 s
    m_doc.StartSimulation();
    m_doc.SimulationStep();
    EXPECT_EQ(pTimed->m_strLog, "S;T" + std::to_string(nTimer) + ";S;S;S;S;");
    EXPECT_NEAR(pTimed->m_dGained, 0.1, 1e-9);
}

// ---- Services ----

TEST(CQoremuDocServices, ConvertLocationCode)
{
    struct
    {
        const char* pszCode;
        const char* pszKind;
        bool bResult;
        const char* pszDevice;
        const char* pszLocation;
    } const aCases[] = {
        {"12030405", "SHIPPING", true, "STOCK12", "03-04-05"},
        // Eight bytes of the code page: an area of one double-byte character is the first two.
        {"東030405", "SHIPPING", true, "STOCK東", "03-04-05"},
        {"00000000", "ENTRY", true, "ROUND_ROBIN_01", "0-0-0"},
        {"00000000", "SHIPPING", false, "", ""},
        {"1203040", "ENTRY", false, "", ""},
        {"12345678", "ENTRY", true, "STOCK12", "34-56-78"},
        {"10000000", "ENTRY", true, "ROUND_ROBIN_01", "0-0-0"},
        {"01000000", "ENTRY", true, "ROUND_ROBIN_01", "0-0-0"},
        {"10000000", "SHIPPING", false, "", ""},
        {"01000000", "", false, "", ""},
        {"", "ENTRY", false, "", ""},
    };
    CQoremuDoc doc;
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCode);
        std::string strDevice, strLocation;
        EXPECT_EQ(doc.ConvertLocationCode(c.pszCode, c.pszKind, strDevice, strLocation), c.bResult);
        EXPECT_EQ(strDevice, c.pszDevice);
        EXPECT_EQ(strLocation, c.pszLocation);
    }
}

TEST(CQoremuDocServices, SetClockFromSecondsKeepsTheRunClockOnNegative)
{
    CQoremuDoc doc;
    doc.SetClockFromSeconds(3661, -1);
    EXPECT_EQ(doc.GetTimeText(), "01:01:01");
    EXPECT_EQ(doc.GetRunTimeText(), "00:00:00");
    doc.SetClockFromSeconds(0, 7322);
    EXPECT_EQ(doc.GetRunTimeText(), "02:02:02");
    EXPECT_EQ(doc.GetTimeText(), "00:00:00");
    // A negative run count keeps the run clock that was set, not the one a new document has.
    doc.SetClockFromSeconds(3661, -1);
    EXPECT_EQ(doc.GetTimeText(), "01:01:01");
    EXPECT_EQ(doc.GetRunTimeText(), "02:02:02");
}

// The simulated clock counts whole and part days from day 0 of the date-time origin.
TEST(CQoremuDocServices, SetClockFromSecondsCountsDaysFromTheOrigin)
{
    struct
    {
        int nSeconds;
        const char* pszTime;
        const char* pszDate;
    } const aCases[] = {
        {0, "00:00:00", "12/30/1899"},
        {3661, "01:01:01", "12/30/1899"},
        {86399, "23:59:59", "12/30/1899"},
        {86400 + 3661, "01:01:01", "12/31/1899"},
        {3 * 86400 + 43200, "12:00:00", "01/02/1900"},
    };
    CQoremuDoc doc;
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nSeconds);
        doc.SetClockFromSeconds(c.nSeconds, -1);
        EXPECT_EQ(doc.GetTimeText(), c.pszTime);
        EXPECT_EQ(doc.GetDateText(), c.pszDate);
    }
}

TEST(CQoremuDocServices, FactoriesNameBoxesAndPalletsFromTheRegistry)
{
    CRuntimeRegistry::Global().Add(&testclasses::kBox);
    CRuntimeRegistry::Global().Add(&testclasses::kPallet);
    CQoremuDoc doc;
    CGLElement* pBox = doc.CreateBox();
    CGLElement* pBox2 = doc.CreateBox();
    CGLElement* pPallet = doc.CreatePallet();
    ASSERT_NE(pBox, nullptr);
    ASSERT_NE(pPallet, nullptr);
    EXPECT_EQ(pBox->GetName(), "BOX_00001");
    EXPECT_EQ(pBox2->GetName(), "BOX_00002");
    EXPECT_EQ(pPallet->GetName(), "PALLET_00003");
    EXPECT_EQ(pBox->GetBarCode(), "barcode001");
    EXPECT_EQ(pBox->IsPlacedDevice(), 0);
    EXPECT_EQ(doc.FindElementById(2), pBox2);
}

TEST(CQoremuDocViews, FloorOfHeightAndViewCount)
{
    CQoremuDoc doc;
    doc.SetFloorElevations({0.0, 3.0, 6.0});
    EXPECT_EQ(doc.FloorOfHeight(2.9), 0);
    EXPECT_EQ(doc.FloorOfHeight(3.0), 1);
    EXPECT_EQ(doc.FloorOfHeight(100.0), 2);
    EXPECT_EQ(doc.FloorOfHeight(-0.5), -1);

    CRecordingViewHost views;
    views.m_nViews = 3;
    doc.SetViewHost(&views);
    doc.SetViewCount(1);
    EXPECT_EQ(views.m_strLog, "close3;close2;");
    doc.SetViewCount(3);
    EXPECT_EQ(views.m_nViews, 3);
}

// A device that stops the run with a message brings its floor into view: the document's floor
// and the floor the views are asked to show become the element's.
TEST(CQoremuDocViews, ADeviceMessageSwitchesToTheFloorOfTheElementThatSentIt)
{
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    doc.SetFloorCount(3);
    CRecordingViewHost views;
    doc.SetViewHost(&views);
    CTestElement* pLift = AddTestElement(doc, "LIFT", 1);
    pLift->SetDocument(&doc);
    pLift->SetFloor(3); // counted from 1: the third floor, index 2
    ReportDeviceMessage(pLift, 0, 1, "%s", "waits");
    EXPECT_EQ(messages.GetCount(), 1u);
    EXPECT_EQ(doc.GetCurrentFloor(), 2);
    EXPECT_EQ(views.m_nFloor, 2);
    doc.SetViewHost(nullptr);
}

TEST(CQoremuDocServices, StartStopCommandText)
{
    CQoremuDoc doc;
    bool bChecked = true;
    EXPECT_EQ(doc.OnSimulationStartStopUpdate(bChecked), "开始");
    EXPECT_FALSE(bChecked);
    doc.StartSimulation();
    EXPECT_EQ(doc.OnSimulationStartStopUpdate(bChecked), "停止");
    EXPECT_TRUE(bChecked);
}
