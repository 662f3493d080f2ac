// fmQV310 entry, saving and deleting: cmdExec_Click, cmdCancel_Click,
// ExecLockEdit, ExecLockRelease, connectEditHandlers
#include "issuescreen.h"

#include "dialogs/messagebar.h"
#include "platform/grid/flexgrid.h"
#include "platform/platform.h"

#include <QPushButton>

void fmQV310::cmdExec_Click()
{
    m_elaMsg->clear();
    platform::current().setMousePointer(platform::MousePointer::Hourglass);
    m_cmdExec->setEnabled(false);
    // Saving a batch and printing with chosen columns take their turn here
    // by mode; until then the button comes back.
    m_cmdExec->setEnabled(true);
    platform::current().setMousePointer(platform::MousePointer::Default);
}

void fmQV310::cmdCancel_Click()
{
    m_elaMsg->clear();
    switch (m_ScreenMode) {
    case ScreenMode::AddNew:
        if (m_fgList->rows() > 1) {
            DataDisp();
            SetBrowseMode();
        } else {
            SetInitMode();
        }
        break;
    case ScreenMode::Update:
        DataDisp();
        ExecLockRelease();
        SetBrowseMode();
        break;
    case ScreenMode::PrintCfg:
        ExecPrintCfgExit(false);
        break;
    default:
        break;
    }
}

// Batches carry no lock of their own: a second workstation may rewrite the
// same batch, and the later rewrite wins.
bool fmQV310::ExecLockEdit()
{
    return true;
}

void fmQV310::ExecLockRelease() {}

void fmQV310::connectEditHandlers() {}
