#pragma once
// One MQTT client on Debian's libmosquitto, driven by the thread that owns
// it: connect() starts a non-blocking connect, step() waits for the socket
// (and for a wake-up descriptor of the owner's) and does the reading and
// writing, and every callback runs inside step() on that same thread. No
// thread of libmosquitto's own is started, so reconnecting, its pauses and
// the end of the client are all the owner's decisions.
//
// Messages handed to publish() with QoS 1 stay in libmosquitto's queue
// until the broker acknowledges them; after a lost connection the next
// connect sends the unacknowledged ones again (marked as duplicates), so
// the owner must not publish them a second time.

#include "foundation/mqtt_settings.h"

#include <QByteArray>
#include <QString>
#include <functional>

struct mosquitto;

class MqttClient
{
public:
    // What libmosquitto told, on the owner's thread.
    struct Callbacks
    {
        // The broker accepted (code 0) or refused the connection; codes are
        // those of the CONNACK (MQTT 3.1.1) or its reason code (MQTT 5).
        std::function<void(int code)> connack;
        // The connection ended; `error` is libmosquitto's error code, 0
        // when the owner disconnected, and `systemError` the errno behind
        // MOSQ_ERR_ERRNO.
        std::function<void(int error, int systemError)> disconnected;
        // The broker acknowledged message `mid` (QoS 1), or a QoS 0
        // message left.
        std::function<void(int mid)> published;
    };

    explicit MqttClient(Callbacks callbacks);
    ~MqttClient();
    MqttClient(const MqttClient&) = delete;
    MqttClient& operator=(const MqttClient&) = delete;

    // Creates the client for `settings` with its last will (`willTopic`,
    // `willPayload`, retained, QoS 1). False, with `error` in words, when
    // libmosquitto refused an option (a CA file it cannot load).
    bool configure(const MqttSettings& settings, const QString& willTopic,
                   const QByteArray& willPayload, QString* error);
    // User name and password for the next connect; the password is copied
    // by libmosquitto and not kept here.
    void setLogin(const QString& user, const QByteArray& password);

    // Starts connecting. False when it failed at once (`error` is
    // libmosquitto's code, `systemError` the errno behind MOSQ_ERR_ERRNO);
    // callbacks report the rest.
    bool connect(int* error, int* systemError);
    // Waits up to `timeoutMs` for the socket or for `wakeFd` to be ready,
    // then does what the socket allows and the keep-alive needs.
    void step(int timeoutMs, int wakeFd);
    // Asks the broker to end the session cleanly (the last will is not sent).
    void disconnect();
    // False when libmosquitto did not take the message (`error` its code).
    bool publish(const QByteArray& topic, const QByteArray& payload, int qos, bool retain, int* mid,
                 int* error);

    // A socket exists: connecting or connected.
    bool hasSocket() const;
    // The last error line libmosquitto logged (TLS failures say why there).
    const QString& lastLogError() const { return m_lastLogError; }

    // Texts of libmosquitto's codes, in English; MOSQ_ERR_ERRNO is told by
    // `systemError`.
    static QString errorText(int error, int systemError = 0);

private:
    static void onConnect(mosquitto*, void* self, int code);
    static void onDisconnect(mosquitto*, void* self, int error);
    static void onPublish(mosquitto*, void* self, int mid);
    static void onLog(mosquitto*, void* self, int level, const char* text);

    Callbacks m_callbacks;
    mosquitto* m_mosq = nullptr;
    QByteArray m_host;
    int m_port = 0;
    bool m_everConnected = false;
    QString m_lastLogError;
};
