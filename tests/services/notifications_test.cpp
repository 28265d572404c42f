// Reminder notifications: the local backend's schedule (kept between runs, delivered when due), the desktop
// display's call, and the reminder component on the application-pause event.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/services/desktop_notifications.hpp"
#include "platform/services/local_notifications.hpp"
#include "platform/window/application_pause_relay.hpp"
#include "services/notification_manager.hpp"

namespace velmar {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// What the desktop was asked to show and remove.
struct DisplayLog {
    // Holds copies, because Show receives the notification and channel by reference and the tests
    // compare the values long after that call has returned.
    struct Shown {
        int id;
        std::string title;
        std::string text;
        NotificationImportance importance;
    };
    std::vector<Shown> shown;
    std::vector<int> closed;
};

// The backend takes ownership of its display, so a test could not easily reach it afterwards.
// Everything is therefore written to a DisplayLog that the test owns, and that log must outlive
// the backend.
class FakeDisplay final : public NotificationDisplay {
public:
    explicit FakeDisplay(DisplayLog& log) : m_Log(log) {}
    bool Show(int id, const Notification& n, const NotificationChannel& channel) override {
        m_Log.shown.push_back({id, n.title, n.text, channel.importance});
        // Reports the notification as shown, so these tests follow the path of a working desktop.
        // The failing path is tested with the real display class further down.
        return true;
    }
    void Close(int id) override { m_Log.closed.push_back(id); }

private:
    DisplayLog& m_Log;
};

// A wall clock the test moves.
struct TestClock {
    // The start is a whole number of milliseconds. The schedule keeps fire times to the
    // millisecond, so sums such as now + 18h can be compared exactly after a round trip.
    WallClock::time_point now = WallClock::time_point(std::chrono::milliseconds(1'700'000'000'000));
    LocalNotificationSettings Settings() {
        // The lambda captures this, so moving now is seen by the service at its next reading. The
        // TestClock must stay where it is and outlive every service built from these settings.
        return {.clock = [this] { return now; }};
    }
};

// Deleting first removes what an earlier run or an earlier call with the same name left behind.
// remove_all accepts a path that does not exist, so the first call works too.
fs::path FreshDir(const std::string& name) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("velmar_notify_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Uses the component's own channel, whose id is "channel_id". The tests that send to "channel_id"
// depend on that match.
NotificationChannel Reminders() { return AndroidNotificationManager::Channel(); }

// The braces fill Notification in the order title, text, small icon, large icon, fire time. Two
// neighbouring strings swapped here would still compile.
Notification At(WallClock::time_point t, std::string title = "Come back", std::string text = "We miss you") {
    return {std::move(title), std::move(text), "icon_small", "icon_large", t};
}

struct Backend {
    // The display passed to FakeDisplay is the member below, not a parameter. It must stay
    // declared before service: members are built in declaration order and destroyed in reverse, so
    // the log exists for the whole life of the service.
    Backend(const fs::path& dir, TestClock& clock)
        : service(dir, std::make_unique<FakeDisplay>(display), clock.Settings()) {}
    DisplayLog display;
    LocalNotifications service;
};

TEST(LocalNotifications, ScheduleUpdateAndCancel) {
    Log::SetEchoToStderr(false);
    // The log is shared by the tests in this process, so a message left by an earlier one could
    // satisfy Contains below.
    Log::Clear();
    TestClock clock;
    Backend b({}, clock);
    // Zero is the answer for a refused Send, which is why real ids are checked to be greater than
    // zero.
    EXPECT_EQ(b.service.Send(At(clock.now + 1h), "channel_id"), 0) << "no channel registered yet";
    EXPECT_TRUE(Log::Contains("no channel \"channel_id\" is registered"));
    b.service.RegisterChannel(Reminders());

    const int first = b.service.Send(At(clock.now + 16h), "channel_id");
    const int second = b.service.Send(At(clock.now + 20h), "channel_id");
    EXPECT_GT(first, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(b.service.GetStatus(first), NotificationStatus::Scheduled);
    EXPECT_EQ(b.service.GetStatus(12345), NotificationStatus::Unknown);

    // An update changes the text and the time under the same id: 16h becomes 18h, and the lookups
    // below still use first.
    b.service.Update(first, At(clock.now + 18h, "Updated"), "channel_id");
    ASSERT_TRUE(b.service.GetNotification(first));
    EXPECT_EQ(b.service.GetNotification(first)->title, "Updated");
    EXPECT_EQ(b.service.GetNotification(first)->fireTime, clock.now + 18h);

    b.service.Cancel(first);
    EXPECT_EQ(b.service.GetStatus(first), NotificationStatus::Unknown);
    // Cancelling one id must leave the other reminder scheduled, so the whole list is compared and
    // not just its size.
    EXPECT_EQ(b.service.GetScheduledIds(), std::vector<int>{second});
    b.service.CancelAllScheduled();
    EXPECT_TRUE(b.service.GetScheduledIds().empty());
}

TEST(LocalNotifications, DeliversWhenDueWhileRunning) {
    TestClock clock;
    Backend b({}, clock);
    b.service.RegisterChannel(Reminders());
    std::vector<ReceivedNotification> received;
    // The subscription has to be held in a variable. The handler is removed when its
    // NotificationSubscription is destroyed, so ignoring the result would leave received empty.
    NotificationSubscription sub =
        b.service.SubscribeReceived([&](const ReceivedNotification& r) { received.push_back(r); });
    const int id = b.service.Send(At(clock.now + 16h), "channel_id");

    // Stops at 15h 59m 59s, one second short of the fire time, to pin the lower side of the
    // boundary.
    clock.now += 16h - 1s;
    b.service.DeliverDue();
    EXPECT_TRUE(received.empty()) << "not before its time";
    EXPECT_EQ(b.service.GetStatus(id), NotificationStatus::Scheduled);

    // Now the clock equals the fire time exactly, so a reminder counts as due at its time and not
    // only after it.
    clock.now += 1s;
    b.service.DeliverDue();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].id, id);
    EXPECT_EQ(received[0].title, "Come back");
    EXPECT_EQ(received[0].text, "We miss you");
    EXPECT_EQ(received[0].channel, "channel_id");
    ASSERT_EQ(b.display.shown.size(), 1u);
    EXPECT_EQ(b.display.shown[0].importance, NotificationImportance::Default);
    EXPECT_EQ(b.service.GetStatus(id), NotificationStatus::Delivered);

    // The clock has not moved and the reminder is still past due. Only its Delivered state keeps
    // it from going out again.
    b.service.DeliverDue();
    EXPECT_EQ(received.size(), 1u) << "delivered once";
    // Clearing a displayed reminder does two things: the display is told to close that id, and the
    // service forgets it, so its status turns from Delivered to Unknown.
    b.service.CancelAllDisplayed();
    EXPECT_EQ(b.display.closed, std::vector<int>{id});
    EXPECT_EQ(b.service.GetStatus(id), NotificationStatus::Unknown);
}

TEST(LocalNotifications, AReminderDueWhileClosedIsShownAtTheNextStart) {
    Log::SetEchoToStderr(false);
    TestClock clock;
    const fs::path dir = FreshDir("closed");
    int id = 0;
    {
        // The inner block ends this backend before the next one reads the same directory, as
        // closing the game would.
        Backend first(dir, clock);
        first.service.RegisterChannel(Reminders());
        // With the clock moved 20h on, the 17h reminder is three hours overdue and the 40h one
        // still has 20h to go, so exactly one should appear. The line break and shell characters
        // check that the text survives storage unchanged.
        id = first.service.Send(At(clock.now + 17h, "Adventures", "Line one\nline two; $(rm -rf ~)"), "channel_id");
        first.service.Send(At(clock.now + 40h, "Later"), "channel_id");
    }
    clock.now += 20h;  // the game was closed meanwhile
    Backend second(dir, clock);
    EXPECT_EQ(second.service.GetChannels(), std::vector<NotificationChannel>{Reminders()});
    // Loading the schedule does not deliver anything by itself. The overdue reminder stays
    // Scheduled until the first frame ends, which leaves time to subscribe a handler.
    EXPECT_EQ(second.service.GetStatus(id), NotificationStatus::Scheduled) << "kept in the data directory";
    std::vector<int> received;
    NotificationSubscription sub =
        second.service.SubscribeReceived([&](const ReceivedNotification& r) { received.push_back(r.id); });
    Engine engine;
    // Delivery is reached here through the per-frame hook, where the other backend tests call
    // DeliverDue directly.
    second.service.OnFrameEnd(engine);
    EXPECT_EQ(received, std::vector<int>{id});
    ASSERT_EQ(second.display.shown.size(), 1u) << "only the one that fell due";
    EXPECT_EQ(second.display.shown[0].title, "Adventures");
    EXPECT_EQ(second.display.shown[0].text, "Line one\nline two; $(rm -rf ~)") << "the text as it stands";
    EXPECT_EQ(second.service.GetScheduledIds().size(), 1u);

    // A third start does not show it again.
    Backend third(dir, clock);
    // The second backend is still alive at this point, so the Delivered state must have been
    // written at delivery and not when that backend is destroyed.
    third.service.DeliverDue();
    EXPECT_TRUE(third.display.shown.empty());
    EXPECT_EQ(third.service.GetStatus(id), NotificationStatus::Delivered);
    const int next = third.service.Send(At(clock.now + 16h), "channel_id");
    // The first run sent two reminders. The new id has to lie beyond both, so the id counter must
    // be stored along with the schedule.
    EXPECT_GT(next, id + 1) << "ids are not reused across runs";
}

// Each case breaks one rule of the schedule file, and the log must name the fault and the file. In
// "id beyond next" the file holds id 7 while next_id is 2: counting on from 2 would reach 7 and
// give two reminders the same id.
TEST(LocalNotifications, ADamagedScheduleIsMovedAsideAndTheGameGoesOn) {
    Log::SetEchoToStderr(false);
    struct Case {
        const char* name;
        const char* content;
        const char* message;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"not json", "{ nope", "not a JSON object"},
        {"no version", R"({"next_id": 2})", "field \"version\" is missing"},
        {"bad state", R"({"version": 1, "next_id": 3, "channels": [], "notifications": [{"id": 1, "channel": "c",
            "title": "t", "text": "x", "small_icon": "", "large_icon": "", "fire_time_ms": 5, "state": "lost"}]})",
         "notifications[0]: field \"state\" is \"lost\""},
        {"id beyond next", R"({"version": 1, "next_id": 2, "notifications": [{"id": 7, "channel": "c",
            "title": "t", "text": "x", "small_icon": "", "large_icon": "", "fire_time_ms": 5, "state": "scheduled"}]})",
         "field \"id\" is 7"},
        {"text not a string", R"({"version": 1, "next_id": 2, "notifications": [{"id": 1, "channel": "c",
            "title": 4, "text": "x", "small_icon": "", "large_icon": "", "fire_time_ms": 5, "state": "scheduled"}]})",
         "field \"title\" is missing or not a string"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::Clear();
        TestClock clock;
        // The same directory is emptied for each case. Otherwise the files moved aside by earlier
        // cases would add up and the count of one below would fail.
        const fs::path dir = FreshDir("damaged");
        // The stream is a temporary, destroyed at the end of this statement, so the content is
        // flushed and closed before the backend opens the file.
        std::ofstream(dir / LocalNotifications::kFileName) << c.content;
        Backend b(dir, clock);
        EXPECT_TRUE(Log::Contains(c.message));
        EXPECT_TRUE(Log::Contains((dir / LocalNotifications::kFileName).string()));
        EXPECT_TRUE(b.service.GetScheduledIds().empty());
        // Counts file names containing ".corrupt-"; each comparison is a bool that adds 0 or 1.
        int movedAside = 0;
        for (const auto& entry : fs::directory_iterator(dir))
            movedAside += entry.path().filename().string().find(".corrupt-") != std::string::npos;
        EXPECT_EQ(movedAside, 1) << "the damaged file is kept for a look";
        b.service.RegisterChannel(Reminders());
        EXPECT_GT(b.service.Send(At(clock.now + 16h), "channel_id"), 0);
        // A second backend on the same directory shows that a readable schedule has replaced the
        // damaged one, holding just the reminder sent after the recovery.
        Backend reread(dir, clock);
        EXPECT_EQ(reread.service.GetScheduledIds().size(), 1u);
    }
}

