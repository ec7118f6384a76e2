#pragma once
// Making a new or renamed directory entry survive a power loss, not only the
// file's data: the folder itself is flushed to the disk.

#include <QString>

// Flushes the folder that holds `filePath`. A folder that cannot be flushed
// (a file system that does not support it) is no error: the entry is in
// place either way, only not yet certain to outlive a power cut.
void syncFolderOf(const QString& filePath);
