/*
 * Keeps the program's files private and durable through POSIX calls: umask and chmod set
 * owner-only modes, and open plus fsync push a file's data or a folder's entries to the disk.
 * renameDurably runs these steps in order, so the file's data reaches the disk before its new name
 * does.
 */
#include "PrivateFiles.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

bool syncPath(const QString &path, int flags)
{
    // O_CLOEXEC keeps the descriptor out of any child process started meanwhile; a path that
    // cannot be opened counts as not synced.
    const int descriptor = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool synced = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

} // namespace

namespace PrivateFiles
{

void restrictNewFiles()
{
    ::umask(S_IRWXG | S_IRWXO);
}

bool makePrivate(const QString &path)
{
    const QFileInfo info(path);
    // Folders need the execute bit to be entered, so they get 0700 and files 0600.
    const mode_t mode = info.isDir() ? S_IRWXU : (S_IRUSR | S_IWUSR);
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

bool syncFile(const QString &path)
{
    return syncPath(path, O_RDONLY);
}

bool syncFolderOf(const QString &path)
{
    return syncPath(QFileInfo(path).absolutePath(), O_RDONLY | O_DIRECTORY);
}

bool renameDurably(const QString &from, const QString &to)
{
    // Stops at the first failing step: an unsynced file is not renamed, and a failed rename skips
    // the folder sync.
    return syncFile(from) &&
           std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) ==
               0 &&
           syncFolderOf(to);
}

} // namespace PrivateFiles
