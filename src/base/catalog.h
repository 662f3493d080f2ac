// InitMsgDB, LocalMsg, ZEDOZ: the message catalog.
#pragma once

#include <QString>

#include <optional>

// The suite's message catalog: texts looked up by key, with up to three
// placeholders "%%1".."%%3". A key the catalog lacks comes back as itself;
// with no catalog every lookup gives the empty text.
bool InitMsgDB();

QString LocalMsg(const QString &key, const std::optional<QString> &text1 = std::nullopt,
                 const std::optional<QString> &text2 = std::nullopt,
                 const std::optional<QString> &text3 = std::nullopt);
// The same lookup, trapped under its own label.
QString ZEDOZ(const QString &key, const std::optional<QString> &text1 = std::nullopt,
              const std::optional<QString> &text2 = std::nullopt,
              const std::optional<QString> &text3 = std::nullopt);
