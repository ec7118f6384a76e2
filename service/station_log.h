#pragma once
// What hlc20-station has to say goes to standard error, one line per
// message (the journal adds the time). Messages are the same texts the
// panel shows in its boxes; nobody answers them, so a yes/no question is
// answered No and any other gets its default answer; the recorder never
// risks a file on one.
//
// A message repeated word for word is written once until another one comes
// between: a controller that stays away for a day costs one line, not one
// per connection attempt.

#include "foundation/prompter.h"

#include <QString>
#include <cstdio>
#include <mutex>
#include <thread>

class StationLog final : public Prompter
{
public:
    explicit StationLog(std::FILE* out = stderr) : m_out(out) {}

    PromptAnswer ask(const PromptRequest& request) override;
    bool canAnswer() const override { return false; }

    // Any thread.
    void write(const QString& line);

    // While capturing, the calling thread's messages are kept, not written:
    // the caller words them into a line of its own. endCapture() returns
    // what was kept.
    void beginCapture();
    QString endCapture();

private:
    std::mutex m_mutex;
    std::FILE* m_out;
    QString m_last;
    bool m_capturing = false;
    std::thread::id m_capturer;
    QString m_captured;
};
