// AppContext, StoreParams, app, resetAppContext: the process-wide record.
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

void resetAppContext()
{
    if (g_context) {
        // Queries must go before the connections they run on.
        g_context->MsgCommand = QSqlQuery();
    }
    g_context = std::make_unique<AppContext>();
}
