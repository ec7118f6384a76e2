#pragma once
// The guard that keeps a second panel from starting by accident: two panels
// would fight over the serial port and write the same day files.
//
// It is an advisory lock (flock) on a file in a folder of the current user.
// The system drops the lock with the last descriptor of the process, so a
// panel that crashed or was killed never locks the operator out, and the
// lock is never inherited by programs the panel starts (help viewer, Excel).
//
// Every running panel shares the lock; a normal start must first be able to
// take it alone. So a normal start is refused while any panel runs (also one
// started with "-copy" after the first has ended), and "-copy" always starts.

#include <QString>

class SingleInstanceGuard
{
public:
    static constexpr char16_t kName[] = u"__CPL_HL20_INITIAL_OWNER__";

    // The lock file is `directory`/kName.lock.
    explicit SingleInstanceGuard(QString directory);
    ~SingleInstanceGuard();
    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

    // The current user's runtime folder ($XDG_RUNTIME_DIR), else a private
    // folder of the user that Qt keeps in the temporary folder, else the
    // user's cache folder.
    static QString defaultDirectory();

    // False only when another panel runs and `allowCopies` is false. A lock
    // file that cannot be created or locked at all does not keep the panel
    // from starting: a broken guard must not lock the operator out.
    bool acquire(bool allowCopies);
    // Lets the next panel start; also done by the destructor.
    void release();

    QString lockFilePath() const;

private:
    QString m_directory;
    int m_fd = -1;
};