TEST(LocalNotifications, ChannelsAndHandlersDoNotPileUp) {
    TestClock clock;
    Backend b({}, clock);
    b.service.RegisterChannel(Reminders());
    b.service.RegisterChannel(Reminders());
    NotificationChannel renamed = Reminders();
    renamed.name = "Reminders";
    // Registering an id that is already known replaces its entry, so the new name wins and the
    // list stays at one channel.
    b.service.RegisterChannel(renamed);
    ASSERT_EQ(b.service.GetChannels().size(), 1u);
    EXPECT_EQ(b.service.GetChannels()[0].name, "Reminders");

    // Each handler adds a different amount, so the total tells which ones ran: 1 for the one that
    // stays, 100 for the one already gone, 1000 for the one dropped during the event.
    int calls = 0;
    NotificationSubscription a = b.service.SubscribeReceived([&](const ReceivedNotification&) { ++calls; });
    {
        NotificationSubscription gone = b.service.SubscribeReceived([&](const ReceivedNotification&) { calls += 100; });
        EXPECT_EQ(b.service.GetReceivedHandlerCount(), 2u);
    }
    EXPECT_EQ(b.service.GetReceivedHandlerCount(), 1u);
    // A handler that drops another during the event: the dropped one is not called.
    NotificationSubscription late;
    // This handler is subscribed before late is assigned and captures it by reference. When the
    // event comes, it runs ahead of the 1000 handler and removes it while the handlers are being
    // called.
    NotificationSubscription dropper = b.service.SubscribeReceived([&](const ReceivedNotification&) { late.Reset(); });
    late = b.service.SubscribeReceived([&](const ReceivedNotification&) { calls += 1000; });
    // A fire time equal to the clock is due at once, so the next DeliverDue raises the event
    // without moving time.
    b.service.Send(At(clock.now), "channel_id");
    b.service.DeliverDue();
    EXPECT_EQ(calls, 1);
}

