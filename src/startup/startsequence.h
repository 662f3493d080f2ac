// Main, InitGCNT: the start sequence and the main connection.
#pragma once

#include <QString>

#include <optional>

// The program's start-up: settings, message catalog, main connection, store
// parameters, the ticket issue screen, the user's rights. Returns false when
// start-up stopped and the process is to end.
bool Main();

// Opens MainConnection from the connection string the suite keeps for the
// application id, completing it with the stored password. Ends the process
// when there is no connection string or the connection fails.
bool InitGCNT(const std::optional<QString> &appId = std::nullopt,
              const std::optional<int> &commandTimeout = std::nullopt);
