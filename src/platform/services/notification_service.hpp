#pragma once
// Local notifications behind one interface, so the game never knows which backend shows them: channels,
// notifications scheduled for a wall-clock time, their status, update and cancel, and an event for a
// notification that comes due while the game runs. Everything happens on the main loop: a backend raises
// the received event from its engine hooks, never from another thread.
#include <chrono>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.hpp"

namespace velmar {

using WallClock = std::chrono::system_clock;

enum class NotificationImportance { None, Low, Default, High };
enum class NotificationStatus { Unavailable, Unknown, Scheduled, Delivered };

std::span<const std::string_view> EnumNames(NotificationImportance);
std::span<const std::string_view> EnumNames(NotificationStatus);
const char* NotificationStatusName(NotificationStatus status);

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    NotificationImportance importance = NotificationImportance::Default;
    bool operator==(const NotificationChannel&) const = default;
};

struct Notification {
    std::string title;
    std::string text;
    // Icon resource names; the backend finds the pictures.
    std::string smallIcon;
    std::string largeIcon;
    WallClock::time_point fireTime;
    bool operator==(const Notification&) const = default;
};

// What the received event reports.
struct ReceivedNotification {
    int id = 0;
    std::string title;
    std::string text;
    std::string channel;
};

using ReceivedHandler = std::function<void(const ReceivedNotification&)>;

// A subscription to the received event: it lasts until it is reset or destroyed, so a component that holds
// one is never called after it is gone. It may outlive the service.
class NotificationSubscription {
public:
    NotificationSubscription() = default;
    explicit NotificationSubscription(std::function<void()> unsubscribe) : m_Unsubscribe(std::move(unsubscribe)) {}
    ~NotificationSubscription() { Reset(); }
    NotificationSubscription(NotificationSubscription&& other) noexcept;
    NotificationSubscription& operator=(NotificationSubscription&& other) noexcept;
    NotificationSubscription(const NotificationSubscription&) = delete;
    NotificationSubscription& operator=(const NotificationSubscription&) = delete;

    void Reset();
    bool IsActive() const { return static_cast<bool>(m_Unsubscribe); }

private:
    std::function<void()> m_Unsubscribe;
};

// The received event's handlers, for backends: subscriptions remove themselves, and a handler may subscribe
// or unsubscribe (itself or another) while the event is raised.
class ReceivedHandlers {
public:
    ReceivedHandlers();
    NotificationSubscription Add(ReceivedHandler handler);
    void Raise(const ReceivedNotification& received) const;
    size_t Count() const;

private:
    struct Entry {
        uint64_t key;
        std::shared_ptr<ReceivedHandler> handler;
    };
    struct List {
        std::vector<Entry> entries;
        uint64_t nextKey = 1;
    };
    std::shared_ptr<List> m_List;
};

class NotificationService : public EngineService {
public:
    // The clock fire times are measured on: the device's wall clock.
    virtual WallClock::time_point Now() const = 0;
    // Registers a channel; registering an id again replaces its settings, so there is one channel per id.
    virtual void RegisterChannel(const NotificationChannel& channel) = 0;
    virtual NotificationSubscription SubscribeReceived(ReceivedHandler handler) = 0;
    // Schedules a notification on a registered channel and returns its id (above 0), or 0 when nothing was
    // scheduled.
    virtual int Send(const Notification& notification, std::string_view channelId) = 0;
    virtual NotificationStatus GetStatus(int id) const = 0;
    // Replaces a scheduled notification; one that is not scheduled (delivered, cancelled) stays as it is.
    virtual void Update(int id, const Notification& notification, std::string_view channelId) = 0;
    // Cancels a scheduled notification or removes a displayed one.
    virtual void Cancel(int id) = 0;
    virtual void CancelAllDisplayed() = 0;
    virtual void CancelAllScheduled() = 0;
};

// A text with its control characters written out ("\n", "\t", "\x1b", ...), so that a line made from outside
// text stays one line and cannot move the terminal's cursor.
std::string EscapeControlCharacters(std::string_view text);

}  // namespace velmar
