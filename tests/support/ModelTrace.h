#pragma once

#include <string>
#include <vector>

class CQoremuDoc;

// One line per load on a conveyor, in the model's order: step, load, conveyor and the load's
// position along it. Two runs that give the same lines moved every load alike.
void AppendLoadTrace(CQoremuDoc& doc, int nStep, std::vector<std::string>& trace);
// The trace without the loads' names. A pallet that a blocked pallet source has built and not
// yet handed over is not part of the model and is not saved: a reopened copy builds it anew and
// names it with the next free number, so the loads of the two runs are compared by where they
// are and when, not by their numbers. (A part source saves the box it waits with.)
std::vector<std::string> WithoutLoadNames(const std::vector<std::string>& trace);

// Sets the document to run in fixed steps of dStep seconds (sub-steps of at most dMaxSubStep)
// without an end time, and starts it.
void StartFixedStepRun(CQoremuDoc& doc, double dStep, double dMaxSubStep);
