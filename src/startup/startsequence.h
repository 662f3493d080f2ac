// Main: the start sequence.
#pragma once

// The program's start-up: settings, message catalog, main connection, store
// parameters, the ticket issue screen, the user's rights. Returns false when
// start-up stopped and the process is to end.
bool Main();
