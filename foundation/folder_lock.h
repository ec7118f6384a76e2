#pragma once
// A job that only one program may do in a folder at a time: recording its
// day files, sending them to the broker. The lock is a file in the folder
// that the holder keeps locked (flock); the system releases it when the
// holder ends, however it ends, so a crashed program never blocks the next
// one. The file names its holder ("hlc20-station, process 812"), so whoever
// is refused can say who has the folder.

#include <QString>

class FolderLock
{
public:
    // `fileName` inside `folder`.
    FolderLock(QString folder, QString fileName);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // True when this object holds the lock, now or already. False when
    // another holder has it (`holder` then names it, as far as it said) or
    // the lock file cannot be made (`holder` empty, `error` the errno).
    bool acquire(QString* holder = nullptr, int* error = nullptr);
    void release();
    bool held() const { return m_fd >= 0; }

    QString path() const;

private:
    QString m_folder;
    QString m_fileName;
    int m_fd = -1;
};
