/*
 * Shows notifications on the desktop by calling the freedesktop service over a private session bus
 * connection. Show joins the bus if needed, flattens the notification into a FreedesktopNotify,
 * encodes that as a message and keeps the unanswered call in Bus. Poll later reads the reply and
 * stores the server's id under the caller's id, which Close needs to withdraw the notification.
 * Replies are read nowhere but in Poll, so it has to run regularly. Bus owns the connection, the
 * open calls and the id map, so they are dropped together when the connection is lost.
 */
#include "platform/services/desktop_notifications.hpp"

#include <dbus/dbus.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <system_error>

#include "platform/log.hpp"
#include "platform/render/raster.hpp"

namespace velmar {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
// Same text as kService but a different argument: that one names the bus peer to reach, this one
// the interface holding the method.
constexpr const char* kInterface = "org.freedesktop.Notifications";
// How long a Notify reply may take before the call counts as failed.
constexpr int kReplyTimeoutMs = 5000;

constexpr const char* kReplacement = "\xef\xbf\xbd";

// None is not filtered out here; it is sent with the same urgency as Low.
uint8_t Urgency(NotificationImportance importance) {
    switch (importance) {
        case NotificationImportance::None:
        case NotificationImportance::Low:
            return 0;
        case NotificationImportance::Default:
            return 1;
        case NotificationImportance::High:
            return 2;
    }
    // Reached only by a value outside the enumerators, which counts as normal.
    return 1;
}

// Length of the UTF-8 sequence at `s[i]`, or 0 when it is not one (overlong forms, surrogates and values
// above U+10FFFF included).
size_t Utf8SequenceLength(std::string_view s, size_t i) {
    // Needs i < s.size(), because the first byte is read before the length check. The cast keeps
    // bytes from 0x80 up from comparing as negative.
    const auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = at(i);
    if (c >= 0x01 && c <= 0x7f) return 1;
    size_t n = 0;
    // Bounds of the second byte, narrowed below for four lead bytes. Later bytes use the full 80
    // to bf range.
    unsigned char lo = 0x80, hi = 0xbf;
    if (c >= 0xc2 && c <= 0xdf) {
        n = 2;
    } else if (c >= 0xe0 && c <= 0xef) {
        n = 3;
        // Stops overlong forms: e0 a0 80 is U+0800, the first value that needs three bytes.
        if (c == 0xe0) lo = 0xa0;
        // Stops surrogates: ed 9f bf is U+D7FF, and ed a0 80 would be U+D800.
        if (c == 0xed) hi = 0x9f;
    } else if (c >= 0xf0 && c <= 0xf4) {
        n = 4;
        if (c == 0xf0) lo = 0x90;
        // f4 8f bf bf is U+10FFFF, so a larger second byte would pass the end of Unicode.
        if (c == 0xf4) hi = 0x8f;
    } else {
        return 0;
    }
    // Must precede the reads below: a sequence cut off by the end of the text counts as invalid.
    if (i + n > s.size()) return 0;
    if (at(i + 1) < lo || at(i + 1) > hi) return 0;
    for (size_t k = 2; k < n; ++k) {
        if (at(i + k) < 0x80 || at(i + k) > 0xbf) return 0;
    }
    return n;
}

bool IsSocket(const std::string& path) {
    // stat follows links, so a link to a socket passes; a path that cannot be examined gives
    // false.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// A file URI, with every byte other than letters, digits, "-._~" and "/" percent-encoded (a data directory
// may hold spaces or other scripts).
std::string FileUri(const std::filesystem::path& file) {
    std::string uri = "file://";
    for (const char ch : file.string()) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~' || c == '/') {
            uri += ch;
        } else {
            // Exactly room for the percent sign, two digits and the final NUL.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        }
    }
    return uri;
}

// An icon name is a file name in the icon folder or a theme name, never a path: "../x" is not looked up.
bool IsPlainIconName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

// libdbus wants the address of a char pointer and copies the text up to its NUL. The text must
// already be valid UTF-8.
bool AppendString(DBusMessageIter& it, const std::string& s) {
    const char* p = s.c_str();
    return dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &p);
}

// One a{sv} entry.
template <class T>
bool AppendHint(DBusMessageIter& dict, const char* key, int type, const char* signature, const T& value) {
    // `type`, `signature` and T must agree, since libdbus reads the value through an untyped
    // pointer: a byte for "y", a char pointer for "s".
    DBusMessageIter entry, variant;
    if (!dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry)) return false;
    bool ok = dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key) &&
              dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, signature, &variant);
    if (ok) {
        ok = dbus_message_iter_append_basic(&variant, type, &value);
        // The close stands before `&& ok` so that it runs even after a failed append; an opened
        // container must not be left open.
        ok = dbus_message_iter_close_container(&entry, &variant) && ok;
    }
    return dbus_message_iter_close_container(&dict, &entry) && ok;
}

