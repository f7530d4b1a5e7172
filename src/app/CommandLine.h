#pragma once

#include <QString>
#include <QStringList>

// What the command line asks of this run: start the program, or print something and end.
struct CommandLine {
    enum class Action {
        Run,
        Exit,
        UseServer,
        SetupServer,
        UseLocal,
        CopyToServer,
        VerifyLog,
        NewLogKey
    };

    Action action = Action::Run;
    int exitStatus = 0;
    QString output; // for standard output
    QString errors; // for standard error
    // Started from the desktop's launcher: work in the clerk's data folder.
    bool desktop = false;
    // The libpq connection string of UseServer, SetupServer and CopyToServer.
    QString server;

    // The arguments as the application left them (Qt's own options taken out), program first.
    static CommandLine parse(const QStringList &arguments);
    // The clerk's data folder: zhelvo in the desktop's data folder ($XDG_DATA_HOME).
    static QString desktopDataFolder();
};