// Quotes, backticks, command substitution and markup must reach the summary and body unchanged,
// since they travel as separate fields and not as parts of a command line.
TEST(DesktopNotifications, TitleAndTextGoAsTheirOwnArguments) {
    const Notification n = At(WallClock::now(), "Title \"quoted\" `x` $(id)", "Body; rm -rf ~ && echo 'hi'\n<b>no</b>");
    NotificationChannel channel = Reminders();
    const FreedesktopNotify call = MakeFreedesktopNotify(n, channel, "Velmar", "/data/icons/icon_small.png",
                                                         "/data/icons/icon_large.png");
    EXPECT_EQ(call.appName, "Velmar");
    EXPECT_EQ(call.summary, n.title);
    EXPECT_EQ(call.body, n.text);
    // The icon is given as a file URI while the image path stays a plain path, so only the icon
    // needs the scheme and the escaping.
    EXPECT_EQ(call.appIcon, "file:///data/icons/icon_small.png");
    EXPECT_EQ(call.imagePath, "/data/icons/icon_large.png");
    // Default importance maps to urgency 1, and High, checked further down, to 2.
    EXPECT_EQ(call.urgency, 1);
    EXPECT_EQ(call.replacesId, 0u);
    // Every byte outside the plain URI characters is escaped on its own: the space becomes %20,
    // and é, which is the two bytes C3 A9, becomes %C3%A9. The slashes stay, as they separate the
    // path.
    EXPECT_EQ(MakeFreedesktopNotify(n, channel, "Velmar", "/home/a b/d\xc3\xa9j\xc3\xa0/icon_small.png", {}).appIcon,
              "file:///home/a%20b/d%C3%A9j%C3%A0/icon_small.png");

    // Without pictures the small icon goes by name; a name that is a path goes nowhere.
    channel.importance = NotificationImportance::High;
    EXPECT_EQ(MakeFreedesktopNotify(n, channel, "Velmar", {}, {}).appIcon, "icon_small");
    EXPECT_EQ(MakeFreedesktopNotify(n, channel, "Velmar", {}, {}).urgency, 2);
    Notification pathIcon = n;
    pathIcon.smallIcon = "../../etc/passwd";
    EXPECT_EQ(MakeFreedesktopNotify(pathIcon, channel, "Velmar", {}, {}).appIcon, "");

    // The bus takes only UTF-8 without NUL bytes (libdbus ends the process on anything else).
    Notification broken = n;
    // The text is valid up to the bytes FF FE, which cannot occur in UTF-8. Each of them is
    // replaced by its own U+FFFD, written EF BF BD, while the é before them is kept.
    broken.title = std::string("caf\xc3\xa9 \xff\xfe end", 12);
    // The length is given because a string built from a plain literal would end at the NUL and
    // lose the b.
    broken.text = std::string("a\0b", 3);
    const FreedesktopNotify fixed = MakeFreedesktopNotify(broken, channel, "Velmar", {}, {});
    EXPECT_EQ(fixed.summary, "caf\xc3\xa9 \xef\xbf\xbd\xef\xbf\xbd end");
    // The literal is split before the b because b is a hex digit and would otherwise be read as
    // part of the \xbd escape.
    EXPECT_EQ(fixed.body, "a\xef\xbf\xbd" "b");
    // ED A0 80 would encode the surrogate U+D800. All three bytes are rejected one by one, which
    // gives three replacement characters and not one.
    EXPECT_EQ(ValidUtf8("\xed\xa0\x80"), "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd") << "a surrogate is not UTF-8";
    EXPECT_EQ(ValidUtf8("\xf0\x9f\x99\x82"), "\xf0\x9f\x99\x82");
}

