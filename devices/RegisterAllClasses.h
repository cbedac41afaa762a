#pragma once

// Registers every serializable class of the simulation core with the global registry, layer by
// layer from the platform up. Called once at start-up by each program, tool, benchmark and test
// main before any model is made or read; safe to call again.
void RegisterAllClasses();
