#pragma once

#include <QString>

// The files and folders the program makes hold receipts and password hashes: they are its
// user's alone (0600 and 0700), and a file that must survive a power cut is on the disk, under
// its final name, before the program says it is there.
namespace PrivateFiles
{

// Every file and folder this process makes from now on is its user's alone.
void restrictNewFiles();
// A file or folder made before (by an earlier version) becomes its user's alone.
bool makePrivate(const QString &path);

// Writes the file's data and the folder's entry to the disk.
bool syncFile(const QString &path);
bool syncFolderOf(const QString &path);

// The file under its new name in one step, on the disk with the name: data, rename, folder.
bool renameDurably(const QString &from, const QString &to);

} // namespace PrivateFiles
