// InitGCNT: the main connection at start-up.
#pragma once

#include <QString>

#include <optional>

// Opens MainConnection from the connection string the suite keeps for the
// application id, completing it with the stored password. Ends the process
// when there is no connection string or the connection fails.
bool InitGCNT(const std::optional<QString> &appId = std::nullopt,
              const std::optional<int> &commandTimeout = std::nullopt);
