/*
 * Answers the session's right check and resolves files in the program folder.
 */
#include "Session.h"

#include <QDir>

bool Session::isOrdinaryUser() const
{
    return userRight == OrdinaryUserRight;
}

QString Session::programFile(const QString &name) const
{
    return QDir(programFolder).filePath(name);
}
