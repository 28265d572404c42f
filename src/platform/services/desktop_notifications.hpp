#pragma once
// The desktop's notifications: a freedesktop notification (org.freedesktop.Notifications on the session
// bus, through libdbus). The bus is found and joined when the first notification is shown, not at start, so
// a machine with no session bus starts the game as any other; it is then said once, and the game goes on.
// Calls never wait on the desktop: the reply to a notification is read on a later frame.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/image.hpp"
#include "platform/services/local_notifications.hpp"

namespace velmar {

struct DesktopNotificationSettings {
    std::string appName = "Velmar";
    // Where the icon pictures are kept (NAME.png, drawn there when missing). Empty: icon names are sent as
    // icon-theme names.
    std::filesystem::path iconDir;
    // The session bus address; empty finds it in the environment (FindSessionBusAddress).
    std::string busAddress;
};

// What one Notify call carries, each text its own argument (no shell, no markup of ours): summary and body
// are the notification's title and text, made valid UTF-8 without NUL bytes, as the bus requires.
struct FreedesktopNotify {
    std::string appName;
    uint32_t replacesId = 0;
    std::string appIcon;
    std::string summary;
    std::string body;
    // Hints: urgency 0 low, 1 normal, 2 critical; the large picture's file, if any.
    uint8_t urgency = 1;
    std::string imagePath;
    int32_t expireTimeout = -1;  // the server's default
};

// `smallIconFile` and `largeIconFile` are the pictures of the notification's icons, or empty: a small icon
// without a picture goes by its name, as an icon-theme name.
FreedesktopNotify MakeFreedesktopNotify(const Notification& notification, const NotificationChannel& channel,
                                        std::string_view appName, const std::filesystem::path& smallIconFile,
                                        const std::filesystem::path& largeIconFile);

// `text` with every byte sequence that is not UTF-8 (and every NUL) replaced by U+FFFD.
std::string ValidUtf8(std::string_view text);

// DBUS_SESSION_BUS_ADDRESS, else the user bus socket $XDG_RUNTIME_DIR/bus if it exists; else empty with
// `why` set. Never starts a bus.
std::string FindSessionBusAddress(std::string& why);

// The pictures of the icon names the game uses ("icon_small", "icon_large"), drawn here; empty for others.
Image DrawNotificationIcon(std::string_view name);

class FreedesktopNotificationDisplay final : public NotificationDisplay {
public:
    explicit FreedesktopNotificationDisplay(DesktopNotificationSettings settings = {});
    ~FreedesktopNotificationDisplay() override;

    bool Show(int id, const Notification& notification, const NotificationChannel& channel) override;
    void Close(int id) override;
    void Poll() override;

    bool IsConnected() const;
    // Notify calls whose reply has not come yet.
    size_t GetPendingReplies() const;

private:
    struct Bus;
    bool Connect();
    // The picture of an icon name in the icon folder, drawn there first when the game has one; else empty.
    std::filesystem::path IconPath(const std::string& name);

    DesktopNotificationSettings m_Settings;
    std::unique_ptr<Bus> m_Bus;
    bool m_ToldUnavailable = false;
    bool m_ToldRefused = false;
};

}  // namespace velmar
