/*
 * Holds channels and notification entries in memory and mirrors both to a JSON file. The
 * constructor reads the file back, and each method that changes the lists writes the whole of it
 * again. An entry starts as scheduled and is marked delivered by DeliverDue, which OnFrameEnd runs
 * after the display's Poll; the status, update and cancel methods all branch on that mark. A
 * channel must be registered before Send or Update accepts its id. Ids come from one counter saved
 * with the lists, so a schedule read back goes on counting where it stopped.
 */
#include "platform/services/local_notifications.hpp"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/file_io.hpp"
#include "platform/log.hpp"
#include "platform/prefs/sqlite_prefs_store.hpp"

namespace velmar {
namespace {

using json = nlohmann::json;
using Milliseconds = std::chrono::milliseconds;

// Load accepts this number alone. Raising it means schedules already on disk are moved aside and
// dropped, unless Load also learns to read the older layout.
constexpr int kFileVersion = 1;
// Far more than one game keeps; a larger file is not ours.
constexpr size_t kMaxFileBytes = size_t{1} << 20;

// The cast cuts towards zero: 1500.7 ms after the epoch becomes 1500.
int64_t ToMilliseconds(WallClock::time_point t) {
    return std::chrono::duration_cast<Milliseconds>(t.time_since_epoch()).count();
}

WallClock::time_point FromMilliseconds(int64_t ms) {
    return WallClock::time_point(std::chrono::duration_cast<WallClock::duration>(Milliseconds(ms)));
}

// Fire times are kept to the millisecond, as the file keeps them, so a reloaded schedule is the same.
Notification Normalised(Notification n) {
    n.fireTime = FromMilliseconds(ToMilliseconds(n.fireTime));
    return n;
}

// Reads one field of an object, naming it in `error` when it is missing or of another type.
template <class T>
bool Read(const json& object, const char* field, const std::string& where, T& out, std::string& error) {
    const auto it = object.find(field);
    bool ok = it != object.end();
    if (ok) {
        if constexpr (std::is_same_v<T, std::string>) {
            ok = it->is_string();
        } else {
            // Only JSON integers pass: 5 is taken, while 5.0 and "5" are refused rather than
            // converted.
            ok = it->is_number_integer();
        }
    }
    // A failure leaves `out` as it was and always fills `error`, which Load relies on to tell a
    // bad field from an element that is not an object.
    if (!ok) {
        error = where + ": field \"" + field + "\" is missing or not " +
                (std::is_same_v<T, std::string> ? "a string" : "an integer");
        return false;
    }
    out = it->get<T>();
    return true;
}

}  // namespace

// The result is false each time, as nothing is put up. m_Told belongs to the object, so a new
// display logs its reason again.
bool LoggedNotificationDisplay::Show(int /*id*/, const Notification& /*notification*/,
                                     const NotificationChannel& /*channel*/) {
    if (!m_Told) {
        m_Told = true;
        Log::Info("Notifications: " + m_Reason + "; notifications that come due are only logged");
    }
    return false;
}

LocalNotifications::LocalNotifications(const std::filesystem::path& dataDir,
                                       std::unique_ptr<NotificationDisplay> display,
                                       LocalNotificationSettings settings)
    : m_Display(std::move(display)), m_Settings(std::move(settings)) {
    // With a null display replaced here, the cancel and delivery methods can call m_Display
    // without a check.
    if (!m_Display) m_Display = std::make_unique<LoggedNotificationDisplay>("no notification display");
    // With an empty directory m_File stays empty, which Save takes as the sign to write nothing.
    if (!dataDir.empty()) {
        m_File = dataDir / kFileName;
        Load();
    }
}

WallClock::time_point LocalNotifications::Now() const {
    return m_Settings.clock ? m_Settings.clock() : WallClock::now();
}

// Reads into local lists and moves them into the members only after every check has passed, so one
// bad element rejects the whole file and no half-read schedule is left. The first problem sets
// `ok` to false, which skips the later checks and stops both loops, with the cause in `error`.
void LocalNotifications::Load() {
    std::error_code ec;
    // No file is the ordinary first start: nothing is logged, and ids begin at 1.
    if (!std::filesystem::exists(m_File, ec)) return;
    std::string text;
    std::string error;
    bool ok = ReadRegularFile(m_File, text, error, kMaxFileBytes);
    std::vector<NotificationChannel> channels;
    std::vector<Entry> entries;
    int nextId = 1;
    if (ok) {
        // With exceptions off, broken text gives a discarded value. That is not an object either,
        // so the first test below catches syntax errors too.
        const json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
        const std::string file = m_File.string();
        int version = 0;
        if (!doc.is_object()) {
            error = file + ": not a JSON object";
            ok = false;
        } else if (!Read(doc, "version", file, version, error) || !Read(doc, "next_id", file, nextId, error)) {
            ok = false;
        } else if (nextId < 1 || nextId == std::numeric_limits<int>::max()) {
            // Send hands out next_id and then adds one, so the largest int is refused because the
            // step would overflow. Values below 1 are refused because Send returns 0 for failure.
            error = file + ": field \"next_id\" is " + std::to_string(nextId) + ", not a usable id";
            ok = false;
        } else if (version != kFileVersion) {
            error = file + ": field \"version\" is " + std::to_string(version) + ", this game reads " +
                    std::to_string(kFileVersion);
            ok = false;
        }
        // `none` stands in for a list that is absent, so a file without "channels" reads as having
        // no channels. The contains() test must come first, since operator[] on a const object
        // needs the key to exist.
        const json none = json::array();
        const json& channelList = ok && doc.contains("channels") ? doc["channels"] : none;
        const json& entryList = ok && doc.contains("notifications") ? doc["notifications"] : none;
        if (ok && (!channelList.is_array() || !entryList.is_array())) {
            error = file + ": \"channels\" and \"notifications\" must be lists";
            ok = false;
        }
        for (size_t i = 0; ok && i < channelList.size(); ++i) {
            const std::string where = file + ": channels[" + std::to_string(i) + "]";
            NotificationChannel c;
            std::string importance;
            ok = channelList[i].is_object() && Read(channelList[i], "id", where, c.id, error) &&
                 Read(channelList[i], "name", where, c.name, error) &&
                 Read(channelList[i], "description", where, c.description, error) &&
                 Read(channelList[i], "importance", where, importance, error);
            if (ok) {
                const auto names = EnumNames(NotificationImportance{});
                const auto at = std::find(names.begin(), names.end(), importance);
                if (at == names.end()) {
                    error = where + ": field \"importance\" is \"" + EscapeControlCharacters(importance) +
                            "\", not None, Low, Default or High";
                    ok = false;
                } else {
                    // The position in the name table is the enum's value: "Default" is at index 2
                    // and is cast from 2. Save indexes the same table the other way, so the names
                    // must keep the enumerators' order.
                    c.importance = static_cast<NotificationImportance>(at - names.begin());
                    channels.push_back(std::move(c));
                }
            } else if (error.empty()) {
                // Read would have set `error`, so an empty one means the is_object() test failed.
                error = where + ": not an object";
            }
        }
        for (size_t i = 0; ok && i < entryList.size(); ++i) {
            const std::string where = file + ": notifications[" + std::to_string(i) + "]";
            const json& o = entryList[i];
            Entry e;
            int64_t fireMs = 0;
            std::string state;
            ok = o.is_object() && Read(o, "id", where, e.id, error) && Read(o, "channel", where, e.channel, error) &&
                 Read(o, "title", where, e.notification.title, error) &&
                 Read(o, "text", where, e.notification.text, error) &&
                 Read(o, "small_icon", where, e.notification.smallIcon, error) &&
                 Read(o, "large_icon", where, e.notification.largeIcon, error) &&
                 Read(o, "fire_time_ms", where, fireMs, error) && Read(o, "state", where, state, error);
            if (!ok) {
                if (error.empty()) error = where + ": not an object";
            } else if (e.id <= 0 || e.id >= nextId) {
                // New ids start at next_id, so a stored id must lie below it. With next_id 8, id 7
                // is accepted, but 8 would be given out again by the next Send.
                error = where + ": field \"id\" is " + std::to_string(e.id) + ", outside 1.." +
                        std::to_string(nextId - 1);
                ok = false;
            } else if (state != "scheduled" && state != "delivered") {
                error = where + ": field \"state\" is \"" + EscapeControlCharacters(state) +
                        "\", not scheduled or delivered";
                ok = false;
            } else {
                e.notification.fireTime = FromMilliseconds(fireMs);
                // Only two words get this far, so anything but "delivered" means scheduled.
                e.delivered = state == "delivered";
                entries.push_back(std::move(e));
            }
        }
    }
    if (ok) {
        m_Channels = std::move(channels);
        m_Entries = std::move(entries);
        m_NextId = nextId;
        return;
    }
    // The schedule starts again, and the damaged file is kept aside for whoever wants to look at it.
    std::string moveError;
    // The damaged file has to leave this path because the next Save writes to the same one. An
    // empty result means the move failed, with the reason in moveError.
    const std::filesystem::path moved = SqlitePrefsStore::MoveAside(m_File, moveError);
    if (moved.empty()) {
        Log::Error("Notifications: cannot read " + error + " (" + moveError +
                   "); starting with no scheduled notifications");
    } else {
        Log::Error("Notifications: cannot read " + error + "; moved it to " + moved.string() +
                   " and started with no scheduled notifications");
    }
}

// Writes the members as they stand, so callers finish their change first and then call this. A
// failed write is logged, and the schedule in memory carries on.
void LocalNotifications::Save() {
    if (m_File.empty()) return;
    json channels = json::array();
    for (const NotificationChannel& c : m_Channels) {
        channels.push_back({{"id", c.id},
                            {"name", c.name},
                            {"description", c.description},
                            {"importance", EnumNames(NotificationImportance{})[static_cast<size_t>(c.importance)]}});
    }
    json entries = json::array();
    for (const Entry& e : m_Entries) {
        entries.push_back({{"id", e.id},
                           {"channel", e.channel},
                           {"title", e.notification.title},
                           {"text", e.notification.text},
                           {"small_icon", e.notification.smallIcon},
                           {"large_icon", e.notification.largeIcon},
                           {"fire_time_ms", ToMilliseconds(e.notification.fireTime)},
                           {"state", e.delivered ? "delivered" : "scheduled"}});
    }
    const json doc = {{"version", kFileVersion}, {"next_id", m_NextId}, {"channels", channels}, {"notifications", entries}};
    std::error_code ec;
    // The result in `ec` is not looked at; the write below reports its own failure through
    // `error`.
    std::filesystem::create_directories(m_File.parent_path(), ec);
    std::string error;
    // Invalid UTF-8 in a text is replaced rather than refused: the schedule must still be written.
    if (!WriteFileReplacing(m_File, doc.dump(1, ' ', false, json::error_handler_t::replace) + "\n", error)) {
        Log::ErrorOnce("notifications-save", "Notifications: cannot save the schedule: " + error);
    }
}

// The pointer is into m_Channels, so registering a new channel may invalidate it.
const NotificationChannel* LocalNotifications::FindChannel(std::string_view id) const {
    for (const NotificationChannel& c : m_Channels) {
        if (c.id == id) return &c;
    }
    return nullptr;
}

// The pointer is into m_Entries and holds only until an entry is added or erased. Code that lets
// others run in between must look the id up again, as DeliverDue does.
LocalNotifications::Entry* LocalNotifications::Find(int id) {
    for (Entry& e : m_Entries) {
        if (e.id == id) return &e;
    }
    return nullptr;
}

const LocalNotifications::Entry* LocalNotifications::Find(int id) const {
    return const_cast<LocalNotifications*>(this)->Find(id);
}

void LocalNotifications::RegisterChannel(const NotificationChannel& channel) {
    if (channel.id.empty()) {
        Log::Error("Notifications: a channel needs an id");
        return;
    }
    for (NotificationChannel& c : m_Channels) {
        if (c.id != channel.id) continue;
        // Registering an unchanged channel, as a game may do at each start, costs no write.
        if (c == channel) return;
        c = channel;
        Save();
        return;
    }
    m_Channels.push_back(channel);
    Save();
}

NotificationSubscription LocalNotifications::SubscribeReceived(ReceivedHandler handler) {
    return m_Handlers.Add(std::move(handler));
}

// Returns the new id, or 0 when the channel is unknown. A fire time already past is accepted, and
// the next DeliverDue delivers it.
int LocalNotifications::Send(const Notification& notification, std::string_view channelId) {
    if (!FindChannel(channelId)) {
        Log::Error("Notifications: no channel \"" + EscapeControlCharacters(channelId) +
                   "\" is registered; the notification is not scheduled");
        return 0;
    }
    Entry e;
    // The counter moves on before Save, so the file's next_id lies above the new id: with m_NextId
    // at 4 the entry gets 4 and the file says 5, as Load demands.
    e.id = m_NextId++;
    e.channel = std::string(channelId);
    e.notification = Normalised(notification);
    m_Entries.push_back(std::move(e));
    Save();
    return m_Entries.back().id;
}

NotificationStatus LocalNotifications::GetStatus(int id) const {
    const Entry* e = Find(id);
    // Cancelled notifications leave the list, so they report Unknown just like ids never given
    // out.
    if (!e) return NotificationStatus::Unknown;
    return e->delivered ? NotificationStatus::Delivered : NotificationStatus::Scheduled;
}

void LocalNotifications::Update(int id, const Notification& notification, std::string_view channelId) {
    Entry* e = Find(id);
    // A delivered notification is past changing, and the call is dropped without a log line. A
    // scheduled one keeps its id and its place in the list.
    if (!e || e->delivered) return;
    if (!FindChannel(channelId)) {
        Log::Error("Notifications: no channel \"" + EscapeControlCharacters(channelId) +
                   "\" is registered; notification " + std::to_string(id) + " is not updated");
        return;
    }
    e->channel = std::string(channelId);
    e->notification = Normalised(notification);
    Save();
}

void LocalNotifications::Cancel(int id) {
    const auto it = std::find_if(m_Entries.begin(), m_Entries.end(), [id](const Entry& e) { return e.id == id; });
    if (it == m_Entries.end()) return;
    // A scheduled notification has not reached the display, so only a delivered one needs closing.
    if (it->delivered) m_Display->Close(id);
    m_Entries.erase(it);
    Save();
}

void LocalNotifications::CancelAllDisplayed() {
    const size_t before = m_Entries.size();
    for (const Entry& e : m_Entries) {
        if (e.delivered) m_Display->Close(e.id);
    }
    std::erase_if(m_Entries, [](const Entry& e) { return e.delivered; });
    // An unchanged size means nothing was removed, which saves rewriting the file.
    if (m_Entries.size() != before) Save();
}

void LocalNotifications::CancelAllScheduled() {
    const size_t before = m_Entries.size();
    std::erase_if(m_Entries, [](const Entry& e) { return !e.delivered; });
    if (m_Entries.size() != before) Save();
}

void LocalNotifications::OnFrameEnd(Engine& /*engine*/) {
    m_Display->Poll();
    DeliverDue();
}

void LocalNotifications::DeliverDue() {
    const WallClock::time_point now = Now();
    // Ids are collected rather than pointers, because a handler may call Send or Cancel and so
    // move the entries.
    std::vector<int> due;
    for (const Entry& e : m_Entries) {
        if (!e.delivered && e.notification.fireTime <= now) due.push_back(e.id);
    }
    if (due.empty()) return;
    // Equal fire times keep the order they were sent in: ids 1, 2, 3 with times 300, 100, 300 are
    // delivered as 2, 1, 3.
    std::stable_sort(due.begin(), due.end(), [this](int a, int b) {
        return Find(a)->notification.fireTime < Find(b)->notification.fireTime;
    });
    // All are marked and saved before the first is shown. If the game stops partway, the next
    // start does not deliver any of them twice, and a handler that calls DeliverDue itself does
    // not get them again.
    for (const int id : due) Find(id)->delivered = true;
    Save();
    for (const int id : due) {
        // A handler may have cancelled a later one of these.
        const Entry* e = Find(id);
        if (!e) continue;
        // Load does not check that an entry's channel is in the channel list. Such an entry is
        // still shown, with the channel id as the channel's name.
        const NotificationChannel fallback{e->channel, e->channel, "", NotificationImportance::Default};
        const NotificationChannel* channel = FindChannel(e->channel);
        if (!channel) channel = &fallback;
        // Built before the handlers run, since one of them may cancel this very notification and
        // leave `e` dangling.
        const ReceivedNotification received{id, e->notification.title, e->notification.text, e->channel};
        // Importance None only keeps the notification off the display; it still counts as
        // delivered and the handlers still hear of it.
        if (channel->importance != NotificationImportance::None) m_Display->Show(id, e->notification, *channel);
        m_Handlers.Raise(received);
    }
}

std::vector<int> LocalNotifications::GetScheduledIds() const {
    std::vector<int> ids;
    for (const Entry& e : m_Entries) {
        if (!e.delivered) ids.push_back(e.id);
    }
    return ids;
}

// Returns a copy, which outlives later changes to the list. Delivered notifications are found too,
// until they are cancelled.
std::optional<Notification> LocalNotifications::GetNotification(int id) const {
    const Entry* e = Find(id);
    if (!e) return std::nullopt;
    return e->notification;
}

std::string LocalNotifications::GetChannelOf(int id) const {
    const Entry* e = Find(id);
    return e ? e->channel : std::string();
}

}  // namespace velmar
