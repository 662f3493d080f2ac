// fmQV310 printing: ExecPrintCfgExit, connectPrintHandlers
#include "issuescreen.h"

void fmQV310::ExecPrintCfgExit(bool print)
{
    Q_UNUSED(print);
    SetBrowseMode();
}

void fmQV310::connectPrintHandlers() {}
