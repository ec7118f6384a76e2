#pragma once
// Temporary files of our own, made beside the file they will become:
//
//   .<target's name>.<process id>.<random>.tmp
//
// A name somebody could guess is never followed: the file is created new
// (O_EXCL, which also refuses a symbolic link at the name, and O_NOFOLLOW),
// so a link planted there cannot redirect the write to another file. The
// process id in the name lets a later start tell the leftovers of a process
// that was killed from the files of one still writing.

#include <QString>

#include <sys/types.h>

namespace temporary_file {

// Creates an empty file of the naming above in the folder of `target`, open
// for reading and writing, with `mode` (less the umask). Returns the
// descriptor with `name` set, or -1 with errno set.
int createBeside(const QString& target, mode_t mode, QString* name);

// Removes from `folder` the temporary files of the naming above whose
// process has ended, and the day files' temporaries of the older naming
// (".DDMMYYYY.db.<pid>.tmp") likewise. Only regular files and symbolic links
// are removed (a link itself, never what it points to). Returns how many were
// removed.
int removeStale(const QString& folder);

} // namespace temporary_file
