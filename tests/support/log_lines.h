#pragma once
// Catches what the program writes to its log (Qt's messages, standard error
// otherwise) while it lives, from any thread.

#include <QStringList>
#include <QtGlobal>

#include <mutex>

class LogLines
{
public:
    LogLines()
    {
        std::lock_guard lock(s_mutex);
        s_lines.clear();
        m_previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& line) {
                std::lock_guard lock(s_mutex);
                s_lines << line;
            });
    }
    ~LogLines() { qInstallMessageHandler(m_previous); }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    QStringList lines() const
    {
        std::lock_guard lock(s_mutex);
        return s_lines;
    }

private:
    static inline std::mutex s_mutex;
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};
