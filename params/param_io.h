#pragma once
// The editor's device I/O: reading every parameter, writing them, the
// restart command. It runs on the editor's worker thread and touches no grid
// item: what it reads and what it wrote goes to an IoSink, which the window
// carries over to the GUI thread (tests apply it to the model at once).
//
// One register per request; each request is tried nAttempts times (at least
// once) without a pause, and a request that failed every time asks the
// operator: Cancel ends the operation, Try Again repeats the request,
// Continue goes on with the next parameter.

#include "foundation/prompter.h"
#include "hl20dll.h"
#include "params/param_editor_model.h"

#include <atomic>
#include <functional>
#include <optional>

class Clock;
class DeviceLink;
class Prompter;
struct _tagSTRUCT_SETTINGS;

class IoSink
{
public:
    virtual ~IoSink() = default;
    // 0..100; 0 again when the operation ends.
    virtual void progress(int position) = 0;
    // Item `index` holds `value` on the device.
    virtual void readValue(int index, int32_t value) = 0;
    // Item `index` was written.
    virtual void written(int index) = 0;
};

// Applies the reports straight to a model (single-threaded use).
class ModelSink : public IoSink
{
public:
    explicit ModelSink(ParameterEditorModel& model) : m_model(model) {}
    void progress(int position) override { positions.push_back(position); }
    void readValue(int index, int32_t value) override { m_model.applyRead(index, value); }
    void written(int index) override { m_model.applyWritten(index); }

    std::vector<int> positions;

private:
    ParameterEditorModel& m_model;
};

enum class IoOutcome { Completed, Cancelled };

struct ParamIoServices
{
    // nDeviceAddress and nAttempts, read at the moment of use.
    const _tagSTRUCT_SETTINGS& settings;
    const CLanguage& language;
    DeviceLink& link;
    Prompter& prompter;
    Clock& clock;
};

// The restart's pauses: before the command, and the device's silence after it.
struct RestartTiming
{
    uint32_t beforeMs = 500;
    uint32_t afterMs = 2000;
};

class ParameterIo
{
public:
    explicit ParameterIo(const ParamIoServices& services) : m_s(services) {}

    // One holding register, signed 16 bits; nothing after every attempt failed.
    std::optional<int32_t> ReadParameterRegister(uint32_t reg);

    // Reads every item of `model` in grid order. Only the registers and names
    // of the model are used, which never change, so this is safe beside the
    // GUI thread. Continue after a failure leaves the item as it was, its
    // changed mark included: an edit the device never confirmed stays marked.
    // A stop request ends it like Cancel, without asking.
    IoOutcome ReadAllParameters(const ParameterEditorModel& model, IoSink& sink,
                                const std::atomic<bool>* stop = nullptr);
    // Writes `jobs` (ParameterEditorModel::writeJobs) in order; a failure
    // after every attempt asks with text 220, Continue keeps the mark.
    IoOutcome WriteAllParameters(const std::vector<WriteJob>& jobs, int groupCount, IoSink& sink,
                                 const std::atomic<bool>* stop = nullptr);
    // The restart command 88 into register 237, once, between two pauses.
    // Returns the library's result; a failure is told to the operator. A
    // stop request cuts the pauses short (and, before it, the command).
    int RestartDevice(RestartTiming timing = {}, const std::atomic<bool>* stop = nullptr);

private:
    // Keeps the result of a failed request for the message that follows.
    void failed(int result);
    // `message` followed by the text of the last failed request's result.
    QString withLinkResult(const QString& message) const;
    PromptAnswer askFailure(unsigned textId, uint32_t reg, const QString& name);
    // One parameter's request, as the engineer steers it: `request` is
    // repeated while the engineer answers Try Again to a failure. True when
    // it succeeded or the engineer chose Continue; false on Cancel or a stop
    // request.
    bool untilDoneOrSkipped(unsigned failTextId, uint32_t reg, const QString& name,
                            const std::atomic<bool>* stop, const std::function<bool()>& request);
    int attempts() const;

    ParamIoServices m_s;
    int m_lastResult = HL20_IO_ERROR;
    uint32_t m_lastDeviceError = 0;
};
