/*
 * Replaces the pending reminder each time the game pauses or resumes, so its delay restarts from
 * that moment. OnLink fetches the engine's notification service, OnFirstStep registers the channel
 * and starts logging received notifications, and Reschedule does the cancelling and sending. They
 * share m_Service, which stays null when the engine offers no such service, so each use checks it
 * first.
 */
#include "services/notification_manager.hpp"

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/registry.hpp"

namespace velmar {

NotificationChannel AndroidNotificationManager::Channel() {
    return {kChannelId, kChannelName, kChannelDescription, NotificationImportance::Default};
}

// The texts are escaped so that a line break inside a title cannot add a line to the entry.
std::string AndroidNotificationManager::ReceivedLogEntry(const ReceivedNotification& received) {
    return "Notification received : " + std::to_string(received.id) + "\n" + "\n" + " Notification received: \n" +
           " .Title: " + EscapeControlCharacters(received.title) + "\n" +
           " .Body: " + EscapeControlCharacters(received.text) + "\n" +
           " .Channel: " + EscapeControlCharacters(received.channel);
}

void AndroidNotificationManager::OnLink() {
    m_Service = GetEngine().GetService<NotificationService>();
    // The wall clock seeds the generator, so delays vary between runs. Without a service it stays
    // unseeded, but Reschedule then returns before drawing.
    if (m_Service) m_Hours.Seed(static_cast<uint64_t>(m_Service->Now().time_since_epoch().count()));
}

void AndroidNotificationManager::OnFirstStep() {
    if (!m_Service) {
        Log::Info("No notification service: no reminder is scheduled");
        return;
    }
    m_Service->CancelAllDisplayed();
    // Registering again keeps one channel; the subscription ends with this component.
    m_Service->RegisterChannel(Channel());
    m_Received = m_Service->SubscribeReceived(
        [](const ReceivedNotification& received) { Log::Info(ReceivedLogEntry(received)); });
}

// The flag is ignored because leaving and coming back both restart the delay.
void AndroidNotificationManager::OnApplicationPause(bool /*paused*/) { Reschedule(); }

void AndroidNotificationManager::Reschedule() {
    if (!m_Service) return;
    const float hours = m_Hours.Range(kMinHours, kMaxHours);
    // Clearing the scheduled ones before Send is what keeps reminders from piling up over repeated
    // pauses.
    m_Service->CancelAllDisplayed();
    m_Service->CancelAllScheduled();
    notification.title = kTitle;
    notification.text = kText;
    notification.smallIcon = kSmallIcon;
    notification.largeIcon = kLargeIcon;
    // The draw is a fractional hour count: 16.5 becomes 59,400 seconds after the service's current
    // time.
    notification.fireTime =
        m_Service->Now() +
        std::chrono::duration_cast<WallClock::duration>(std::chrono::duration<double, std::ratio<3600>>(hours));
    id = m_Service->Send(notification, kChannelId);
    // Send's id is checked at once, and the notification's state decides whether it is refreshed,
    // withdrawn or replaced. Only the Unknown case changes id again.
    switch (m_Service->GetStatus(id)) {
        case NotificationStatus::Scheduled:
            m_Service->Update(id, notification, kChannelId);
            break;
        case NotificationStatus::Delivered:
            m_Service->Cancel(id);
            break;
        case NotificationStatus::Unknown:
            // Sent again, as before, but the first is cancelled: one reminder stays pending, not two.
            m_Service->Cancel(id);
            id = m_Service->Send(notification, kChannelId);
            break;
        case NotificationStatus::Unavailable:
            break;
    }
}

// Only displayed notifications are cleared on quitting; the scheduled reminder is left pending.
void AndroidNotificationManager::OnApplicationQuit() {
    if (m_Service) m_Service->CancelAllDisplayed();
}

void AndroidNotificationManager::OnDestroy() { m_Received.Reset(); }

VELMAR_REGISTER_COMPONENT(AndroidNotificationManager);
VELMAR_REGISTER_COMPONENT(IOSNotificationManager);

}  // namespace velmar
