#pragma once
// Binary values of the application profile (section, entry) as the program
// reads and writes them. The file-backed implementation lives with the
// profile file; tests use an in-memory one.

#include <QByteArray>
#include <QString>
#include <optional>

class ProfileStore
{
public:
    virtual ~ProfileStore() = default;
    // The stored bytes, or nothing when the value is missing or unreadable.
    virtual std::optional<QByteArray> readBinary(const QString& section, const QString& entry) = 0;
    // False when the value could not be stored.
    virtual bool writeBinary(const QString& section, const QString& entry,
                             const QByteArray& bytes) = 0;
    // The errno behind the last failed write, for the operator's message;
    // 0 when the system gave none.
    virtual int lastWriteError() const { return 0; }
    // Where the values are kept, for the operator's message (a file's
    // path); empty when there is nothing to show.
    virtual QString location() const { return {}; }
};
