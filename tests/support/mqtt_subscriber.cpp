/*
 * Wraps one libmosquitto client whose network loop runs on its own thread. The callbacks reach the
 * subscriber through the userdata pointer and set the subscribed flag or append each message under
 * m_mutex, signalling m_changed; the test thread reads the same state under the same lock. The
 * destructor disconnects, stops the loop and frees the client only when start got as far as
 * creating one.
 */
#include "support/mqtt_subscriber.h"

#include <mosquitto.h>

#include <atomic>
#include <string>
#include <unistd.h>

namespace {
// Numbers the subscribers of this process; together with the process id this gives each one a
// client id of its own.
std::atomic<int> g_clients{0};
} // namespace

MqttSubscriber::MqttSubscriber()
{
    mosquitto_lib_init();
}

MqttSubscriber::~MqttSubscriber()
{
    if (m_mosq) {
        mosquitto_disconnect(m_mosq);
        // Not forced: waits for the loop thread to finish after the disconnect.
        mosquitto_loop_stop(m_mosq, false);
        mosquitto_destroy(m_mosq);
    }
}

bool MqttSubscriber::start(int port, const std::string& filter, const Login& login, int timeoutMs)
{
    m_filter = filter;
    const std::string id =
        "hlc20-test-" + std::to_string(::getpid()) + "-" + std::to_string(++g_clients);
    // clean_session is false, so the broker keeps this id's subscription and its QoS 1 messages
    // across reconnects; this object is the userdata handed to both callbacks.
    m_mosq = mosquitto_new(id.c_str(), false, this);
    if (!m_mosq)
        return false;
    mosquitto_connect_callback_set(m_mosq, &MqttSubscriber::onConnect);
    mosquitto_message_callback_set(m_mosq, &MqttSubscriber::onMessage);
    // Reconnects every second, without growing delay.
    mosquitto_reconnect_delay_set(m_mosq, 1, 1, false);
    if (!login.user.empty())
        mosquitto_username_pw_set(m_mosq, login.user.c_str(), login.password.c_str());
    if (!login.caFile.empty() && mosquitto_tls_set(m_mosq, login.caFile.c_str(), nullptr, nullptr,
                                                   nullptr, nullptr) != MOSQ_ERR_SUCCESS)
        return false;
    if (mosquitto_connect(m_mosq, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS)
        return false;
    if (mosquitto_loop_start(m_mosq) != MOSQ_ERR_SUCCESS)
        return false;
    std::unique_lock lock(m_mutex);
    // Waits for the subscribe sent from onConnect, not just the TCP connect; on a timeout the loop
    // thread keeps running.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [this] { return m_subscribed; });
}

void MqttSubscriber::onConnect(mosquitto* m, void* self, int rc)
{
    auto* s = static_cast<MqttSubscriber*>(self);
    // A refused connect leaves m_subscribed unset, so start times out.
    if (rc != 0)
        return;
    // Again at every connect: the broker keeps the subscription, but
    // asking twice costs nothing.
    if (mosquitto_subscribe(m, nullptr, s->m_filter.c_str(), 1) == MOSQ_ERR_SUCCESS) {
        std::lock_guard lock(s->m_mutex);
        // Set once the subscribe request has been queued, before the broker acknowledges it.
        s->m_subscribed = true;
        s->m_changed.notify_all();
    }
}

void MqttSubscriber::onMessage(mosquitto*, void* self, const mosquitto_message* m)
{
    auto* s = static_cast<MqttSubscriber*>(self);
    MqttMessage msg;
    msg.topic = m->topic;
    // Copied with its length, so zero bytes inside the payload are kept.
    msg.payload.assign(static_cast<const char*>(m->payload), size_t(m->payloadlen));
    msg.qos = m->qos;
    msg.retained = m->retain;
    std::lock_guard lock(s->m_mutex);
    s->m_messages.push_back(std::move(msg));
    s->m_changed.notify_all();
}

std::vector<MqttMessage> MqttSubscriber::messages() const
{
    std::lock_guard lock(m_mutex);
    return m_messages;
}

std::vector<MqttMessage> MqttSubscriber::on(const std::string& topic) const
{
    std::vector<MqttMessage> out;
    // Takes a copy under the lock, then filters it without holding the lock.
    for (const auto& m : messages())
        if (m.topic == topic)
            out.push_back(m);
    return out;
}

bool MqttSubscriber::waitFor(const std::function<bool(const std::vector<MqttMessage>&)>& condition,
                             std::chrono::milliseconds limit) const
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::unique_lock lock(m_mutex);
    while (!condition(m_messages)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // The 50 ms wake-up also notices the deadline when no message arrives.
        m_changed.wait_for(lock, std::chrono::milliseconds(50));
    }
    return true;
}