// Arguments are positional, so the order of the appends is the Notify signature. The caller owns
// the returned message; a failed append releases it and gives null.
DBusMessage* BuildNotify(const FreedesktopNotify& n) {
    DBusMessage* m = dbus_message_new_method_call(kService, kPath, kInterface, "Notify");
    if (!m) return nullptr;
    DBusMessageIter it, actions, hints;
    dbus_message_iter_init_append(m, &it);
    bool ok = AppendString(it, n.appName) && dbus_message_iter_append_basic(&it, DBUS_TYPE_UINT32, &n.replacesId) &&
              AppendString(it, n.appIcon) && AppendString(it, n.summary) && AppendString(it, n.body);
    // No actions are offered, but the empty array still has to be sent to keep the later arguments
    // in place.
    ok = ok && dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "s", &actions) &&
         dbus_message_iter_close_container(&it, &actions);
    ok = ok && dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{sv}", &hints);
    if (ok) {
        ok = AppendHint(hints, "urgency", DBUS_TYPE_BYTE, "y", n.urgency);
        if (ok && !n.imagePath.empty()) {
            const char* image = n.imagePath.c_str();
            ok = AppendHint(hints, "image-path", DBUS_TYPE_STRING, "s", image);
        }
        ok = dbus_message_iter_close_container(&it, &hints) && ok;
    }
    ok = ok && dbus_message_iter_append_basic(&it, DBUS_TYPE_INT32, &n.expireTimeout);
    if (!ok) {
        dbus_message_unref(m);
        return nullptr;
    }
    return m;
}

}  // namespace

// A bad byte is replaced alone and reading resumes at the next one, so e2 82 41 gives two
// replacements and "A". The result can be longer than the input.
std::string ValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t n = Utf8SequenceLength(text, i);
        if (n == 0) {
            out += kReplacement;
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string FindSessionBusAddress(std::string& why) {
    // Used as it stands, without a check that anything listens there; a wrong address shows up as
    // a failure in Connect. An empty variable counts as unset.
    if (const char* env = std::getenv("DBUS_SESSION_BUS_ADDRESS"); env && *env) return env;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) {
        const std::string socket = std::string(runtime) + "/bus";
        if (IsSocket(socket)) return "unix:path=" + socket;
        why = "no session bus (DBUS_SESSION_BUS_ADDRESS is not set and " + socket + " is not a socket)";
    } else {
        why = "no session bus (neither DBUS_SESSION_BUS_ADDRESS nor XDG_RUNTIME_DIR is set)";
    }
    return {};
}

FreedesktopNotify MakeFreedesktopNotify(const Notification& notification, const NotificationChannel& channel,
                                        std::string_view appName, const std::filesystem::path& smallIconFile,
                                        const std::filesystem::path& largeIconFile) {
    FreedesktopNotify n;
    n.appName = ValidUtf8(appName);
    n.summary = ValidUtf8(notification.title);
    n.body = ValidUtf8(notification.text);
    n.urgency = Urgency(channel.importance);
    // A picture file wins over the name and is sent as a URI. A name that is not plain leaves the
    // icon empty.
    if (!smallIconFile.empty()) {
        n.appIcon = ValidUtf8(FileUri(smallIconFile));
    } else if (IsPlainIconName(notification.smallIcon)) {
        n.appIcon = ValidUtf8(notification.smallIcon);
    }
    if (!largeIconFile.empty()) n.imagePath = ValidUtf8(largeIconFile.string());
    return n;
}

Image DrawNotificationIcon(std::string_view name) {
    int size = 0;
    if (name == "icon_small") size = 48;
    if (name == "icon_large") size = 256;
    // An empty image tells IconPath that there is nothing to draw for this name.
    if (size == 0) return {};
    // The game's badge: a gold star over a green hill on the menu's night blue.
    Image image(size, size);
    RasterCanvas paint(image);
    const float s = static_cast<float>(size);
    paint.FillRect(0, 0, s, s, Color{0.11f, 0.16f, 0.24f, 1}, s * 0.18f);
    // The centre lies below the image, so only the top of the circle shows as a hill: at size 48
    // it starts near y = 60 - 29.8 = 30.2.
    paint.FillCircle({s * 0.5f, s * 1.25f}, s * 0.62f, Color{0.2f, 0.55f, 0.25f, 1});
    std::vector<Vec2> star;
    // Ten points 36 degrees apart, alternating outer and inner radius. The first angle points
    // straight up, at y = 0.42s - 0.3s = 0.12s.
    for (int i = 0; i < 10; ++i) {
        const float a = -3.14159265f / 2 + static_cast<float>(i) * 3.14159265f / 5;
        const float r = (i % 2 == 0 ? 0.3f : 0.13f) * s;
        star.push_back({s * 0.5f + r * std::cos(a), s * 0.42f + r * std::sin(a)});
    }
    paint.FillPolygon(star, Color{1.0f, 0.8f, 0.18f, 1});
    // Everything inside the badge's rounded corners.
    Image mask(size, size);
    RasterCanvas(mask).FillRect(0, 0, s, s, Color{1, 1, 1, 1}, s * 0.18f);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Rgba8 p = image.Get(x, y);
            // The hill also covers the lower corners, which the mask cuts away again. Taking the
            // smaller alpha keeps the mask's soft edge.
            p.a = std::min(p.a, mask.Get(x, y).a);
            image.Set(x, y, p);
        }
    }
    return image;
}

