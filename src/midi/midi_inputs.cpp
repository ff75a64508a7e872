#include "midi/midi_inputs.h"

#include <signal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>

#include <RtMidi.h>
#include <QMetaObject>
#include <QTimer>

#include "base/system_log.h"

namespace rz {
namespace {

// Often enough that a pedal plugged in again works at once, seldom enough to cost nothing.
constexpr int kPollMs = 500;
// A system that cannot be reached (no JACK server, no sequencer device) is asked again this
// seldom, since every try is a connection and its library's complaint on standard error.
constexpr std::chrono::seconds kRetryUnreachable{10};
constexpr const char* kClientName = "Rehearza";
constexpr unsigned kRingSize = 256;  // messages: more than a pedal or a sweep sends in a look

// Errors and warnings of RtMidi reach the log once per kind of complaint, not on stderr.
void onError(RtMidiError::Type type, const std::string& text, void* unreachable) {
    if (unreachable != nullptr &&
        (type == RtMidiError::WARNING || type == RtMidiError::DRIVER_ERROR)) {
        *static_cast<bool*>(unreachable) = true;
    }
    if (type != RtMidiError::WARNING && type != RtMidiError::DEBUG_WARNING) {
        systemLog("MIDI: " + text);
    }
}

// The single-producer, single-consumer ring of one input: RtMidi's thread pushes, the GUI
// thread pops; each index is written by one side only.
class MessageRing {
public:
    bool push(const MidiMessage& message) {
        const unsigned tail = tail_.load(std::memory_order_relaxed);
        const unsigned next = (tail + 1) % kRingSize;
        if (next == head_.load(std::memory_order_acquire)) {
            return false;  // full: the message is dropped rather than waited for
        }
        ring_[tail] = message;
        tail_.store(next, std::memory_order_release);
        return true;
    }
    bool pop(MidiMessage* message) {
        const unsigned head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) {
            return false;
        }
        *message = ring_[head];
        head_.store((head + 1) % kRingSize, std::memory_order_release);
        return true;
    }

private:
    std::array<MidiMessage, kRingSize> ring_{};
    std::atomic<unsigned> head_{0};
    std::atomic<unsigned> tail_{0};
};

std::vector<std::string> portNames(RtMidiIn& in) {
    std::vector<std::string> names;
    const unsigned count = in.getPortCount();
    for (unsigned i = 0; i < count; ++i) {
        names.push_back(in.getPortName(i));
    }
    return names;
}

}  // namespace

// A client of one system that only lists its inputs, kept so that each look is not a new
// connection; made again after kRetryUnreachable when its system could not be reached.
struct MidiInputs::Lister {
    RtMidi::Api api;
    std::unique_ptr<RtMidiIn> client;
    bool unreachable = false;
    std::chrono::steady_clock::time_point nextTry{};
};

struct MidiInputs::Port {
    MidiInputs* owner = nullptr;
    QString name;
    RtMidi::Api api = RtMidi::UNSPECIFIED;
    MessageRing ring;
    bool unreachable = false;
    std::unique_ptr<RtMidiIn> in;  // destroyed first: its thread stops calling back
};

MidiInputs::MidiInputs(QObject* parent) : QObject(parent), poll_(new QTimer(this)) {
    // A JACK server that ends while its clients are open has them write to its closed socket;
    // the signal that raises must not end the player with it. Nothing here relies on it.
    struct sigaction current {};
    if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
        ::signal(SIGPIPE, SIG_IGN);
    }
    std::vector<RtMidi::Api> apis;
    RtMidi::getCompiledApi(apis);
    // JACK first: where its server runs, the sequencer's ports are bridged into it as well.
    for (const RtMidi::Api api : {RtMidi::UNIX_JACK, RtMidi::LINUX_ALSA}) {
        if (std::find(apis.begin(), apis.end(), api) != apis.end()) {
            listers_.push_back(std::make_unique<Lister>(Lister{api, nullptr, false, {}}));
        }
    }
    poll_->setInterval(kPollMs);
    connect(poll_, &QTimer::timeout, this, &MidiInputs::refresh);
}

MidiInputs::~MidiInputs() {
    open_.clear();  // every reader stopped before the rest goes
}

void MidiInputs::setChoice(const QString& choice) {
    choice_ = choice;
    if (choice.isEmpty() && !open_.empty()) {
        open_.clear();
        emit openChanged();
    }
    pace();
}

void MidiInputs::setListing(bool listing) {
    listing_ = listing;
    pace();
}

