#pragma once

#include "workers/WorkerHandlingTables.h"

// The rows the location commands (stock cells addressed by bank, bay and level) add to the
// worker's two keyword tables.
void AddLocationStartRows(CWorkerStartTable& table);
void AddLocationArrivalRows(CWorkerArrivalTable& table);
// The rows of the query commands (answers into the worker's variables).
void AddQueryStartRows(CWorkerStartTable& table);
