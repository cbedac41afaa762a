#pragma once

// The lock keys whose indicators the status bar shows, as bits.
enum : unsigned
{
    LOCK_CAPS = 0x1,
    LOCK_NUM = 0x2,
    LOCK_SCROLL = 0x4,
};

// The lock keys that are on, as the keyboard indicators of the window system show them; none
// where the window system tells none.
unsigned ReadLockIndicators();