void MidiInputs::pace() {
    if (choice_.isEmpty() && !listing_) {
        poll_->stop();
        return;
    }
    refresh();
    if (!poll_->isActive()) {
        poll_->start();
    }
}

QStringList MidiInputs::openPorts() const {
    QStringList names;
    for (const auto& port : open_) {
        names.append(port->name);
    }
    return names;
}

void MidiInputs::refresh() {
    const auto now = std::chrono::steady_clock::now();
    QStringList found;
    for (const auto& lister : listers_) {
        if (!lister->client && now >= lister->nextTry) {
            try {
                lister->unreachable = false;
                lister->client = std::make_unique<RtMidiIn>(lister->api, kClientName);
                lister->client->setErrorCallback(&onError, &lister->unreachable);
            } catch (const RtMidiError& error) {
                lister->client.reset();
                lister->nextTry = now + kRetryUnreachable;
            }
        }
        if (!lister->client) {
            continue;
        }
        for (const std::string& name : portNames(*lister->client)) {
            const QString port = QString::fromStdString(name);
            if (!found.contains(port)) {
                found.append(port);
                systemOf_.insert(port, static_cast<int>(lister->api));
            }
        }
        if (lister->unreachable) {
            lister->client.reset();
            lister->nextTry = now + kRetryUnreachable;
        }
    }
    // An input gone is closed, so that it is opened afresh when it comes back; so is one no
    // longer chosen.
    const auto closedCount = open_.size();
    std::erase_if(open_, [&](const std::unique_ptr<Port>& port) {
        return !found.contains(port->name) || port->unreachable ||
               (choice_ != QLatin1String(kEveryInput) && choice_ != port->name);
    });
    const bool closed = open_.size() != closedCount;
    if (found != ports_) {
        ports_ = found;
        emit portsChanged(ports_);
    }
    const auto before = open_.size();
    openWanted();
    if (closed || open_.size() != before) {
        emit openChanged();
    }
}

void MidiInputs::openWanted() {
    for (const QString& name : ports_) {
        if (choice_.isEmpty() || (choice_ != QLatin1String(kEveryInput) && choice_ != name)) {
            continue;
        }
        if (openPorts().contains(name)) {
            continue;
        }
        // Opened through the system that lists it, so that no other is asked in vain.
        for (const auto& lister : listers_) {
            if (systemOf_.value(name) != static_cast<int>(lister->api)) {
                continue;
            }
            auto port = std::make_unique<Port>();
            port->owner = this;
            port->name = name;
            port->api = lister->api;
            try {
                port->in = std::make_unique<RtMidiIn>(lister->api, kClientName);
                port->in->setErrorCallback(&onError, &port->unreachable);
                // The index is looked up by this client itself: the list may have moved since.
                const std::vector<std::string> names = portNames(*port->in);
                const auto at = std::find(names.begin(), names.end(), name.toStdString());
                if (at == names.end() || port->unreachable) {
                    continue;
                }
                port->in->ignoreTypes(true, true, true);  // system exclusive, clock, sensing
                port->in->setCallback(&MidiInputs::onMessage, port.get());
                port->in->openPort(static_cast<unsigned>(at - names.begin()), "input");
            } catch (const RtMidiError& error) {
                systemLog("MIDI: " + name.toStdString() + ": " + error.getMessage());
                continue;
            }
            if (port->in->isPortOpen() && !port->unreachable) {
                open_.push_back(std::move(port));
                break;
            }
        }
    }
}

void MidiInputs::onMessage(double /*stamp*/, std::vector<unsigned char>* bytes, void* data) {
    auto* port = static_cast<Port*>(data);
    if (bytes == nullptr || bytes->empty() || bytes->size() > 3) {
        return;
    }
    MidiMessage message;
    message.status = (*bytes)[0];
    message.data1 = bytes->size() > 1 ? (*bytes)[1] : 0;
    message.data2 = bytes->size() > 2 ? (*bytes)[2] : 0;
    if (!port->ring.push(message)) {
        return;
    }
    MidiInputs* owner = port->owner;
    if (!owner->drainDue_.exchange(true, std::memory_order_acq_rel)) {
        QMetaObject::invokeMethod(owner, &MidiInputs::drain, Qt::QueuedConnection);
    }
}

void MidiInputs::drain() {
    // Cleared before looking: a message pushed from now on posts another call.
    drainDue_.store(false, std::memory_order_release);
    for (const auto& port : open_) {
        MidiMessage message;
        while (port->ring.pop(&message)) {
            emit received(message);
        }
    }
}

}  // namespace rz
