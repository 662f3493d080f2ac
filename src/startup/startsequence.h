// Main: the start sequence.
#pragma once

// The program's start-up: settings, message catalog, main connection, store
// parameters, the ticket issue screen, the user's rights. Returns false when
// start-up stopped and the process is to end.
bool Main();

// The way out of every run, before the application object ends: deletes the
// screen, closes the connections, frees the process-wide record and gives up
// the single-instance lock.
void EndMain();
