// app, resetAppContext, releaseAppContext: the one process-wide record.

#include "appcontext.h"

#include <memory>

namespace {
std::unique_ptr<AppContext> g_context;
}

AppContext &app()
{
    if (!g_context)
        g_context = std::make_unique<AppContext>();
    return *g_context;
}

void releaseAppContext()
{
    if (!g_context)
        return;
    // Queries before the connections they run on; connections while Qt's
    // database registry still exists, which a static record would outlive.
    g_context->MsgCommand = QSqlQuery();
    g_context->MsgConnection.reset();
    g_context->MainConnection.reset();
    g_context.reset();
}

void resetAppContext()
{
    releaseAppContext();
    g_context = std::make_unique<AppContext>();
}
