#pragma once

// A hidden 640 x 480 freeglut window made current for the drawing benchmarks; false when there is
// no X display (run them under xvfb-run). Made once per process.
bool MakeBenchGlContext();
