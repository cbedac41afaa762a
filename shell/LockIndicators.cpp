#include "shell/LockIndicators.h"

#include <QGuiApplication>

// Last: the X headers define short macro names that clash with Qt's.
#include <X11/XKBlib.h>

unsigned ReadLockIndicators()
{
    auto* pX11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                    : nullptr;
    Display* pDisplay = pX11 != nullptr ? pX11->display() : nullptr;
    if (pDisplay == nullptr)
        return 0;
    // The indicators' numbers are looked up once per display, so that a reading is one request.
    static Display* pKnownDisplay = nullptr;
    static int anIndex[3] = {-1, -1, -1};
    if (pKnownDisplay != pDisplay)
    {
        static const char* const aszNames[3] = {"Caps Lock", "Num Lock", "Scroll Lock"};
        for (int i = 0; i < 3; ++i)
        {
            int nIndex = -1;
            const Atom name = XInternAtom(pDisplay, aszNames[i], False);
            if (!XkbGetNamedIndicator(pDisplay, name, &nIndex, nullptr, nullptr, nullptr))
                nIndex = -1;
            anIndex[i] = nIndex;
        }
        pKnownDisplay = pDisplay;
    }
    unsigned nState = 0;
    if (XkbGetIndicatorState(pDisplay, XkbUseCoreKbd, &nState) != Success)
        return 0;
    unsigned nLocks = 0;
    for (int i = 0; i < 3; ++i)
        if (anIndex[i] >= 0 && anIndex[i] < 32 && (nState >> anIndex[i]) & 1u)
            nLocks |= 1u << i;
    return nLocks;
}
