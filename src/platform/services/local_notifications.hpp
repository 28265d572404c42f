#pragma once
// The local notification backend: the game itself keeps the schedule. Channels and scheduled notifications
// live in notifications.json in the data directory (rewritten whole, through a temporary file, after every
// change), so a notification that came due while the game was closed is delivered at the next start. Due
// notifications are delivered at the end of a frame, after the components' hooks: a start that clears the
// displayed notifications comes before one that fell due while the game was closed. A delivered
// notification goes to a display (the desktop's, or none) and raises the received event.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/notification_service.hpp"

namespace velmar {

// Where a delivered notification is shown.
class NotificationDisplay {
public:
    virtual ~NotificationDisplay() = default;
    // `id` is the service's. False when nothing could be shown (the display has said why, once).
    virtual bool Show(int id, const Notification& notification, const NotificationChannel& channel) = 0;
    // Removes what Show put up for `id`; nothing for an id it does not show.
    virtual void Close(int id) = 0;
    // Once a frame, on the main loop.
    virtual void Poll() {}
};

// No desktop to show notifications on (headless, or no notification service): says so once, at the first
// notification; the received event still reports each one.
class LoggedNotificationDisplay final : public NotificationDisplay {
public:
    explicit LoggedNotificationDisplay(std::string reason) : m_Reason(std::move(reason)) {}
    bool Show(int id, const Notification& notification, const NotificationChannel& channel) override;
    void Close(int /*id*/) override {}

private:
    std::string m_Reason;
    bool m_Told = false;
};

struct LocalNotificationSettings {
    // The wall clock; empty takes the system's. Tests pass their own.
    std::function<WallClock::time_point()> clock;
};

class LocalNotifications final : public NotificationService {
public:
    // `dataDir` empty keeps nothing between runs (tests). A null display is a LoggedNotificationDisplay.
    LocalNotifications(const std::filesystem::path& dataDir, std::unique_ptr<NotificationDisplay> display,
                       LocalNotificationSettings settings = {});

    WallClock::time_point Now() const override;
    void RegisterChannel(const NotificationChannel& channel) override;
    NotificationSubscription SubscribeReceived(ReceivedHandler handler) override;
    int Send(const Notification& notification, std::string_view channelId) override;
    NotificationStatus GetStatus(int id) const override;
    void Update(int id, const Notification& notification, std::string_view channelId) override;
    void Cancel(int id) override;
    void CancelAllDisplayed() override;
    void CancelAllScheduled() override;

    void OnFrameEnd(Engine& engine) override;
    // Delivers every scheduled notification whose fire time has come, earliest first.
    void DeliverDue();

    const std::vector<NotificationChannel>& GetChannels() const { return m_Channels; }
    size_t GetReceivedHandlerCount() const { return m_Handlers.Count(); }
    // Scheduled (not yet delivered) notifications, in the order they were sent.
    std::vector<int> GetScheduledIds() const;
    std::optional<Notification> GetNotification(int id) const;
    // The channel a known notification was sent on (empty for an unknown id).
    std::string GetChannelOf(int id) const;
    const std::filesystem::path& GetFile() const { return m_File; }

    inline static constexpr const char* kFileName = "notifications.json";

private:
    struct Entry {
        int id = 0;
        std::string channel;
        Notification notification;
        bool delivered = false;
    };
    void Load();
    void Save();
    const NotificationChannel* FindChannel(std::string_view id) const;
    Entry* Find(int id);
    const Entry* Find(int id) const;

    std::filesystem::path m_File;
    std::unique_ptr<NotificationDisplay> m_Display;
    LocalNotificationSettings m_Settings;
    std::vector<NotificationChannel> m_Channels;
    std::vector<Entry> m_Entries;
    int m_NextId = 1;
    ReceivedHandlers m_Handlers;
};

}  // namespace velmar
