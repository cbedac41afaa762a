#pragma once

// The simulation error: thrown from inside a simulation sub-step to end the current step at
// once. Only the document's step catches it; everything the devices did before the throw stays.
struct SIM_ERR
{
    int m_nCode = -1; // -1 for every stop the program throws
};
