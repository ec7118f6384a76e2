#pragma once
// The control room of a test: a client of its own on libmosquitto that
// subscribes to a topic filter and keeps every message it receives. Its
// session is kept by the broker (a fixed client id, no clean start), so a
// broker restarted with its persistence still delivers what was published
// for it while it was reconnecting.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct mosquitto;

struct MqttMessage
{
    std::string topic;
    std::string payload;
    int qos = 0;
    bool retained = false;
};

class MqttSubscriber
{
public:
    MqttSubscriber();
    ~MqttSubscriber();
    MqttSubscriber(const MqttSubscriber&) = delete;
    MqttSubscriber& operator=(const MqttSubscriber&) = delete;

    struct Login
    {
        std::string user;
        std::string password;
        std::string caFile; // TLS when not empty
    };

    // Connects to 127.0.0.1:`port` and subscribes to `filter` with QoS 1.
    // False when it did not get there within `timeoutMs`.
    bool start(int port, const std::string& filter, const Login& login = {}, int timeoutMs = 10000);

    std::vector<MqttMessage> messages() const;
    // The messages of one topic, in the order received.
    std::vector<MqttMessage> on(const std::string& topic) const;
    // Waits until `condition` holds for the messages received (checked at
    // every message and every 50 ms). It runs under the subscriber's lock:
    // it must look at its argument, not call back into the subscriber.
    bool waitFor(const std::function<bool(const std::vector<MqttMessage>&)>& condition,
                 std::chrono::milliseconds limit = std::chrono::seconds(20)) const;

private:
    static void onConnect(mosquitto*, void*, int);
    static void onMessage(mosquitto*, void*, const struct mosquitto_message*);

    mosquitto* m_mosq = nullptr;
    std::string m_filter;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<MqttMessage> m_messages;
    bool m_subscribed = false;
};