struct FreedesktopNotificationDisplay::Bus {
    DBusConnection* connection = nullptr;
    struct Pending {
        int id = 0;
        DBusPendingCall* call = nullptr;
        // Set when Close comes before the reply, while the server's id is still unknown.
        bool closeWhenShown = false;
    };
    std::vector<Pending> pending;
    std::map<int, uint32_t> shown;  // our id -> the server's

    ~Bus() {
        // Cancelled first, so that no reply is delivered to a call whose owner is gone.
        for (Pending& p : pending) {
            dbus_pending_call_cancel(p.call);
            dbus_pending_call_unref(p.call);
        }
        if (connection) {
            // libdbus requires a private connection to be closed before its last reference is
            // dropped.
            dbus_connection_close(connection);
            dbus_connection_unref(connection);
        }
    }

    void SendClose(uint32_t serverId) {
        DBusMessage* m = dbus_message_new_method_call(kService, kPath, kInterface, "CloseNotification");
        if (!m) return;
        // Nothing waits for an answer, so the server is told not to send one.
        dbus_message_set_no_reply(m, TRUE);
        if (dbus_message_append_args(m, DBUS_TYPE_UINT32, &serverId, DBUS_TYPE_INVALID)) {
            dbus_connection_send(connection, m, nullptr);
            dbus_connection_flush(connection);
        }
        dbus_message_unref(m);
    }
};

FreedesktopNotificationDisplay::FreedesktopNotificationDisplay(DesktopNotificationSettings settings)
    : m_Settings(std::move(settings)) {}

// Defined here because Bus is incomplete in the header and unique_ptr needs the whole type to
// delete it.
FreedesktopNotificationDisplay::~FreedesktopNotificationDisplay() = default;

// Tells whether a Bus exists; a dropped connection still counts until Poll or Connect notices it.
bool FreedesktopNotificationDisplay::IsConnected() const { return m_Bus != nullptr; }

size_t FreedesktopNotificationDisplay::GetPendingReplies() const { return m_Bus ? m_Bus->pending.size() : 0; }

bool FreedesktopNotificationDisplay::Connect() {
    if (m_Bus && dbus_connection_get_is_connected(m_Bus->connection)) return true;
    // A dead connection takes its open calls and server ids with it.
    m_Bus.reset();
    std::string why;
    std::string address = m_Settings.busAddress.empty() ? FindSessionBusAddress(why) : m_Settings.busAddress;
    DBusConnection* connection = nullptr;
    if (!address.empty()) {
        dbus_threads_init_default();
        DBusError error;
        dbus_error_init(&error);
        // A private connection can be closed here without cutting off other users of libdbus in
        // the process.
        connection = dbus_connection_open_private(address.c_str(), &error);
        // A lost bus must never end the game, which libdbus would do for a shared connection.
        if (connection) dbus_connection_set_exit_on_disconnect(connection, FALSE);
        // A connection opened by address must register before the bus will route its calls. This
        // runs only if opening succeeded, so `error` is still unset.
        if (connection && !dbus_bus_register(connection, &error)) {
            dbus_connection_close(connection);
            dbus_connection_unref(connection);
            connection = nullptr;
        }
        if (!connection) {
            // The message is copied into `why` before dbus_error_free releases it.
            why = "cannot join the session bus at " + EscapeControlCharacters(address) + " (" +
                  (dbus_error_is_set(&error) ? std::string(error.message) : std::string("no reason given")) +
                  ")";
        }
        dbus_error_free(&error);
    }
    if (!connection) {
        // Later calls to Show try again, but only the first failure is logged.
        if (!m_ToldUnavailable) {
            m_ToldUnavailable = true;
            Log::Info("Notifications: " + why + "; notifications that come due are only logged");
        }
        return false;
    }
    m_Bus = std::make_unique<Bus>();
    m_Bus->connection = connection;
    return true;
}