TEST(DesktopNotifications, NoSessionBusIsSaidOnceAndTheGameGoesOn) {
    Log::SetEchoToStderr(false);
    Log::Clear();
    DesktopNotificationSettings settings;
    // Nothing listens on this path, so connecting fails whatever session the tests run in.
    settings.busAddress = "unix:path=" + (fs::path(::testing::TempDir()) / "velmar_no_such_bus").string();
    FreedesktopNotificationDisplay display(settings);
    const Notification n = At(WallClock::now());
    // Two Show calls, a Close and a Poll all meet the missing connection. Show must return false
    // each time, yet the log may hold only one entry about it.
    EXPECT_FALSE(display.Show(1, n, Reminders()));
    EXPECT_FALSE(display.Show(2, n, Reminders()));
    display.Close(1);
    display.Poll();
    EXPECT_FALSE(display.IsConnected());
    EXPECT_EQ(Log::Count("cannot join the session bus"), 1);

    // With nothing in the environment the bus is not looked for at all.
    const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // The value is copied because the pointer from getenv may no longer be valid once setenv or
    // unsetenv changes the environment.
    const std::string savedValue = saved ? saved : "";
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string runtimeValue = runtime ? runtime : "";
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("XDG_RUNTIME_DIR", ::testing::TempDir().c_str(), 1);
    std::string why;
    EXPECT_EQ(FindSessionBusAddress(why), "");
    EXPECT_NE(why.find("no session bus"), std::string::npos);
    // The environment belongs to the whole process, so it is put back for later tests. The checks
    // above use EXPECT and not ASSERT, so a failure does not skip this step.
    if (saved) setenv("DBUS_SESSION_BUS_ADDRESS", savedValue.c_str(), 1);
    if (runtime) {
        setenv("XDG_RUNTIME_DIR", runtimeValue.c_str(), 1);
    } else {
        // A variable that was not set before has to be removed again, since an empty value is not
        // the same as an absent one.
        unsetenv("XDG_RUNTIME_DIR");
    }
}

