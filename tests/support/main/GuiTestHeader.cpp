// Carries the precompiled header that the GUI test programs share: the Qt and core headers
// compiled once at the tests' optimisation level.
