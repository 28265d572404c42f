// The user's bindings file: what it lists replaces those names' bindings; a bad file is reported with its
// line and changes nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "platform/input/bindings.hpp"
#include "platform/input/device_input.hpp"
#include "platform/log.hpp"

namespace velmar {
namespace {

// Sets only the type and the name; the other fields keep the defaults DeviceEvent gives them.
DeviceEvent KeyDown(const char* name) {
    DeviceEvent e;
    e.type = DeviceEventType::KeyDown;
    e.name = name;
    return e;
}

TEST(BindingsFile, ReplacesTheNamesItListsAndKeepsTheRest) {
    // ApplyText changes the table in place, so the test starts from the defaults to see which
    // entries the text replaces and which it leaves.
    BindingTable table = BindingTable::Defaults();
    Log::Clear();
    // An ASSERT, because the checks below mean nothing on a table that refused the text. The
    // second argument is the file name that messages would carry.
    ASSERT_TRUE(table.ApplyText(R"({
  "buttons": {
    "Jump": {"keys": ["J"], "controller_buttons": ["North"]},
    "Throw": {"keys": ["T"], "controller_axes": [{"axis": "LeftTrigger", "threshold": 0.8}]}
  },
  "axes": {
    "Vertical": {"keys": [["K", "I"]], "controller_axes": [{"axis": "LeftY", "invert": true, "dead_zone": 0.1}]}
  }
})",
                                "bindings.json"));
    EXPECT_TRUE(Log::Lines().empty());
    DeviceInput input(table);
    input.BeginFrame();
    // Space is one of Jump's default keys, so this press would still trigger Jump if the file's
    // list were added to the defaults instead of replacing them.
    input.OnDeviceEvent(KeyDown("Space"));
    EXPECT_FALSE(input.GetButton("Jump")) << "the old key stays bound";
    input.OnDeviceEvent(KeyDown("J"));
    EXPECT_TRUE(input.GetButtonDown("Jump"));
    input.OnDeviceEvent(KeyDown("T"));
    EXPECT_TRUE(input.GetButton("Throw"));
    input.OnDeviceEvent(KeyDown("I"));
    EXPECT_EQ(input.GetAxis("Vertical"), 1.0f);
    input.OnDeviceEvent(KeyDown("D"));
    EXPECT_EQ(input.GetAxis("Horizontal"), 1.0f) << "names the file does not list keep their defaults";
    // The dead zone starts as decimal text, so it is compared within a few float steps. The at(0)
    // throws if the controller axis was dropped, where plain indexing would read past the end.
    EXPECT_FLOAT_EQ(table.axes["Vertical"].controllerAxes.at(0).deadZone, 0.1f);
    EXPECT_TRUE(table.axes["Vertical"].controllerAxes.at(0).invert);
}