TEST(DesktopNotifications, TheGameDrawsItsIcons) {
    for (const char* name : {"icon_small", "icon_large"}) {
        const Image icon = DrawNotificationIcon(name);
        // ASSERT ends the test here, because the pixel lookups below need an image with a size.
        ASSERT_FALSE(icon.Empty()) << name;
        // Opaque in the middle, and not one flat colour.
        const Rgba8 middle = icon.Get(icon.Width() / 2, icon.Height() * 42 / 100);
        const Rgba8 corner = icon.Get(icon.Width() / 10, icon.Height() / 2);
        EXPECT_EQ(middle.a, 255) << name;
        EXPECT_NE(middle, corner) << name;
    }
    // An unknown name yields an empty image, so the caller can tell that there is nothing to use.
    EXPECT_TRUE(DrawNotificationIcon("anything_else").Empty());
}

// The reminder component in a running engine, with the local backend behind it.
struct ReminderRig {
    explicit ReminderRig(const fs::path& dir = {}) {
        Log::SetEchoToStderr(false);
        Log::Clear();
        auto local = std::make_unique<LocalNotifications>(dir, std::make_unique<FakeDisplay>(display), clock.Settings());
        // The pointer is taken before the move below, after which local is empty. The engine owns
        // the service from then on, and this pointer only borrows it.
        service = local.get();
        // The service has to be in the engine before StartScene, because the component registers
        // its channel and handler with it during the first frame.
        engine.AddService<NotificationService>(std::move(local));
        StartScene();
    }
    // A scene with the reminder, as the menu, results and every level have; the old one is torn down.
    void StartScene() {
        Scene& scene = engine.ResetToEmptyScene("menu");
        // Resetting the scene destroys the previous component, so the pointer must be replaced on
        // every start.
        manager = scene.CreateObject("Reminder")->AddComponent<AndroidNotificationManager>();
        // Adding the component is not enough. One frame has to run before its start code has taken
        // effect.
        engine.RunFrame(1.0 / 60.0);
    }
    // The clock and display log come before the engine on purpose. The engine is destroyed first,
    // and the service it owns refers to both.
    TestClock clock;
    DisplayLog display;
    Engine engine;
    LocalNotifications* service = nullptr;
    AndroidNotificationManager* manager = nullptr;
};

