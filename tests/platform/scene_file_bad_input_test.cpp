// Hostile scene files: numbers past a double's or a float's range, integers that would wrap, values nested
// far too deep to quote, poses beyond the world's reach. Each is refused whole with one message naming the
// file, the object and the field, and nothing crashes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"
#include "platform/scene_file.hpp"

namespace velmar {
namespace {

// One float and one int, so that both number readers are reached from a scene file. The names
// given to Field are the keys used in the JSON, and messages put the type before them, as in
// Gauge.m_Level.
class Gauge : public Component {
public:
    float m_Level = 1.0f;
    int m_Count = 2;
    void Reflect(FieldVisitor& v) override {
        v.Field("m_Level", m_Level);
        v.Field("m_Count", m_Count);
    }
};
// Ties the type name used in the JSON below to this class; the cases need it to get as far as
// reading the fields.
VELMAR_REGISTER_COMPONENT(Gauge);

// Nested(2) gives [[]]: the brackets balance, so the text is valid JSON and is refused for its
// type, not its syntax.
std::string Nested(int depth) {
    return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
}

// The fields are pasted in after the id, so they must close every bracket they open themselves;
// only the object, the array and the file are closed here.
std::string OneObject(const std::string& fields) { return R"({"objects": [{"id": "o", )" + fields + "}]}"; }

// The values sit just past particular limits. 1e400 does not fit a double and fails while parsing,
// before any field is known; 1e39 fits a double but not a float, so its message can name the
// field. 4294967297 is 2^32 + 1 and would become 1 if cut to 32 bits, and 4294967296 would become
// 0, both of which look like valid values.
TEST(SceneFileBadInput, IsRefusedWithAMessageNamingTheField) {
    struct Case {
        const char* name;
        std::string text;
        const char* expected;  // part of the message
        // Text the message must not contain. The one row that sets it makes sure 2147483648 is not
        // reported as the negative number it wraps to in an int.
        const char* unexpected = nullptr;
    };
    // Left open on purpose: each row that uses it adds its field and then closes the component and
    // the array.
    const std::string gauge = R"("components": [{"type": "Gauge", )";
    // clang-format off
    const Case cases[] = {
        {"number beyond a double", OneObject(gauge + R"("m_Level": 1e400}])"), "odd.json: syntax error"},
        {"number beyond a float", OneObject(gauge + R"("m_Level": 1e39}])"), "field \"Gauge.m_Level\": number 1e+39 is too large"},
        {"position beyond a float", OneObject(R"("position": [1e300, 0, 0])"), "field \"position\": number 1e+300 is too large"},
        {"position beyond the world", OneObject(R"("position": [0, 200000, 0])"), "field \"position\": [0.000000, 200000.000000, 0.000000] is outside the world's reach of 100000 units"},
        {"scale beyond the world", OneObject(R"("scale": [1e15, 1e15, 1e15])"), "field \"scale\":"},
        {"integer that wraps to 1", OneObject(gauge + R"("m_Count": 4294967297}])"), "field \"Gauge.m_Count\": integer 4294967297 is outside"},
        {"integer just past int", OneObject(gauge + R"("m_Count": 2147483648}])"), "integer 2147483648 is outside", "-2147483648 is"},
        {"integer as a huge float", OneObject(gauge + R"("m_Count": 1e300}])"), "field \"Gauge.m_Count\": expected an integer"},
        {"layer that wraps to 1", OneObject(R"("layer": 4294967297)"), "field \"layer\": layer 4294967297 is outside 0..31"},
        {"shape that wraps to a box", OneObject(R"("colliders": [{"shape": 4294967296}])"), "field \"Collider.shape\": value 4294967296 is out of range"},
        {"parent of itself", OneObject(R"("parent": "o")"), "field \"parent\": \"o\" is inside this object (a cycle)"},
        {"parents of each other", R"({"objects": [{"id": "a", "parent": "b"}, {"id": "b", "parent": "a"}]})", "is inside this object (a cycle)"},
        {"deep nesting quoted", OneObject(gauge + R"("m_Level": )" + Nested(100000) + "}]"), "field \"Gauge.m_Level\": expected a number, got [[[["},
    };
    // clang-format on
    Log::SetEchoToStderr(false);
    for (const Case& c : cases) {
        // A new engine for each row, so nothing a refused scene may have left behind can affect
        // the next.
        Engine engine;
        std::string error;
        // The text is read from memory; odd.json is just the name that messages quote.
        auto scene = ReadSceneText(engine, c.text, "odd.json", 0, error);
        EXPECT_FALSE(scene) << c.name;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
        if (c.unexpected) {
            EXPECT_EQ(error.find(c.unexpected), std::string::npos) << c.name << ": " << error;
        }
        // The deeply nested row holds 200000 brackets, so a message quoting the whole value would
        // break this limit.
        EXPECT_LT(error.size(), 400u) << c.name << ": the message quotes too much";
    }
}

TEST(SceneFileBadInput, ABadNumberInsideATemplateNamesTheTemplate) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "velmar_bad_templates";
    std::filesystem::create_directories(dir);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read below.
    std::ofstream(dir / "spiky.json") << R"({"objects": [{"id": "t", "position": [0, 1e400, 0]}]})";
    Engine engine;
    std::string error;
    auto scene = ReadSceneText(engine, R"({"objects": [{"id": "s", "template": "spiky"}]})", "uses.json", 0,
                               error, {.templateDirectory = dir.string()});
    EXPECT_FALSE(scene);
    // The message runs from the outside in: the scene that uses the template, its object and
    // field, then the path of the template that holds the bad number.
    EXPECT_NE(error.find("uses.json: object \"s\" field \"template\": " + (dir / "spiky.json").string()),
              std::string::npos)
        << error;
}

// A reader that opened these paths anyway would show up as a test that hangs, not as a failed
// check.
TEST(SceneFileBadInput, AFileThatIsNoRegularFileIsRefusedWithoutReadingIt) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "velmar_not_files";
    std::filesystem::create_directories(dir);
    const std::string fifo = (dir / "scene.fifo").string();
    // The directory outlives the run, and mkfifo fails when the path already exists. Removing a
    // path that is not there is no error.
    std::filesystem::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        const char* expected;
    };
    const Case cases[] = {
        {fifo, ": is not a regular file (a pipe or device is not read)"},  // would wait for a writer forever
        {"/dev/zero", ": is not a regular file (a pipe or device is not read)"},  // would never end
        {dir.string(), ": is a directory, not a file"},
    };
    for (const Case& c : cases) {
        Engine engine;
        std::string error;
        EXPECT_FALSE(ReadSceneFile(engine, c.path, 0, error)) << c.path;
        // The whole message is compared, so it must begin with the path and add nothing after the
        // reason.
        EXPECT_EQ(error, c.path + c.expected);
    }
}

}  // namespace
}  // namespace velmar
