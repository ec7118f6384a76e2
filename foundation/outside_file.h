#pragma once
// Files that somebody else may have put in our place: the profile, parameter
// files, day files. Whatever stands at the name is taken as hostile until
// checked: opening never waits (a pipe would block until somebody writes into
// it, a device may never answer), and anything but a regular file is refused
// with a reason the operator can act on.

#include <QByteArray>
#include <QString>

namespace outside_file {

// Opens the file at `path` with `flags` (O_RDONLY, O_RDWR, or O_WRONLY with
// O_CREAT for a file the operator chose to write), without waiting and
// without handing the descriptor to child processes. Returns the descriptor,
// or -1 with errno set: EISDIR for a folder, EINVAL for a pipe, socket or
// device, ENXIO for a pipe opened for writing that nobody reads, else the
// failing call's reason.
int open(const QString& path, int flags);

// Reads the regular file at `path` whole, but never more than `limit` + 1
// bytes, so that a caller sees a file larger than it accepts without holding
// it. Returns 0, or the reason as open() gives it (ENOENT for a missing
// file); `bytes` is then empty.
int read(const QString& path, qint64 limit, QByteArray* bytes);

} // namespace outside_file