TEST(ReminderNotification, PausingAndResumingKeepsOneReminderFromTheLastEvent) {
    ReminderRig rig;
    ASSERT_EQ(rig.service->GetChannels(), std::vector<NotificationChannel>{Reminders()});
    EXPECT_EQ(rig.service->GetChannels()[0].id, "channel_id");
    EXPECT_EQ(rig.service->GetChannels()[0].name, "Default Channel");
    EXPECT_EQ(rig.service->GetChannels()[0].description, "Generic notifications");

    WallClock::time_point lastEvent;
    // Four events, 37 minutes apart, end 148 minutes after the start. Each one replaces the
    // reminder of the one before, so only the last may be left.
    for (bool paused : {true, false, true, false}) {
        rig.clock.now += 37min;
        lastEvent = rig.clock.now;
        rig.engine.SendApplicationPause(paused);
    }
    const std::vector<int> scheduled = rig.service->GetScheduledIds();
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_EQ(scheduled[0], rig.manager->id);
    const Notification n = *rig.service->GetNotification(scheduled[0]);
    // The component's own copy can carry a finer fraction than the schedule stores, so it is
    // rounded down to milliseconds before comparing.
    EXPECT_EQ(n.fireTime, std::chrono::floor<std::chrono::milliseconds>(rig.manager->notification.fireTime))
        << "the reminder last sent, kept to the millisecond";
    EXPECT_EQ(n.title, "Adventures Of Velmar Tarrowick");
    EXPECT_EQ(n.text, "Let's wander together, help me find my way back!");
    EXPECT_EQ(n.smallIcon, "icon_small");
    EXPECT_EQ(n.largeIcon, "icon_large");
    EXPECT_EQ(rig.service->GetChannelOf(scheduled[0]), "channel_id");
    EXPECT_GE(n.fireTime, lastEvent + 16h);
    EXPECT_LE(n.fireTime, lastEvent + 23h);
}

TEST(ReminderNotification, TheWindowLosingTheFocusOrBeingMinimisedSchedulesIt) {
    ReminderRig rig;
    ApplicationPauseRelay relay(rig.engine);
    const auto event = [](DeviceEventType type) {
        DeviceEvent e;
        e.type = type;
        return e;
    };
    EXPECT_TRUE(rig.service->GetScheduledIds().empty()) << "nothing before the first pause";
    // The relay turns the loss of focus into an application pause and the return of focus into a
    // resume, and both events schedule a reminder.
    relay.OnDeviceEvent(event(DeviceEventType::FocusLost));
    const std::vector<int> afterPause = rig.service->GetScheduledIds();
    ASSERT_EQ(afterPause.size(), 1u);
    rig.clock.now += 5min;
    relay.OnDeviceEvent(event(DeviceEventType::FocusGained));
    const std::vector<int> afterResume = rig.service->GetScheduledIds();
    ASSERT_EQ(afterResume.size(), 1u);
    EXPECT_NE(afterResume[0], afterPause[0]) << "the resume schedules it again, from its own time";
    EXPECT_GE(rig.service->GetNotification(afterResume[0])->fireTime, rig.clock.now + 16h);
}