std::filesystem::path FreedesktopNotificationDisplay::IconPath(const std::string& name) {
    if (m_Settings.iconDir.empty() || !IsPlainIconName(name)) return {};
    // The desktop reads the file from its own working directory: the path must be absolute.
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::absolute(m_Settings.iconDir / (name + ".png"), ec);
    if (ec) return {};
    // An existing file is kept, so the picture is drawn only when none is there.
    if (std::filesystem::is_regular_file(file, ec)) return file;
    const Image picture = DrawNotificationIcon(name);
    if (picture.Empty()) return {};
    std::filesystem::create_directories(m_Settings.iconDir, ec);
    return picture.WritePng(file.string()) ? file : std::filesystem::path();
}

// True means the call was sent, not that the desktop showed it; a refusal is found later, in Poll.
bool FreedesktopNotificationDisplay::Show(int id, const Notification& notification,
                                          const NotificationChannel& channel) {
    if (!Connect()) return false;
    const FreedesktopNotify call =
        MakeFreedesktopNotify(notification, channel, m_Settings.appName, IconPath(notification.smallIcon),
                              IconPath(notification.largeIcon));
    DBusMessage* message = BuildNotify(call);
    DBusPendingCall* pending = nullptr;
    // `pending` is tested too, because libdbus can report success yet leave it null when the
    // connection is down.
    const bool sent = message && dbus_connection_send_with_reply(m_Bus->connection, message, &pending,
                                                                 kReplyTimeoutMs) &&
                      pending;
    // The connection holds its own reference to a queued message, so ours is dropped whether or
    // not sending worked.
    if (message) dbus_message_unref(message);
    if (!sent) {
        Log::ErrorOnce("desktop-notify-send", "Notifications: cannot send a notification to the desktop");
        return false;
    }
    dbus_connection_flush(m_Bus->connection);
    // The list now owns the pending call; Poll or ~Bus releases it.
    m_Bus->pending.push_back({id, pending, false});
    return true;
}

void FreedesktopNotificationDisplay::Close(int id) {
    if (!m_Bus) return;
    // The id may still await its reply or be in `shown`, so both are handled. After Show(7) and an
    // early Close(7), a reply of 42 makes Poll close 42 without storing it.
    for (Bus::Pending& p : m_Bus->pending) {
        if (p.id == id) p.closeWhenShown = true;
    }
    const auto it = m_Bus->shown.find(id);
    if (it == m_Bus->shown.end()) return;
    m_Bus->SendClose(it->second);
    m_Bus->shown.erase(it);
}

void FreedesktopNotificationDisplay::Poll() {
    if (!m_Bus) return;
    DBusConnection* c = m_Bus->connection;
    // A timeout of 0 handles what is ready and returns without waiting.
    dbus_connection_read_write(c, 0);
    // One call dispatches one message, so the loop drains the queue and completes the calls whose
    // replies have come.
    while (dbus_connection_dispatch(c) == DBUS_DISPATCH_DATA_REMAINS) {
    }
    for (size_t i = 0; i < m_Bus->pending.size();) {
        // A copy, because the erase below removes the element while its call is still needed.
        Bus::Pending p = m_Bus->pending[i];
        if (!dbus_pending_call_get_completed(p.call)) {
            ++i;
            continue;
        }
        // The next element moves into slot i, so i is not advanced. Erasing before the reply is
        // examined lets each outcome below simply go on.
        m_Bus->pending.erase(m_Bus->pending.begin() + static_cast<std::ptrdiff_t>(i));
        DBusMessage* reply = dbus_pending_call_steal_reply(p.call);
        dbus_pending_call_unref(p.call);
        if (!reply) continue;
        dbus_uint32_t serverId = 0;
        DBusError error;
        dbus_error_init(&error);
        // A timeout also arrives here, as an error reply that libdbus makes itself.
        if (dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_ERROR) {
            if (!m_ToldRefused) {
                m_ToldRefused = true;
                const char* name = dbus_message_get_error_name(reply);
                Log::Info(std::string("Notifications: the desktop did not show a notification (") +
                          (name ? name : "an error") + "); notifications that come due are only logged");
            }
        } else if (dbus_message_get_args(reply, &error, DBUS_TYPE_UINT32, &serverId, DBUS_TYPE_INVALID)) {
            if (p.closeWhenShown) {
                m_Bus->SendClose(serverId);
            } else {
                m_Bus->shown[p.id] = serverId;
            }
        }
        dbus_error_free(&error);
        dbus_message_unref(reply);
    }
    // Comes last so that replies already received are used first, and because `c` is invalid after
    // the reset. The next Show joins the bus again.
    if (!dbus_connection_get_is_connected(c)) m_Bus.reset();
}

}  // namespace velmar
