#include "scriptedplatform.h"

#include "startup/appcontext.h"

#include <QDir>

ScriptedPlatform::ScriptedPlatform()
    : m_store(m_temp.path() + QStringLiteral("/settings"))
{
    QDir(m_temp.path()).mkpath(QStringLiteral("EXE"));
    exePath = m_temp.path() + QStringLiteral("/EXE/QV310");
    resetAppContext();
    platform::install(this);
}

ScriptedPlatform::~ScriptedPlatform()
{
    resetAppContext();
    platform::install(nullptr);
}

platform::MsgAnswer ScriptedPlatform::messageBox(const QString &text, platform::MsgIcon icon,
                                                 platform::MsgButtons buttons,
                                                 const QString &title)
{
    const Box box{text, icon, buttons, title};
    boxes.append(box);
    if (onBox)
        onBox(box);
    return answers.isEmpty() ? platform::MsgAnswer::OK : answers.takeFirst();
}

QString ScriptedPlatform::saveFileName(const QString &title, const QString &folder,
                                       const QString &filter, const QString &proposedName)
{
    saveDialogs.append({title, folder, filter, proposedName});
    return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
}

void ScriptedPlatform::endProcess(int code)
{
    ended = true;
    exitCode = code;
}