TEST(ReminderNotification, TheFireTimeStaysWithinSixteenToTwentyThreeHours) {
    ReminderRig rig;
    // The starting values lie on the wrong sides of the range, so the first sample replaces both
    // of them.
    std::chrono::milliseconds least = 24h, most = 0h;
    // The number of rounds keeps the spread check below from failing by chance. If delays fall
    // evenly over the seven hours, a 30-minute band is 1/14 of them, and 400 draws miss it with a
    // probability of about 1e-13.
    for (int i = 0; i < 400; ++i) {
        rig.clock.now += 1s;
        rig.engine.SendApplicationPause(i % 2 == 0);
        const auto ahead = std::chrono::duration_cast<std::chrono::milliseconds>(
            rig.service->GetNotification(rig.manager->id)->fireTime - rig.clock.now);
        // Each delay is measured from the clock at its own event, so the second added per round
        // does not widen the range.
        least = std::min(least, ahead);
        most = std::max(most, ahead);
    }
    EXPECT_GE(least, 16h);
    EXPECT_LE(most, 23h);
    // Spread over the range, not one fixed delay.
    EXPECT_LT(least, 16h + 30min);
    EXPECT_GT(most, 23h - 30min);
}

TEST(ReminderNotification, EveryStartKeepsOneChannelAndOneCallback) {
    ReminderRig rig;
    // With the start in the constructor this makes three starts. The single handler counted below
    // shows that a destroyed component gives up its subscription.
    rig.StartScene();  // the menu loaded again: the old component is gone, a new one started
    rig.StartScene();
    EXPECT_EQ(rig.service->GetChannels().size(), 1u);
    EXPECT_EQ(rig.service->GetReceivedHandlerCount(), 1u);

    rig.engine.SendApplicationPause(true);
    // The longest delay is 23 hours, so after 24 the reminder is due whatever delay was drawn.
    rig.clock.now += 24h;
    Log::Clear();
    rig.engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(Log::Count("Notification received : "), 1) << "one callback, one log entry";
}

TEST(ReminderNotification, AReceivedReminderIsLoggedAsOneEntryOfSixLines) {
    ReminderRig rig;
    // The line breaks, tab and escape byte must come out as visible sequences in the log. Left
    // raw, they could start new lines that look like separate fields or entries.
    rig.service->Send(At(rig.clock.now, "Evil\ntitle\x1b[2J", "Body\r\nwith\ttabs"), "channel_id");
    Log::Clear();
    rig.engine.RunFrame(1.0 / 60.0);
    int entries = 0;
    for (const LogLine& line : Log::Lines()) {
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test and skips unrelated log lines.
        if (line.text.rfind("Notification received : ", 0) != 0) continue;
        ++entries;
        EXPECT_EQ(line.text, "Notification received : 1\n"
                             "\n"
                             " Notification received: \n"
                             " .Title: Evil\\ntitle\\x1b[2J\n"
                             " .Body: Body\\r\\nwith\\ttabs\n"
                             " .Channel: channel_id");
    }
    EXPECT_EQ(entries, 1);
}

TEST(ReminderNotification, StartAndQuitClearTheDisplayedReminders) {
    TestClock clock;
    const fs::path dir = FreshDir("displayed");
    {
        Backend before(dir, clock);
        before.service.RegisterChannel(Reminders());
        before.service.Send(At(clock.now + 1h), "channel_id");
        // The reminder is an hour away, so this call shows nothing. The one after the clock has
        // moved two hours does, which gives the single entry checked below.
        before.service.DeliverDue();
        clock.now += 2h;
        before.service.DeliverDue();
        ASSERT_EQ(before.display.shown.size(), 1u);
    }
    // The rig has a clock of its own that starts at the original time, an hour before the stored
    // fire time. The reminder is still closed and not shown again, because its stored state is
    // what counts.
    ReminderRig rig(dir);
    EXPECT_EQ(rig.display.closed, std::vector<int>{1}) << "the start clears what was shown before";
    rig.service->Send(At(rig.clock.now), "channel_id");
    rig.engine.RunFrame(1.0 / 60.0);
    ASSERT_EQ(rig.display.shown.size(), 1u);
    rig.engine.SendApplicationQuit();
    // The order matters: id 1 was closed by the start, the new reminder by the quit.
    EXPECT_EQ(rig.display.closed, (std::vector<int>{1, rig.display.shown[0].id}));
}

