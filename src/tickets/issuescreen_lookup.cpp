// fmQV310 ticket number look-up: connectLookupHandlers
#include "issuescreen.h"

void fmQV310::connectLookupHandlers() {}
