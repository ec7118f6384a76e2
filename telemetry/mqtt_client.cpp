#include "telemetry/mqtt_client.h"

#include <mosquitto.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <poll.h>

namespace {

// Keep-alive: a dead broker or a dead route is noticed within 1.5 times
// this, and a quiet station costs one ping in this time.
constexpr int kKeepAliveSeconds = 30;

void initialiseLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        mosquitto_lib_init();
        // A broker that closes the connection while TLS is writing to it
        // would otherwise end the whole program with SIGPIPE; the write
        // fails with EPIPE instead and the client reconnects.
        std::signal(SIGPIPE, SIG_IGN);
    });
}

} // namespace

MqttClient::MqttClient(Callbacks callbacks) : m_callbacks(std::move(callbacks))
{
    initialiseLibrary();
}

MqttClient::~MqttClient()
{
    if (m_mosq)
        mosquitto_destroy(m_mosq);
}

bool MqttClient::configure(const MqttSettings& s, const QString& willTopic,
                           const QByteArray& willPayload, QString* error)
{
    const auto fail = [error](int code) {
        const int cause = errno;
        if (error)
            *error = errorText(code, cause);
        return false;
    };
    if (m_mosq)
        mosquitto_destroy(m_mosq);
    // A clean session with an id of libmosquitto's choosing: nothing is
    // kept for the station at the broker between connections, and two
    // programs of one station never throw each other out.
    m_mosq = mosquitto_new(nullptr, true, this);
    if (!m_mosq)
        return fail(errno == ENOMEM ? MOSQ_ERR_NOMEM : MOSQ_ERR_ERRNO);
    mosquitto_connect_callback_set(m_mosq, &MqttClient::onConnect);
    mosquitto_disconnect_callback_set(m_mosq, &MqttClient::onDisconnect);
    mosquitto_publish_callback_set(m_mosq, &MqttClient::onPublish);
    mosquitto_log_callback_set(m_mosq, &MqttClient::onLog);

    int rc = mosquitto_int_option(m_mosq, MOSQ_OPT_PROTOCOL_VERSION,
                                  s.protocol == MqttSettings::Protocol::V5 ? MQTT_PROTOCOL_V5
                                                                           : MQTT_PROTOCOL_V311);
    if (rc == MOSQ_ERR_SUCCESS)
        rc = mosquitto_int_option(m_mosq, MOSQ_OPT_TCP_NODELAY, 1);
    if (rc == MOSQ_ERR_SUCCESS && s.tls) {
        if (!s.caFile.isEmpty()) {
            const QByteArray ca = s.caFile.toLocal8Bit();
            rc = mosquitto_tls_set(m_mosq, ca.constData(), nullptr, nullptr, nullptr, nullptr);
        } else {
            rc = mosquitto_int_option(m_mosq, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
        }
    }
    if (rc == MOSQ_ERR_SUCCESS) {
        const QByteArray topic = willTopic.toUtf8();
        rc = mosquitto_will_set(m_mosq, topic.constData(), int(willPayload.size()),
                                willPayload.constData(), 1, true);
    }
    if (rc != MOSQ_ERR_SUCCESS)
        return fail(rc);
    m_host = s.host.toUtf8();
    m_port = s.effectivePort();
    m_everConnected = false;
    return true;
}

void MqttClient::setLogin(const QString& user, const QByteArray& password)
{
    if (!m_mosq)
        return;
    if (user.isEmpty()) {
        mosquitto_username_pw_set(m_mosq, nullptr, nullptr);
        return;
    }
    const QByteArray name = user.toUtf8();
    mosquitto_username_pw_set(m_mosq, name.constData(),
                              password.isNull() ? nullptr : password.constData());
}

bool MqttClient::connect(int* error, int* systemError)
{
    if (!m_mosq) {
        if (error)
            *error = MOSQ_ERR_INVAL;
        return false;
    }
    m_lastLogError.clear();
    // The first time with the address, later with what libmosquitto kept,
    // so that the messages it still holds for the broker go out again.
    const int rc = m_everConnected ? mosquitto_reconnect_async(m_mosq)
                                   : mosquitto_connect_async(m_mosq, m_host.constData(), m_port,
                                                             kKeepAliveSeconds);
    const int cause = errno;
    if (rc == MOSQ_ERR_SUCCESS) {
        m_everConnected = true;
        return true;
    }
    if (error)
        *error = rc;
    if (systemError)
        *systemError = rc == MOSQ_ERR_ERRNO ? cause : 0;
    return false;
}

void MqttClient::step(int timeoutMs, int wakeFd)
{
    pollfd fds[2];
    nfds_t count = 0;
    const int sock = m_mosq ? mosquitto_socket(m_mosq) : -1;
    if (sock >= 0) {
        fds[count++] = {sock, short(POLLIN | (mosquitto_want_write(m_mosq) ? POLLOUT : 0)), 0};
    }
    if (wakeFd >= 0)
        fds[count++] = {wakeFd, POLLIN, 0};
    if (::poll(fds, count, timeoutMs) < 0 && errno != EINTR)
        return;
    if (sock < 0)
        return;
    const short ready = fds[0].revents;
    if (ready & (POLLIN | POLLERR | POLLHUP))
        mosquitto_loop_read(m_mosq, 1);
    // A connect in progress completes on the first write; a publish made
    // since the poll may have left bytes behind.
    if (mosquitto_socket(m_mosq) >= 0 && ((ready & POLLOUT) || mosquitto_want_write(m_mosq)))
        mosquitto_loop_write(m_mosq, 1);
    if (mosquitto_socket(m_mosq) >= 0)
        mosquitto_loop_misc(m_mosq);
}

void MqttClient::disconnect()
{
    if (m_mosq)
        mosquitto_disconnect(m_mosq);
}

bool MqttClient::publish(const QByteArray& topic, const QByteArray& payload, int qos, bool retain,
                         int* mid, int* error)
{
    const int rc = m_mosq ? mosquitto_publish(m_mosq, mid, topic.constData(), int(payload.size()),
                                              payload.constData(), qos, retain)
                          : MOSQ_ERR_NO_CONN;
    if (rc == MOSQ_ERR_SUCCESS)
        return true;
    if (error)
        *error = rc;
    return false;
}

bool MqttClient::hasSocket() const
{
    return m_mosq && mosquitto_socket(m_mosq) >= 0;
}

QString MqttClient::errorText(int error, int systemError)
{
    if (error == MOSQ_ERR_ERRNO && systemError != 0)
        return QString::fromLocal8Bit(std::strerror(systemError));
    return QString::fromUtf8(mosquitto_strerror(error));
}

void MqttClient::onConnect(mosquitto*, void* self, int code)
{
    auto* c = static_cast<MqttClient*>(self);
    if (c->m_callbacks.connack)
        c->m_callbacks.connack(code);
}

void MqttClient::onDisconnect(mosquitto*, void* self, int error)
{
    // The failed system call is the last one before this callback.
    const int cause = errno;
    auto* c = static_cast<MqttClient*>(self);
    if (c->m_callbacks.disconnected)
        c->m_callbacks.disconnected(error, error == MOSQ_ERR_ERRNO ? cause : 0);
}

void MqttClient::onPublish(mosquitto*, void* self, int mid)
{
    auto* c = static_cast<MqttClient*>(self);
    if (c->m_callbacks.published)
        c->m_callbacks.published(mid);
}

void MqttClient::onLog(mosquitto*, void* self, int level, const char* text)
{
    // Only errors are kept: a TLS failure names its cause here and nowhere
    // else. Nothing libmosquitto logs contains the password.
    if (level == MOSQ_LOG_ERR && text)
        static_cast<MqttClient*>(self)->m_lastLogError = QString::fromUtf8(text);
}
