#pragma once
// Debian's MQTT broker (mosquitto) for a test: on a free loopback port, in
// a folder of the test's own (configuration, persistence, log), plain or
// with TLS (certificates the test makes with openssl), anonymous or with a
// password file. It can be stopped and started again on the same port with
// what it persisted, to stand for a broker outage.

#include "support/child_process.h"

#include <string>

class BrokerProcess
{
public:
    struct Config
    {
        bool tls = false;
        // User name and password the broker accepts; empty: anonymous.
        std::string user;
        std::string password;
        // Every packet in the log ("Received PUBLISH from ... (d0, q1 ...").
        bool logPackets = false;
    };

    // `folder` must exist and outlive the broker.
    explicit BrokerProcess(std::string folder) : m_folder(std::move(folder)) {}
    ~BrokerProcess() { stop(); }

    bool start(const Config& config, std::string* error);
    // Same port, same configuration, the persisted sessions and messages.
    bool restart(std::string* error);
    // SIGTERM: the broker saves its state and ends.
    void stop();
    // SIGSTOP / SIGCONT: a broker that is there but answers nothing.
    void freeze();
    void thaw();

    int port() const { return m_port; }
    pid_t pid() const { return m_process.pid(); }
    const std::string& caFile() const { return m_caFile; }       // signed the broker's certificate
    const std::string& otherCaFile() const { return m_otherCa; } // signed nothing of it
    std::string logFile() const { return m_folder + "/broker.log"; }
    // PUBLISH packets the broker received on `topic`, from the log
    // (logPackets), across restarts.
    int publishesReceived(const std::string& topic) const;

private:
    bool makeCertificates(std::string* error);
    bool launch(std::string* error);

    std::string m_folder;
    Config m_config;
    ChildProcess m_process;
    int m_port = 0;
    std::string m_caFile;
    std::string m_otherCa;
};

// A free TCP port on 127.0.0.1 (free when asked; the caller binds it soon).
int freeLoopbackPort();
// True once something accepts connections on 127.0.0.1:`port`.
bool portAccepts(int port, int timeoutMs);