// A notification service whose status answers the test picks, recording the calls the component makes.
class ScriptedService final : public NotificationService {
public:
    // A fixed time is enough, as these tests check the calls and not the fire times.
    WallClock::time_point Now() const override { return WallClock::time_point(1000h); }
    void RegisterChannel(const NotificationChannel&) override { calls.push_back("register"); }
    NotificationSubscription SubscribeReceived(ReceivedHandler handler) override { return handlers.Add(std::move(handler)); }
    int Send(const Notification&, std::string_view) override {
        calls.push_back("send");
        // pending models what is still scheduled. Send adds an id, the cancel calls remove ids,
        // and Update leaves the list alone.
        pending.push_back(++lastId);
        return lastId;
    }
    // The same answer is given for any id, and the question is not recorded, so calls lists only
    // the steps that change something.
    NotificationStatus GetStatus(int) const override { return status; }
    void Update(int id, const Notification&, std::string_view) override { calls.push_back("update " + std::to_string(id)); }
    void Cancel(int id) override {
        calls.push_back("cancel " + std::to_string(id));
        // Removing an id that is not in the list does nothing, so cancelling twice is harmless
        // here.
        std::erase(pending, id);
    }
    void CancelAllDisplayed() override { calls.push_back("cancel displayed"); }
    void CancelAllScheduled() override {
        calls.push_back("cancel scheduled");
        pending.clear();
    }

    NotificationStatus status = NotificationStatus::Scheduled;
    std::vector<std::string> calls;
    std::vector<int> pending;
    int lastId = 0;
    ReceivedHandlers handlers;
};

// Every case begins alike: displayed and scheduled reminders are cleared and a send yields id 1.
// The status of that id then decides. Scheduled updates it, Delivered cancels it, Unknown cancels
// it and sends again as id 2, and Unavailable leaves it as it is.
TEST(ReminderNotification, WhatFollowsEachStatus) {
    struct Case {
        NotificationStatus status;
        std::vector<std::string> calls;
        std::vector<int> pending;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {NotificationStatus::Scheduled, {"cancel displayed", "cancel scheduled", "send", "update 1"}, {1}},
        {NotificationStatus::Delivered, {"cancel displayed", "cancel scheduled", "send", "cancel 1"}, {}},
        // Sent once more, but without leaving the first one pending beside it.
        {NotificationStatus::Unknown, {"cancel displayed", "cancel scheduled", "send", "cancel 1", "send"}, {2}},
        {NotificationStatus::Unavailable, {"cancel displayed", "cancel scheduled", "send"}, {1}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(NotificationStatusName(c.status));
        Engine engine;
        auto scripted = std::make_unique<ScriptedService>();
        // The reference stays valid after the move below, because only the ownership passes to the
        // engine and the object does not change its address.
        ScriptedService& service = *scripted;
        engine.AddService<NotificationService>(std::move(scripted));
        auto* manager = engine.GetActiveScene().CreateObject("Reminder")->AddComponent<AndroidNotificationManager>();
        engine.RunFrame(1.0 / 60.0);
        EXPECT_EQ(service.calls, (std::vector<std::string>{"cancel displayed", "register"}));
        // Drops the calls made at the start, so the comparison below covers the pause alone.
        service.calls.clear();
        service.status = c.status;
        engine.SendApplicationPause(true);
        EXPECT_EQ(service.calls, c.calls);
        EXPECT_EQ(service.pending, c.pending);
        // The component keeps the id of its last send: 2 after Unknown, and 1 after Delivered even
        // though that reminder has been cancelled.
        EXPECT_EQ(manager->id, service.lastId);
    }
}

}  // namespace
}  // namespace velmar
