#pragma once

#include <QString>

// Who this run works for and where: the program folder it started in and the user it is
// logged in as. The application owns the run's one session; windows read it.
struct Session {
    QString programFolder;
    QString userName;
    QString userRight;

    bool isOrdinaryUser() const;
    // A file of the program folder.
    QString programFile(const QString &name) const;
};

// The right text that makes a user an ordinary user; any other right is an administrator.
inline const QString OrdinaryUserRight = QStringLiteral("普通用户");
