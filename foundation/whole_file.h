#pragma once
// Files written whole, with the system's reason when that fails (files
// from outside are read with outside_file).
// The reason is the errno of the very call that failed, taken right after
// it and handed back as the result, never read from errno later, where any
// call in between (of Qt, of a library) may have changed it. Give it to
// file_error for the operator's message.
//
// Writes go to a new temporary file beside the target (see temporary_file),
// are flushed to the disk and then renamed over the target, so the name holds the old file or
// the complete new one, never a part: a full disk fails the write and leaves
// nothing behind.

#include <QByteArray>
#include <QString>

namespace whole_file {

// Replaces the content of `path` with `bytes` as described above; a new
// file gets the usual permissions of a new file, an existing one keeps its
// own. Returns 0, or the reason; nothing is left under a temporary name.
int write(const QString& path, const QByteArray& bytes);

// Whether a new file can be created in the folder of `target`, tried with a
// temporary file that is removed at once: 0, or the reason. Nothing is
// created or changed under `target` itself.
int tryCreatingBeside(const QString& target);

} // namespace whole_file