TEST(BindingsFile, ABadFileIsReportedWithItsLineAndIgnored) {
    struct Case {
        const char* name;
        const char* text;
        const char* expected;  // "<file>:<line>: ..." up to the cause
    };
    const Case cases[] = {
        {"syntax", "{\n  \"buttons\": {\n    \"Jump\": {\"keys\": [\"J\",]}\n  }\n}", "bindings.json:3: "},
        {"unknown key name",
         "{\n  \"buttons\": {\n    \"Jump\": {\n      \"keys\": [\"Spcae\"]\n    }\n  }\n}",
         "bindings.json:4: unknown key \"Spcae\" in \"Jump\""},
        {"unknown controller button", "{\"buttons\": {\n\"Jump\": {\"controller_buttons\": [\"A\"]}}}",
         "bindings.json:2: unknown controller button \"A\" in \"Jump\""},
        {"unknown field", "{\"axes\": {\n\"Horizontal\": {\n\"key\": []}}}",
         "bindings.json:3: unknown field \"key\" in \"Horizontal\""},
        {"pair with one key", "{\"axes\": {\"Horizontal\": {\n\"keys\": [[\"A\"]]}}}",
         "bindings.json:2: keys of \"Horizontal\" must hold [negative, positive] pairs"},
        {"dead zone out of range",
         "{\"axes\": {\"Horizontal\": {\"controller_axes\": [\n{\"axis\": \"LeftX\",\n \"dead_zone\": "
         "1.5}]}}}",
         "bindings.json:3: dead_zone of \"Horizontal\" is 1.5, outside [0"},
        {"unknown section", "{\n\"buttonz\": {}}", "bindings.json:2: unknown section \"buttonz\""},
        {"not an object", "[1, 2]", "bindings.json:1: the file must hold one object"},
        {"wrong value type", "{\"buttons\": {\"Jump\": {\"keys\": \"Space\"}}}",
         "bindings.json:1: keys of \"Jump\" must be a list"},
        // Past a double's range: the JSON library throws a range error, not a syntax error.
        {"number beyond a double", "{\"x\": 1e400}", "bindings.json:1: number overflow"},
        {"number beyond a double, deeper",
         "{\"axes\": {\"Horizontal\": {\"controller_axes\": [\n{\"axis\": \"LeftX\",\n \"dead_zone\": "
         "1e400}]}}}",
         "bindings.json:3: number overflow"},
    };
    for (const Case& c : cases) {
        // A fresh table for each case, so a change wrongly made by one bad text cannot show up in,
        // or be hidden by, the next.
        BindingTable table = BindingTable::Defaults();
        Log::Clear();
        EXPECT_FALSE(table.ApplyText(c.text, "bindings.json")) << c.name;
        // Must hold before Lines()[0] is read below; it also shows that a bad text gives one
        // message and not a series.
        ASSERT_EQ(Log::Lines().size(), 1u) << c.name;
        const std::string& line = Log::Lines()[0].text;
        // rfind with position 0 can match only at the start, so this is a prefix test: 0 on a
        // match, npos otherwise.
        EXPECT_EQ(line.rfind(c.expected, 0), 0u) << c.name << ": " << line;
        EXPECT_NE(line.find("; using the default bindings"), std::string::npos) << line;
        // Space and Z are Jump's default keys. Several cases fail inside Jump or Horizontal, so
        // these two checks would catch an entry that was emptied or half filled before the error
        // was found.
        EXPECT_EQ(table.buttons["Jump"].keys, (std::vector<std::string>{"Space", "Z"})) << c.name;
        EXPECT_EQ(table.axes["Horizontal"].keys.size(), 2u) << c.name;
    }
}

TEST(BindingsFile, SomethingThatIsNoFileIsReportedAndIgnored) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "velmar_bindings_dir";
    // Creates bindings.json itself as a directory; nothing is thrown if it is left from an earlier
    // run.
    std::filesystem::create_directories(dir / "bindings.json");
    const std::filesystem::path fifo = dir / "fifo.json";
    // mkfifo fails if the path already exists, so a FIFO from an earlier run has to go first.
    // Removing a path that does not exist is no error.
    std::filesystem::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A directory made the stream throw; a FIFO blocked the start-up forever.
    for (const std::filesystem::path& path : {dir / "bindings.json", fifo}) {
        BindingTable table = BindingTable::Defaults();
        Log::Clear();
        // Nothing ever opens the FIFO for writing, so a blocking open for reading would hang the
        // test here instead of failing it.
        EXPECT_FALSE(table.ApplyFile(path)) << path;
        ASSERT_EQ(Log::Lines().size(), 1u);
        EXPECT_EQ(Log::Lines()[0].text.rfind(path.string() + ": is ", 0), 0u) << Log::Lines()[0].text;
        EXPECT_NE(Log::Lines()[0].text.find("; using the default bindings"), std::string::npos);
        EXPECT_EQ(table.buttons["Jump"].keys, (std::vector<std::string>{"Space", "Z"}));
    }
}

TEST(BindingsFile, AMissingFileIsNoErrorAndTheLocationFollowsXdg) {
    BindingTable table = BindingTable::Defaults();
    Log::Clear();
    // True here, unlike for a bad file: having no bindings file is a normal state, and nothing is
    // logged.
    EXPECT_TRUE(table.ApplyFile("/nonexistent/velmar/bindings.json"));
    EXPECT_TRUE(Log::Lines().empty());

    const char* old = std::getenv("XDG_CONFIG_HOME");
    // The value is copied because setenv may invalidate the pointer getenv returned. From here on
    // `old` only tells whether the variable was set, which an empty `saved` could not.
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    // An EXPECT and not an ASSERT, so that a failure still reaches the line below that restores
    // the environment for later tests.
    EXPECT_EQ(UserBindingsFile(), std::filesystem::path("/cfg/velmar/bindings.json"));
    old ? setenv("XDG_CONFIG_HOME", saved.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace velmar
