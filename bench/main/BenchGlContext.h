#pragma once

// Makes current a GL context in a hidden freeglut window of 640 x 480 for the drawing
// benchmarks; false when there is no X display (run them under xvfb-run).
bool MakeBenchGlContext();

// A lit perspective view of the 640 x 480 window, looking down by 30 degrees at the origin from
// dDistance away and dHeight up.
void SetUpBenchView(double dHeight, double dDistance);
