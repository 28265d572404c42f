// The menu's links: the URL opener takes only allowed http(s) addresses and hands each to xdg-open as one
// argument with no shell; the six buttons of the menu open the publisher's pages.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/flow_fixture.hpp"
#include "game/progress.hpp"
#include "platform/log.hpp"
#include "platform/services/desktop_url_opener.hpp"
#include "platform/services/notification_service.hpp"
#include "platform/ui/ui_image.hpp"
#include "services/social_media_manager.hpp"

namespace velmar {
namespace {

namespace fs = std::filesystem;

// Starts no program: Launch appends each argv to a vector the test owns or, with m_Fail set,
// records nothing and returns a fixed error. The opener takes ownership of the launcher through a
// unique_ptr, so the vector outside it is how a test sees what was launched.
class FakeLauncher final : public ProcessLauncher {
public:
    explicit FakeLauncher(std::vector<std::vector<std::string>>& launched, bool fail = false)
        : m_Launched(launched), m_Fail(fail) {}
    bool Launch(const std::vector<std::string>& argv, std::string& error) override {
        if (m_Fail) {
            error = "cannot start xdg-open: No such file or directory";
            return false;
        }
        m_Launched.push_back(argv);
        return true;
    }

private:
    // Held by reference, so the vector has to stay alive and in place for as long as Launch can be
    // called.
    std::vector<std::vector<std::string>>& m_Launched;
    bool m_Fail;
};

DesktopUrlOpenerSettings Hosts(std::vector<std::string> hosts) {
    DesktopUrlOpenerSettings s;
    s.allowedHosts = std::move(hosts);
    return s;
}

TEST(UrlOpener, OpensOnlyAllowedWebAddresses) {
    Log::SetEchoToStderr(false);
    struct Case {
        std::string address;
        const char* refusal;  // null: opened
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"https://www.youtube.com/@quenmoorstudio", nullptr},
        {"http://www.youtube.com", nullptr},
        {"HTTPS://WWW.YouTube.com/Watch?v=a1&t=2#x", nullptr},
        {"https://www.youtube.com:443/path%20with%2Fescapes", nullptr},
        {"https://www.youtube.com/it's(ok)!*+,;=~", nullptr},
        {"", "the address is empty"},
        {"javascript:alert(1)", "only http and https"},
        {"file:///etc/passwd", "only http and https"},
        {"fb://page/?id=123456789", "only http and https"},
        {"ftp://www.youtube.com/", "only http and https"},
        {"www.youtube.com", "only http and https"},
        {"https:www.youtube.com", "no host"},
        {"https:///path", "no host"},
        {"http://a b", "a space"},
        {"https://x;rm -rf", "a space"},
        {"https://x;rm", "not a host name"},
        {"https://www.youtube.com/\nrm -rf ~", "control character"},
        {"https://www.youtube.com/\tx", "control character"},
        {std::string("https://www.youtube.com/\0x", 26), "control character"},
        {"https://www.youtube.com/\x7f", "control character"},
        {"https://www.youtube.com/\"onload", "the character '\"'"},
        {"https://www.youtube.com/<script>", "the character '<'"},
        {"https://www.youtube.com/`id`", "the character '`'"},
        {"https://www.youtube.com/$(id)|x", "the character '|'"},
        {"https://www.youtube.com/\xc3\xa9", "outside ASCII"},
        {"https://www.youtube.com/%zz", "two hex digits"},
        {"https://www.youtube.com/%4", "two hex digits"},
        {"https://www.youtube.com@evil.example/", "names a user"},
        {"https://user:pw@www.youtube.com/", "names a user"},
        {"https://www.youtube.com:0/", "port"},
        {"https://www.youtube.com:99999/", "port"},
        {"https://www.youtube.com:80a/", "port"},
        {"https://-bad-.youtube.com/", "not a host name"},
        {"https://www..youtube.com/", "not a host name"},
        {"https://www.youtube.com.evil.example/", "is not one the game opens"},
        {"https://evil.example/www.youtube.com", "is not one the game opens"},
        {"https://youtube.com/", "is not one the game opens"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Some addresses hold a newline, a tab or a NUL, so the trace shows them escaped. The NUL
        // row passes its length, 26, which is 24 characters up to the slash, the NUL and the x;
        // without the length the string would end at the slash and be an address that opens.
        SCOPED_TRACE(EscapeControlCharacters(c.address));
        // Cleared for each row, because the checks below count the lines of this row alone.
        Log::Clear();
        std::vector<std::vector<std::string>> launched;
        DesktopUrlOpener opener(Hosts({"www.YouTube.com"}), std::make_unique<FakeLauncher>(launched));
        const bool opened = opener.Open(c.address);
        if (!c.refusal) {
            EXPECT_TRUE(opened);
            // An ASSERT, since indexing launched[0] in an empty vector would be undefined; a
            // failure here ends the whole test, not just this row.
            ASSERT_EQ(launched.size(), 1u);
            EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", c.address})) << "one argument, as given";
            EXPECT_TRUE(Log::Lines().empty());
        } else {
            EXPECT_FALSE(opened);
            EXPECT_TRUE(launched.empty());
            ASSERT_EQ(Log::Lines().size(), 1u) << "one line per refusal";
            EXPECT_NE(Log::Lines()[0].text.find(c.refusal), std::string::npos) << Log::Lines()[0].text;
            // The address is quoted in the log, so the row with "\nrm -rf ~" would split the line
            // if its newline were written raw.
            EXPECT_EQ(Log::Lines()[0].text.find('\n'), std::string::npos) << "the line stays one line";
        }
    }
}

TEST(UrlOpener, AFailedLaunchIsOneLogLine) {
    Log::SetEchoToStderr(false);
    Log::Clear();
    std::vector<std::vector<std::string>> launched;
    DesktopUrlOpener opener(Hosts({"www.youtube.com"}), std::make_unique<FakeLauncher>(launched, /*fail=*/true));
    EXPECT_FALSE(opener.Open("https://www.youtube.com/"));
    ASSERT_EQ(Log::Lines().size(), 1u);
    // The whole text is compared: the opener quotes the address and appends the launcher's error
    // string unchanged.
    EXPECT_EQ(Log::Lines()[0].text,
              "Could not open \"https://www.youtube.com/\": cannot start xdg-open: No such file or directory");
}

// Waits (a little) until every program the launcher started has ended and been collected.
void WaitForChildren(SpawnProcessLauncher& launcher) {
    // At most 500 rounds with a 10 ms sleep, about five seconds. Running out of rounds is not
    // reported here, so a test that depends on the children having ended has to check the result
    // itself.
    for (int i = 0; i < 500 && launcher.GetRunning() > 0; ++i) {
        launcher.Poll();
        // Checked again after Poll, so that collecting the last child returns at once instead of
        // sleeping first.
        if (launcher.GetRunning() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TEST(SpawnLauncher, RunsTheProgramWithItsArgumentsAsTheyStand) {
    Log::SetEchoToStderr(false);
    Log::Clear();
    const fs::path dir = fs::path(::testing::TempDir()) / "velmar_spawn";
    // Files left by an earlier run would upset the count of directory entries at the end of the
    // test.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Read by a shell, this would run `touch` on "made" and make "a" and "b c" instead.
    const std::string name = "a;touch made $(touch made2) `touch made3` 'b c'";
    SpawnProcessLauncher launcher;
    std::string error;
    ASSERT_TRUE(launcher.Launch({"touch", (dir / name).string()}, error)) << error;
    WaitForChildren(launcher);
    EXPECT_TRUE(fs::exists(dir / name));
    // The relative names are looked up in the working directory, where a shell's `touch` would
    // have put them.
    EXPECT_FALSE(fs::exists("made") || fs::exists(dir / "made") || fs::exists("made2") || fs::exists("made3"));
    // Exactly one entry means the name was not split at its spaces or semicolon either. It
    // contains no slash, so it is a single file name.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    EXPECT_TRUE(Log::Lines().empty());
}

TEST(SpawnLauncher, AProgramThatFailsOrIsMissingIsOneLogLine) {
    Log::SetEchoToStderr(false);
    Log::Clear();
    SpawnProcessLauncher launcher;
    std::string error;
    // A missing program is known at once: Launch returns false and fills in the error. It adds no
    // log line of its own, as the count of one further down covers both launches.
    EXPECT_FALSE(launcher.Launch({"velmar-no-such-program", "https://www.youtube.com/"}, error));
    EXPECT_NE(error.find("cannot start velmar-no-such-program"), std::string::npos) << error;

    // Here the program does start, so Launch succeeds; the exit status becomes known only when the
    // child is collected, and the failure then goes to the log. The newline in the argument
    // appears there as a backslash and an n.
    ASSERT_TRUE(launcher.Launch({"false", "https://www.youtube.com/\n"}, error)) << error;
    WaitForChildren(launcher);
    EXPECT_EQ(launcher.GetRunning(), 0u);
    ASSERT_EQ(Log::Lines().size(), 1u);
    EXPECT_EQ(Log::Lines()[0].text, "false https://www.youtube.com/\\n failed (exit status 1)");
}

TEST(SocialLinks, EveryDefaultAddressIsAnAllowedWebPage) {
    Log::SetEchoToStderr(false);
    Log::Clear();
    std::vector<std::vector<std::string>> launched;
    // The same host list that MenuLinks gives its opener, so a default address whose host is not
    // in it fails here, without loading a scene.
    DesktopUrlOpener opener(Hosts(SocialLinkHosts()), std::make_unique<FakeLauncher>(launched));
    const SocialMediaManager defaults;
    for (const std::string* address : {&defaults.instagramUrl, &defaults.facebookUrl, &defaults.discordUrl,
                                       &defaults.youtubeUrl, &defaults.quenmoorUrl, &defaults.storeUrl}) {
        EXPECT_TRUE(opener.Open(*address)) << *address;
    }
    EXPECT_EQ(launched.size(), 6u);
    EXPECT_EQ(defaults.facebookUrl.rfind("https://", 0), 0u) << "the page's web address, not the app's scheme";
    // "/store/apps/" is 12 characters long, so "details?id=" must follow it directly. If both were
    // absent the test would still fail: npos + 12 wraps round to 11, which is not npos.
    EXPECT_EQ(defaults.storeUrl.find("details?id="), defaults.storeUrl.find("/store/apps/") + 12)
        << "the store page names the game's application id";
    EXPECT_TRUE(Log::Lines().empty());
}

// The main menu as the game shows it, with the desktop opener and a launcher the test reads.
struct MenuLinks {
    // The launcher keeps a reference to this object's own vector, so a MenuLinks must not be
    // copied or moved. Both members are already constructed when this body runs, although the
    // vector is declared last.
    MenuLinks() {
        auto opener = std::make_unique<DesktopUrlOpener>(Hosts(SocialLinkHosts()),
                                                         std::make_unique<FakeLauncher>(launched));
        w.engine.AddService<UrlOpener>(std::move(opener));
        w.prefs->SetInt(prefkey::kFirstTime, 1);  // no opening story
        const std::string scenes = std::string(VELMAR_CONTENT_DIR) + "/scenes/";
        // The order matters: the tests load the menu as scene 0.
        w.engine.SetBuildList({{"menu", scenes + "menu.json"}, {"results", scenes + "results.json"}});
    }
    test::FlowWorld w;
    std::vector<std::vector<std::string>> launched;
};

TEST(SocialLinks, TheMenuButtonsOpenTheStudiosPages) {
    MenuLinks m;
    ASSERT_TRUE(m.w.engine.LoadScene(0));
    m.w.Seconds(2);  // the transition screen uncovers the menu
    const SocialMediaManager& social = m.w.On<SocialMediaManager>("SocialLinks");
    struct Case {
        const char* button;
        const std::string* address;
        const char* icon;
    };
    // The pointers lead into the component of the loaded scene, so each click is compared with the
    // address the scene really holds, not with the defaults in the code.
    const std::vector<Case> cases = {{"InstagramButton", &social.instagramUrl, "ui/icon_photos"},
                                     {"FacebookButton", &social.facebookUrl, "ui/icon_social"},
                                     {"DiscordButton", &social.discordUrl, "ui/icon_community"},
                                     {"YoutubeButton", &social.youtubeUrl, "ui/icon_videos"},
                                     {"WebsiteButton", &social.quenmoorUrl, "ui/icon_web"},
                                     {"StoreButton", &social.storeUrl, "ui/icon_store"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Without this the launches of earlier buttons would add up and the count of one would
        // hold only for the first.
        m.launched.clear();
        EXPECT_EQ(m.w.On<UiImage>(c.button).GetSprite(), c.icon);
        // The last log line is added as a hint to the cause; back() on an empty log would be
        // undefined, hence the test for empty.
        ASSERT_TRUE(m.w.driver.ClickButton(c.button)) << (Log::Lines().empty() ? "" : Log::Lines().back().text);
        m.w.Frames(1);
        ASSERT_EQ(m.launched.size(), 1u);
        EXPECT_EQ(m.launched[0], (std::vector<std::string>{"xdg-open", *c.address}));
    }
}

TEST(SocialLinks, AnEmptyOrForeignAddressOpensNothing) {
    MenuLinks m;
    ASSERT_TRUE(m.w.engine.LoadScene(0));
    m.w.Seconds(2);  // the transition screen uncovers the menu
    SocialMediaManager& social = m.w.On<SocialMediaManager>("SocialLinks");
    // Changed after the scene has loaded, so the buttons must read the addresses at the click.
    social.instagramUrl.clear();
    social.youtubeUrl = "https://www.youtube.com.evil.example/";
    social.facebookUrl = "fb://page/?id=123456789";
    // Drops whatever loading wrote, leaving only the messages of the three clicks to be counted.
    Log::Clear();
    for (const char* button : {"InstagramButton", "YoutubeButton", "FacebookButton"}) {
        ASSERT_TRUE(m.w.driver.ClickButton(button));
        m.w.Frames(1);
    }
    EXPECT_TRUE(m.launched.empty());
    // This message names the field, unlike the opener's own "the address is empty"; the other two
    // are the opener's refusals.
    EXPECT_EQ(Log::Count("instagramUrl is empty"), 1);
    EXPECT_EQ(Log::Count("is not one the game opens"), 1);
    EXPECT_EQ(Log::Count("only http and https"), 1);
}

}  // namespace
}  // namespace velmar
