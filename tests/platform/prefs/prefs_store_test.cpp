// The store's contract, run on both backends: absent defaults, one type per key, overwrite and delete,
// and values that must come back byte for byte.
#include "platform/prefs/prefs_store.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "platform/log.hpp"
#include "platform/prefs/memory_prefs_store.hpp"
#include "platform/prefs/prefs_test_support.hpp"
#include "platform/prefs/sqlite_prefs_store.hpp"

namespace velmar {
namespace {

// Runs one set of tests on the in-memory and the SQLite store through the PrefsStore interface.
// SetUp clears the log and creates the store for the current parameter; the tests write through
// Store() and mostly read back through Reopened(), which replaces the SQLite store but returns the
// same in-memory one. Each test has its own scratch directory, so no keys carry over. The last
// test stands outside the fixture and opens two stores on one directory.
enum class Backend { Memory, Sqlite };

class PrefsStoreContract : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        Log::Clear();
        if (GetParam() == Backend::Memory) {
            m_Store = std::make_unique<MemoryPrefsStore>();
        } else {
            m_Store = OpenPrefsStore(m_Dir.Path());
            // OpenPrefsStore returns the base type, so this makes sure the Sqlite run really tests
            // that class. A fatal failure in SetUp skips the test body.
            ASSERT_NE(dynamic_cast<SqlitePrefsStore*>(m_Store.get()), nullptr);
        }
    }
    // The SQLite store is reopened so that each check reads what is on disk, not what one connection kept.
    PrefsStore& Reopened() {
        if (GetParam() == Backend::Sqlite) {
            // The old store is closed before the new one opens; assignment alone would have both
            // open for a moment. References taken from Store() or Reopened() before this call
            // dangle afterwards on SQLite.
            m_Store.reset();
            m_Store = OpenPrefsStore(m_Dir.Path());
        }
        return *m_Store;
    }
    PrefsStore& Store() { return *m_Store; }

private:
    // Declared before m_Store and so destroyed after it: the store closes before its directory is
    // removed.
    test::ScratchDir m_Dir;
    std::unique_ptr<PrefsStore> m_Store;
};

TEST_P(PrefsStoreContract, AbsentKeysReadAsDefaults) {
    PrefsStore& prefs = Store();
    EXPECT_EQ(prefs.GetInt("levelAt"), 0);
    EXPECT_EQ(prefs.GetFloat("Leveltime1"), 0.0f);
    EXPECT_EQ(prefs.GetString("tip"), "");
    // A getter's 0 or "" could also be a stored value; only HasKey and GetType tell an absent key
    // apart.
    EXPECT_FALSE(prefs.HasKey("levelAt"));
    EXPECT_EQ(prefs.GetType("levelAt"), std::nullopt);
    // Deleting a key that does not exist counts as success.
    EXPECT_TRUE(prefs.DeleteKey("never-written"));
}

TEST_P(PrefsStoreContract, AKeyHoldsOneTypeAndOtherTypesReadAsAbsent) {
    struct Case {
        const char* name;
        std::function<bool(PrefsStore&)> write;
        PrefType type;
        int asInt;
        float asFloat;
        const char* asString;
    };
    // The order matters, as all cases write the same key and each replaces the type before it.
    // Nothing is converted: after the string "7" is stored, GetInt gives 0, not 7.
    const Case cases[] = {
        {"int", [](PrefsStore& p) { return p.SetInt("k", 3); }, PrefType::Int, 3, 0.0f, ""},
        {"float", [](PrefsStore& p) { return p.SetFloat("k", 2.5f); }, PrefType::Float, 0, 2.5f, ""},
        {"string", [](PrefsStore& p) { return p.SetString("k", "7"); }, PrefType::String, 0, 0.0f, "7"},
        // Writing another type replaces the key (the previous case left a string behind).
        {"int again", [](PrefsStore& p) { return p.SetInt("k", -12); }, PrefType::Int, -12, 0.0f, ""},
    };
    for (const Case& c : cases) {
        // Store() is called anew each time because Reopened() below may have replaced the object.
        ASSERT_TRUE(c.write(Store())) << c.name;
        PrefsStore& prefs = Reopened();
        EXPECT_TRUE(prefs.HasKey("k")) << c.name;
        EXPECT_EQ(prefs.GetType("k"), c.type) << c.name;
        EXPECT_EQ(prefs.GetInt("k"), c.asInt) << c.name;
        EXPECT_EQ(prefs.GetFloat("k"), c.asFloat) << c.name;
        EXPECT_EQ(prefs.GetString("k"), c.asString) << c.name;
    }
}

