/*
 * Runs a mosquitto broker for one test. start writes the certificates (with TLS) and a password
 * file into the test's folder, picks a free loopback port, writes mosquitto.conf there and calls
 * launch, which counts the broker as up once the port accepts a connection. restart goes through
 * launch again with the same file and port, so the broker reloads what it persisted in the folder.
 * freeze and thaw pause and resume the process, and publishesReceived reads the packet lines from
 * the shared log.
 */
#include "support/broker_process.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// Binding to port zero makes the kernel pick a free port, which getsockname reads back. The socket
// is then closed, so the port is only known to be free at that moment. The result is 0 if bind or
// getsockname fails.
int freeLoopbackPort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

// Opens a new loopback connection every 10 ms until one succeeds. The deadline is checked after
// each attempt, so even a timeout of 0 makes one connect.
bool portAccepts(int port, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(port));
        const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(s);
        if (ok)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Makes two self-signed CAs and a server certificate signed by the first. The && chain stops at
// the first openssl call that fails, and all their output is appended to openssl.log. Nothing
// signed by the second CA is part of the broker's chain, so a client that trusts only it must
// reject the broker.
bool BrokerProcess::makeCertificates(std::string* error)
{
    const std::string d = m_folder + "/";
    const std::string log = d + "openssl.log";
    {
        std::ofstream san(d + "san.cnf");
        // libmosquitto checks the name it connected to against the DNS
        // names of the certificate, an address too.
        san << "subjectAltName=DNS:localhost,DNS:127.0.0.1,IP:127.0.0.1\n";
    }
    // Elliptic-curve keys: made in milliseconds, unlike RSA.
    const std::vector<std::string> ec = {"-newkey", "ec", "-pkeyopt",
                                         "ec_paramgen_curve:prime256v1", "-nodes"};
    // Every openssl req call gets the EC key options; without -x509 it writes a signing request
    // instead of a self-signed certificate.
    auto req = [&](std::vector<std::string> args) {
        std::vector<std::string> all = {"openssl", "req"};
        all.insert(all.end(), ec.begin(), ec.end());
        all.insert(all.end(), args.begin(), args.end());
        return ChildProcess::run(all, log) == 0;
    };
    const bool ok =
        req({"-x509", "-days", "2", "-subj", "/CN=HLC-20 test CA", "-keyout", d + "ca.key", "-out",
             d + "ca.pem"}) &&
        req({"-x509", "-days", "2", "-subj", "/CN=Another CA", "-keyout", d + "other.key", "-out",
             d + "other-ca.pem"}) &&
        req({"-subj", "/CN=localhost", "-keyout", d + "server.key", "-out", d + "server.csr"}) &&
        ChildProcess::run({"openssl", "x509", "-req", "-days", "2", "-in", d + "server.csr", "-CA",
                           d + "ca.pem", "-CAkey", d + "ca.key", "-CAcreateserial", "-out",
                           d + "server.pem", "-extfile", d + "san.cnf"},
                          log) == 0;
    if (!ok && error)
        *error = "openssl could not make the certificates, see " + log;
    m_caFile = d + "ca.pem";
    m_otherCa = d + "other-ca.pem";
    return ok;
}

bool BrokerProcess::start(const Config& config, std::string* error)
{
    m_config = config;
    // The certificates are made first because the configuration written below names their files.
    if (config.tls && !makeCertificates(error))
        return false;
    const std::string d = m_folder + "/";
    if (!config.user.empty()) {
        ::unlink((d + "passwd").c_str());
        if (ChildProcess::run(
                {"mosquitto_passwd", "-c", "-b", d + "passwd", config.user, config.password},
                d + "passwd.log") != 0) {
            if (error)
                *error = "mosquitto_passwd failed, see " + d + "passwd.log";
            return false;
        }
    }
    // The port is chosen only here, and restart goes through launch alone, so after a restart
    // clients reconnect to the same port.
    m_port = freeLoopbackPort();
    std::ofstream conf(d + "mosquitto.conf");
    // The persistence location in the test's folder is what a restart reloads sessions and queued
    // messages from.
    conf << "per_listener_settings false\n"
         << "listener " << m_port << " 127.0.0.1\n"
         << "allow_anonymous " << (config.user.empty() ? "true" : "false") << "\n"
         << "persistence true\n"
         << "persistence_location " << d << "\n"
         << "log_dest stderr\n"
         << (config.logPackets ? "log_type all\n"
                               : "log_type error\nlog_type warning\nlog_type notice\n"
                                 "log_type information\n")
         << "max_queued_messages 100000\n";
    // Run as root, the broker would change to its own user, which cannot
    // read the test's folder.
    if (::getuid() == 0)
        conf << "user root\n";
    if (!config.user.empty())
        conf << "password_file " << d << "passwd\n";
    if (config.tls)
        conf << "cafile " << d << "ca.pem\ncertfile " << d << "server.pem\nkeyfile " << d
             << "server.key\n";
    // Closing flushes the file, so mosquitto reads it complete.
    conf.close();
    return launch(error);
}

bool BrokerProcess::launch(std::string* error)
{
    // Output is appended to broker.log, so the log holds every run. That is why publishesReceived
    // counts across restarts.
    if (!m_process.start({"mosquitto", "-c", m_folder + "/mosquitto.conf"}, {}, logFile(), error))
        return false;
    if (portAccepts(m_port, 10000))
        return true;
    if (error)
        *error =
            "mosquitto did not listen on port " + std::to_string(m_port) + ", see " + logFile();
    // If nothing listens within 10 s, the broker gets SIGTERM with a 1 s grace before SIGKILL.
    m_process.stop(1000);
    return false;
}

bool BrokerProcess::restart(std::string* error)
{
    // stop waits for the old process to end (SIGKILL after 5 s), which frees the port before it is
    // bound again.
    stop();
    return launch(error);
}

void BrokerProcess::stop()
{
    // A stopped process only acts on SIGTERM after SIGCONT, so the broker is thawed first. Sending
    // SIGCONT to a running broker changes nothing.
    thaw();
    m_process.stop(5000);
}

int BrokerProcess::publishesReceived(const std::string& topic) const
{
    std::ifstream log(logFile());
    const std::string quoted = "'" + topic + "'";
    int n = 0;
    // Each line adds 1 when it has both the PUBLISH text and the quoted topic. For example, topic
    // a/b matches 'a/b' but not 'a/bc'.
    for (std::string line; std::getline(log, line);)
        n += line.find("Received PUBLISH from") != std::string::npos &&
             line.find(quoted) != std::string::npos;
    return n;
}

void BrokerProcess::freeze()
{
    m_process.signal(SIGSTOP);
}

void BrokerProcess::thaw()
{
    m_process.signal(SIGCONT);
}
