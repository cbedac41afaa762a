/*
 * Checks the order in which a state calls its hooks and how its transition table stores and gives
 * up entries. Logging states and transition actions append to one string, so a single comparison
 * proves both which calls ran and in what order. Fire answers the state that is current
 * afterwards, and the context handed to it reaches the action as that same log. The last test
 * reads and edits tables without firing anything.
 */
#include "kernel/StateNode.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// A state that writes its hook calls into a shared log.
class CLoggingState : public CStateNode
{
public:
    CLoggingState(char cName, std::string* pLog) : m_cName(cName), m_pLog(pLog) {}
    void OnEnter(void*) override { *m_pLog += std::string("enter ") + m_cName + ";"; }
    void OnExit(void*) override { *m_pLog += std::string("exit ") + m_cName + ";"; }
    void OnUnhandled(int nInput, void*) override
    {
        *m_pLog += std::string("unhandled ") + m_cName + std::to_string(nInput) + ";";
    }
    char m_cName;
    // Borrowed, not owned: each test declares the string before its states, so it outlives them.
    std::string* m_pLog;
};

// The cast is unchecked, so a Fire that can reach this action must pass the log string as its
// context.
void Redirect(CStateNode* pState, void* pContext)
{
    *static_cast<std::string*>(pContext) += "action;";
    // Fire looks at m_nLastInput again after the action: with 0 fired, the 1 written here selects
    // the transition to c, although the exit of a has already run.
    pState->m_nLastInput = 1;
}

// Redirects to an input that the state has no transition for.
void RedirectNowhere(CStateNode* pState, void* pContext)
{
    *static_cast<std::string*>(pContext) += "action;";
    pState->m_nLastInput = 9;
}
} // namespace

TEST(CStateNode, UnhandledInputStaysAndCallsOnlyOnUnhandled)
{
    std::string strLog;
    CLoggingState a('a', &strLog), b('b', &strLog);
    a.SetTransition(0, &b);
    EXPECT_EQ(a.Fire(5), &a);
    EXPECT_EQ(strLog, "unhandled a5;");
    EXPECT_EQ(a.m_nLastInput, 5);
}

TEST(CStateNode, TransitionRunsExitThenEnter)
{
    std::string strLog;
    CLoggingState a('a', &strLog), b('b', &strLog);
    a.SetTransition(0, &b);
    a.SetTransition(2, &a); // a self-transition exits and enters the same state
    EXPECT_EQ(a.Fire(0), &b);
    EXPECT_EQ(a.Fire(2), &a);
    EXPECT_EQ(strLog, "exit a;enter b;exit a;enter a;");
}

TEST(CStateNode, SetTransitionReplacesAndAnswersTheOldTarget)
{
    std::string strLog;
    CLoggingState a('a', &strLog), b('b', &strLog), c('c', &strLog);
    EXPECT_EQ(a.SetTransition(1, &b), nullptr);
    EXPECT_EQ(a.SetTransition(1, &c), &b);
    EXPECT_EQ(a.GetTransitions().GetCount(), 1);
    EXPECT_EQ(a.Fire(1), &c);
}

TEST(CStateNode, ActionMayRedirectTheTransition)
{
    std::string strLog;
    CLoggingState a('a', &strLog), b('b', &strLog), c('c', &strLog);
    a.SetTransition(0, &b, &Redirect);
    a.SetTransition(1, &c);
    EXPECT_EQ(a.Fire(0, &strLog), &c);
    EXPECT_EQ(strLog, "exit a;action;enter c;");

    // A redirect to an input without a transition keeps the transition the input chose.
    strLog.clear();
    a.SetTransition(2, &b, &RedirectNowhere);
    EXPECT_EQ(a.Fire(2, &strLog), &b);
    EXPECT_EQ(strLog, "exit a;action;enter b;");
    EXPECT_EQ(a.m_nLastInput, 9);
}

TEST(CStateTransitionTable, GrowsBySixAndRemovesInPlace)
{
    CStateNode s, t;
    for (int i = 0; i < 6; ++i)
        s.SetTransition(i, &t);
    EXPECT_EQ(s.GetTransitions().GetCapacity(), 6);
    // The seventh entry no longer fits the first six places, so the capacity goes to 12; the loop
    // below proves that growing kept the earlier entries and their order.
    s.SetTransition(6, &s);
    EXPECT_EQ(s.GetTransitions().GetCapacity(), 12);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(s.GetTransitions().GetAt(i).nInput, i);

    CStateTransitionTable table;
    table.Add(1, &s, nullptr);
    table.Add(2, &t, nullptr);
    table.Add(3, &s, nullptr);
    EXPECT_EQ(table.Remove(9), nullptr);
    EXPECT_EQ(table.GetCount(), 3);
    EXPECT_EQ(table.Remove(2), &t);
    ASSERT_EQ(table.GetCount(), 2);
    // Input 3 has moved from index 2 to index 1, so an index taken before a removal may name
    // another entry after it.
    EXPECT_EQ(table.GetAt(1).nInput, 3);
    EXPECT_EQ(table.Find(2), nullptr);
}
