#pragma once

// Makes current a GL context in a hidden freeglut window of 640 x 480 for the drawing
// benchmarks; false when there is no X display (run them under xvfb-run).
bool MakeBenchGlContext();
