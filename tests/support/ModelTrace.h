#pragma once

#include <string>
#include <vector>

class CQoremuDoc;

// One line per load on a conveyor, in the model's order: step, load, conveyor and the load's
// position along it. Two runs that give the same lines moved every load alike.
void AppendLoadTrace(CQoremuDoc& doc, int nStep, std::vector<std::string>& trace);
// The same lines without the loads' names: a run after a reset names its new loads on from the
// model's counter, which the reset keeps, so two runs that reset apart compare by places.
void AppendLoadPlaces(CQoremuDoc& doc, int nStep, std::vector<std::string>& trace);

// Sets the document to run in fixed steps of dStep seconds (sub-steps of at most dMaxSubStep)
// without an end time, and starts it.
void StartFixedStepRun(CQoremuDoc& doc, double dStep, double dMaxSubStep);
// The same, started by the user's start command, which also lets the undo history go.
void StartFixedStepRunByCommand(CQoremuDoc& doc, double dStep, double dMaxSubStep);
