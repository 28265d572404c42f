#pragma once
// The reminder notification: AndroidNotificationManager keeps one reminder scheduled 16 to 23 hours after
// the player last left or came back to the game, through whichever notification backend the engine has
// (the desktop one here). IOSNotificationManager schedules nothing.
#include <string>

#include "platform/component.hpp"
#include "platform/random.hpp"
#include "platform/services/notification_service.hpp"

namespace velmar {

class AndroidNotificationManager : public Component {
public:
    inline static constexpr const char* kChannelId = "channel_id";
    inline static constexpr const char* kChannelName = "Default Channel";
    inline static constexpr const char* kChannelDescription = "Generic notifications";
    inline static constexpr const char* kTitle = "Adventures Of Velmar Tarrowick";
    inline static constexpr const char* kText = "Let's wander together, help me find my way back!";
    inline static constexpr const char* kSmallIcon = "icon_small";
    inline static constexpr const char* kLargeIcon = "icon_large";
    // The reminder's delay after a pause or resume, in hours.
    inline static constexpr float kMinHours = 16.0f;
    inline static constexpr float kMaxHours = 23.0f;

    static NotificationChannel Channel();
    // The one log entry (six lines) for a notification received while the game runs; its texts come from
    // outside the game, so their control characters are written out.
    static std::string ReceivedLogEntry(const ReceivedNotification& received);

    void OnLink() override;
    void OnFirstStep() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

    // Run-time state: the reminder last sent and its id.
    int id = 0;
    Notification notification;

private:
    void Reschedule();

    NotificationService* m_Service = nullptr;
    NotificationSubscription m_Received;
    // The reminder's own generator: drawing its hours from the run's would make a replay's later draws
    // depend on when the window lost the focus.
    Random m_Hours;
};

class IOSNotificationManager : public Component {};

}  // namespace velmar
