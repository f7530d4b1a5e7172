/*
 * Copies the main database file of an open SQLite connection through that connection's own file
 * handle, in blocks of at most 4 MiB. The copy goes into a new file that only its owner may read
 * and write, and that file and its folder are then synced to disk. Any failure removes the partial
 * copy.
 */
#include "SqliteFileCopy.h"

#include "core/base/PrivateFiles.h"

#include <QFile>

#include <sqlite3.h>

namespace SqliteFileCopy
{

bool copy(sqlite3 *connection, const QString &target)
{
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(connection, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        !file || !file->pMethods)
        return false;
    sqlite3_int64 size = 0;
    if (file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        return false;
    QFile copy(target);
    // NewOnly fails when the target already exists, so no file is ever overwritten.
    if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
        return false;
    constexpr sqlite3_int64 Chunk = 4 * 1024 * 1024;
    QByteArray block;
    bool copied = true;
    // A 10 MiB file is read as 4, 4 and 2 MiB, since the last block shrinks to what remains; a
    // size of zero writes an empty file.
    for (sqlite3_int64 at = 0; copied && at < size; at += Chunk) {
        block.resize(qsizetype(std::min(Chunk, size - at)));
        copied = file->pMethods->xRead(file, block.data(), int(block.size()), at) == SQLITE_OK &&
                 copy.write(block) == block.size();
    }
    copied = copied && copy.flush();
    copy.close();
    copied = copied && PrivateFiles::syncFile(target) && PrivateFiles::syncFolderOf(target);
    if (!copied)
        QFile::remove(target);
    return copied;
}

} // namespace SqliteFileCopy