TEST_P(PrefsStoreContract, ValuesComeBackExactly) {
    using std::numeric_limits;
    // The explicit length keeps the NUL and the b; without it the string would end at "a".
    const std::string nulInside("a\0b", 3);
    const std::string sqlLike = "x'); DELETE FROM prefs; --";
    const struct {
        std::string key;
        int i;
        float f;
        std::string s;
    } cases[] = {
        {"", 1, 0.1f, "empty key"},
        {"levelstars24", numeric_limits<int>::max(), numeric_limits<float>::max(), ""},
        {"Leveltime7", numeric_limits<int>::min(), numeric_limits<float>::denorm_min(), "Ümlaut ✓"},
        {sqlLike, 0, -0.0f, sqlLike},
        {nulInside, -1, numeric_limits<float>::infinity(), nulInside},
        {"key with spaces and \"quotes\"", 42, -numeric_limits<float>::infinity(), std::string(5000, 'x')},
    };
    // Everything is written before anything is read, so a write that disturbs an earlier key shows
    // up too. The suffixes are needed because a key holds one type: "levelstars24" becomes
    // "levelstars24/i", "/f" and "/s".
    for (const auto& c : cases) {
        ASSERT_TRUE(Store().SetInt(c.key + "/i", c.i));
        ASSERT_TRUE(Store().SetFloat(c.key + "/f", c.f));
        ASSERT_TRUE(Store().SetString(c.key + "/s", c.s));
    }
    PrefsStore& prefs = Reopened();
    for (const auto& c : cases) {
        EXPECT_EQ(prefs.GetInt(c.key + "/i"), c.i) << c.key;
        const float f = prefs.GetFloat(c.key + "/f");
        EXPECT_EQ(f, c.f) << c.key;
        // -0.0f == 0.0f is true, so a lost sign would pass the comparison above.
        EXPECT_EQ(std::signbit(f), std::signbit(c.f)) << c.key;
        EXPECT_EQ(prefs.GetString(c.key + "/s"), c.s) << c.key;
    }
    // The SQL-looking key and value were data, not statements: everything else is still there.
    EXPECT_EQ(prefs.GetInt("levelstars24/i"), numeric_limits<int>::max());
}

TEST_P(PrefsStoreContract, NanIsRefusedAndTheOldValueKept) {
    ASSERT_TRUE(Store().SetFloat("Leveltime1", 40.0f));
    EXPECT_FALSE(Store().SetFloat("Leveltime1", std::numeric_limits<float>::quiet_NaN()));
    // SetUp cleared the log, so this message comes from the refused write.
    EXPECT_TRUE(Log::Contains("\"Leveltime1\" not stored: the value is not a number"));
    EXPECT_EQ(Reopened().GetFloat("Leveltime1"), 40.0f);
}

TEST_P(PrefsStoreContract, DeleteKeyAndDeleteAll) {
    ASSERT_TRUE(Store().SetInt("levelAt", 4));
    ASSERT_TRUE(Store().SetInt("maxLevel", 9));
    ASSERT_TRUE(Store().SetString("tip", "hold jump"));
    ASSERT_TRUE(Store().DeleteKey("levelAt"));
    EXPECT_FALSE(Reopened().HasKey("levelAt"));
    // Store() is now the store that Reopened() just opened, so this also reads what was saved.
    EXPECT_EQ(Store().GetInt("maxLevel"), 9);
    ASSERT_TRUE(Store().DeleteAll());
    PrefsStore& prefs = Reopened();
    EXPECT_FALSE(prefs.HasKey("maxLevel"));
    EXPECT_FALSE(prefs.HasKey("tip"));
    // The store must still take writes after DeleteAll, including a key deleted earlier.
    ASSERT_TRUE(prefs.SetInt("levelAt", 2));
    EXPECT_EQ(Reopened().GetInt("levelAt"), 2);
}

INSTANTIATE_TEST_SUITE_P(Backends, PrefsStoreContract, ::testing::Values(Backend::Memory, Backend::Sqlite),
                         [](const auto& info) {
                             // Names the runs Memory and Sqlite instead of 0 and 1. A further
                             // Backend value needs its own branch here and in SetUp, since both
                             // treat whatever is not Memory as Sqlite, and test names must be
                             // unique.
                             return info.param == Backend::Memory ? "Memory" : "Sqlite";
                         });

// Both stores stay open throughout, so a store that answered from values cached at opening would
// fail. The write goes from a to b and the delete from b to a, to cover both directions.
TEST(PrefsStore, TwoConnectionsSeeEachOthersWritesAtOnce) {
    test::ScratchDir dir;
    std::unique_ptr<PrefsStore> a = OpenPrefsStore(dir.Path());
    std::unique_ptr<PrefsStore> b = OpenPrefsStore(dir.Path());
    ASSERT_TRUE(a->SetInt("levelAt", 6));
    EXPECT_EQ(b->GetInt("levelAt"), 6);
    ASSERT_TRUE(b->DeleteKey("levelAt"));
    EXPECT_FALSE(a->HasKey("levelAt"));
}

}  // namespace
}  // namespace velmar
