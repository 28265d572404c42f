/*
 * Checks the on-disk cache of generated content, first with plain bytes and then through the audio
 * clips and art that are stored in it. An entry is found by kind, key and program build, and
 * whatever cannot be read back intact counts as a miss, so the caller makes the content again.
 * Tests that write entries use a folder of their own and remove it at the end. The clip and art
 * tests compare cached results with freshly generated ones, once when the entry is stored and once
 * when it is read.
 */
#include "platform/content_cache.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/clip_cache.hpp"
#include "platform/render/art_library.hpp"

namespace velmar {
namespace {

// Returns a path at which nothing exists: leftovers are deleted and the folder is not created, so
// the cache has to make it itself. The process id keeps test runs going on at the same time apart.
std::filesystem::path FreshDir(const std::string& name) {
    const char* tmp = std::getenv("TEST_TMPDIR");
    const std::filesystem::path base =
        tmp && *tmp ? std::filesystem::path(tmp) : std::filesystem::temp_directory_path();
    const std::filesystem::path dir = base / (name + "." + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}

// A repeatable pattern, beginning 7, 138, 13 as the values wrap at 256. The same length always
// gives the same bytes, so later checks can rebuild the expected data instead of keeping it.
std::vector<uint8_t> Bytes(size_t n) {
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 131 + 7);
    return b;
}

TEST(ContentCache, TheProgramHasABuildIdToKeyEntriesBy) {
    // Without one the cache is off; the builds of this project all carry one.
    EXPECT_FALSE(ContentCache::ProgramKey().empty());
    // Only the label is searched for, so the test does not depend on which version follows it.
    EXPECT_NE(ContentCache::ProgramKey().find("/glibc-"), std::string::npos);
}

TEST(ContentCache, AnEntryReadsBackOnlyUnderItsOwnKindKeyAndBuild) {
    const std::filesystem::path dir = FreshDir("content_cache_keys");
    ContentCache cache(dir);
    ASSERT_TRUE(cache.IsOn());
    EXPECT_FALSE(cache.Read("clips", "a"));
    // Size 0 matters because an empty entry must read back as present but empty, not as a miss.
    // Each write replaces the one before under the same key, which leaves the 100003-byte entry
    // for the check at the end.
    for (const size_t n : {size_t{0}, size_t{5}, size_t{100003}}) {
        const std::vector<uint8_t> data = Bytes(n);
        ASSERT_TRUE(cache.Write("clips", "a", data));
        EXPECT_EQ(cache.Read("clips", "a"), data) << n;
    }
    EXPECT_FALSE(cache.Read("clips", "b"));
    EXPECT_FALSE(cache.Read("art", "a"));
    // Same folder, different program key: this stands for a rebuilt program that finds the old
    // build's entries.
    ContentCache rebuilt(dir);
    rebuilt.SetProgramKeyForTest("another build");
    EXPECT_FALSE(rebuilt.Read("clips", "a"));
    // Its own entry lives beside the first build's.
    ASSERT_TRUE(rebuilt.Write("clips", "a", Bytes(3)));
    EXPECT_EQ(rebuilt.Read("clips", "a"), Bytes(3));
    EXPECT_EQ(cache.Read("clips", "a"), Bytes(100003));
    std::filesystem::remove_all(dir);
}

TEST(ContentCache, DamagedOrForeignEntriesReadAsMisses) {
    const std::filesystem::path dir = FreshDir("content_cache_damage");
    const ContentCache cache(dir);
    const std::vector<uint8_t> data = Bytes(4096);
    ASSERT_TRUE(cache.Write("art", "hero", data));
    const std::filesystem::path path = cache.EntryPath("art", "hero");
    std::vector<char> file(std::filesystem::file_size(path));
    std::ifstream(path, std::ios::binary).read(file.data(), static_cast<std::streamsize>(file.size()));
    // The stream is a temporary, so it is closed and its bytes written out at the end of the
    // statement, before the next Read opens the file.
    auto rewrite = [&](const std::vector<char>& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    struct Case {
        const char* what;
        std::vector<char> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty file", {}});
    cases.push_back({"cut short", std::vector<char>(file.begin(), file.end() - 100)});
    // The payload is the last 4096 bytes of the file, so dropping them leaves just the header.
    cases.push_back({"header only", std::vector<char>(file.begin(), file.end() - 4096)});
    std::vector<char> flipped = file;
    // 2000 bytes from the end is inside the payload. The length stays right, so only a check of
    // the contents can notice this change.
    flipped[flipped.size() - 2000] ^= 0x10;
    cases.push_back({"a payload bit flipped", flipped});
    std::vector<char> longer = file;
    // The payload itself is still whole here; the entry must be refused because the file's length
    // no longer fits.
    longer.push_back('x');
    cases.push_back({"a byte too many", longer});
    std::vector<char> magic = file;
    magic[0] = 'X';
    cases.push_back({"another format", magic});
    for (const Case& c : cases) {
        rewrite(c.bytes);
        EXPECT_FALSE(cache.Read("art", "hero")) << c.what;
    }
    // A damaged entry is simply made again.
    ASSERT_TRUE(cache.Write("art", "hero", data));
    EXPECT_EQ(cache.Read("art", "hero"), data);
    std::filesystem::remove_all(dir);
}

TEST(ContentCache, OffOrUnwritableItNeverFails) {
    // A cache made without a directory is off: writes report failure and reads miss, so callers
    // need no special case for it.
    const ContentCache off;
    EXPECT_FALSE(off.IsOn());
    EXPECT_FALSE(off.Write("clips", "a", Bytes(4)));
    EXPECT_FALSE(off.Read("clips", "a"));
    // A regular file where the folder should be.
    const std::filesystem::path file = FreshDir("content_cache_file");
    std::ofstream(file) << "not a folder";
    // No folder can be created beneath a regular file, so the write fails even for a user with
    // full rights.
    const ContentCache blocked(file / "velmar");
    EXPECT_FALSE(blocked.Write("clips", "a", Bytes(4)));
    EXPECT_FALSE(blocked.Read("clips", "a"));
    std::filesystem::remove(file);
}

TEST(ContentCache, UserCacheDirectoryFollowsXdgCacheHomeWhenAbsolute) {
    const char* oldXdg = std::getenv("XDG_CACHE_HOME");
    // Copied before setenv can invalidate the pointer. Whether the variable was set at all is
    // still told by oldXdg, since saved is empty in both cases.
    const std::string saved = oldXdg ? oldXdg : "";
    setenv("XDG_CACHE_HOME", "/some/cache", 1);
    EXPECT_EQ(ContentCache::UserCacheDirectory(), std::filesystem::path("/some/cache/velmar"));
    // A relative path is ignored, as it would depend on the current directory; the folder under
    // HOME is used instead. Without HOME there is nothing to compare with, so that check is
    // skipped.
    setenv("XDG_CACHE_HOME", "relative/cache", 1);
    const char* home = std::getenv("HOME");
    if (home && *home) {
        EXPECT_EQ(ContentCache::UserCacheDirectory(), std::filesystem::path(home) / ".cache/velmar");
    }
    // The checks above are expectations, which do not leave the function on failure, so the
    // variable is put back either way.
    if (oldXdg) {
        setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_CACHE_HOME");
    }
}

TEST(ContentCache, CachedClipsAreTheSynthesisedOnesSampleForSample) {
    const std::filesystem::path dir = FreshDir("content_cache_clips");
    const ContentCache cache(dir);
    // The reference is synthesised without the cache, so an error made while storing or while
    // reading shows up against it.
    const std::vector<AudioClip> made = SynthesizeDefaultClips(8000);
    const std::vector<AudioClip> first = CachedDefaultClips(cache, 8000);  // a miss: synthesised and stored
    // The sample rate is part of the key, so clips made for one rate are not handed out for
    // another.
    ASSERT_TRUE(std::filesystem::exists(cache.EntryPath("clips", "default@8000")));
    const std::vector<AudioClip> second = CachedDefaultClips(cache, 8000);  // read back
    for (const std::vector<AudioClip>* clips : {&first, &second}) {
        ASSERT_EQ(clips->size(), made.size());
        for (size_t i = 0; i < made.size(); ++i) {
            EXPECT_EQ((*clips)[i].name, made[i].name);
            EXPECT_EQ((*clips)[i].sampleRate, made[i].sampleRate);
            // Compared exactly, without a tolerance: the stored floats must come back unchanged.
            EXPECT_EQ((*clips)[i].samples, made[i].samples) << made[i].name;
        }
    }
    // Another rate is another entry.
    EXPECT_FALSE(cache.Read("clips", "default@8001"));
    std::filesystem::remove_all(dir);
}

TEST(ContentCache, CachedArtIsTheGeneratedArtPixelForPixel) {
    const std::filesystem::path dir = FreshDir("content_cache_art");
    ArtLibrary plain;
    for (int pass = 0; pass < 2; ++pass) {  // the first pass stores, the second reads
        // A new library for each pass, so the second cannot answer from sheets the first already
        // holds in memory and has to go to the folder.
        ArtLibrary cached;
        cached.UseCache(ContentCache(dir));
        for (const char* name : {"Hero"}) {
            const SpriteSheet* a = plain.Sheet(name);
            const SpriteSheet* b = cached.Sheet(name);
            // Both pointers are checked before anything is read through them, since a missing
            // sheet would otherwise crash the test instead of failing it.
            ASSERT_TRUE(a && b);
            EXPECT_EQ(b->cellSize, a->cellSize);
            EXPECT_EQ(b->columns, a->columns);
            EXPECT_EQ(b->pixelsPerUnit, a->pixelsPerUnit);
            EXPECT_EQ(b->pivot.x, a->pivot.x);
            EXPECT_EQ(b->pivot.y, a->pivot.y);
            ASSERT_EQ(b->clips.size(), a->clips.size());
            for (size_t i = 0; i < a->clips.size(); ++i) {
                EXPECT_EQ(b->clips[i].name, a->clips[i].name);
                EXPECT_EQ(b->clips[i].firstFrame, a->clips[i].firstFrame);
                EXPECT_EQ(b->clips[i].frameCount, a->clips[i].frameCount);
                EXPECT_EQ(b->clips[i].framesPerSecond, a->clips[i].framesPerSecond);
                EXPECT_EQ(b->clips[i].loop, a->clips[i].loop);
            }
            ASSERT_EQ(b->atlas.Width(), a->atlas.Width());
            ASSERT_EQ(b->atlas.Height(), a->atlas.Height());
            // Four bytes per pixel. The sizes were asserted equal just above, so the comparison
            // stays inside both buffers; the cast comes first so that the product is computed as
            // size_t.
            const size_t n = static_cast<size_t>(a->atlas.Width()) * a->atlas.Height() * 4;
            EXPECT_TRUE(std::equal(a->atlas.Data(), a->atlas.Data() + n, b->atlas.Data())) << name;
        }
        for (const char* name : {"grass", "backdrop2_1"}) {
            const Image* a = plain.TextureImage(name);
            const Image* b = cached.TextureImage(name);
            ASSERT_TRUE(a && b);
            ASSERT_EQ(b->Width(), a->Width());
            ASSERT_EQ(b->Height(), a->Height());
            const size_t n = static_cast<size_t>(a->Width()) * a->Height() * 4;
            EXPECT_TRUE(std::equal(a->Data(), a->Data() + n, b->Data())) << name;
        }
        // Without this, a cache that never stored anything would pass too, because both passes
        // would simply generate the art again.
        EXPECT_TRUE(std::filesystem::exists(ContentCache(dir).EntryPath("art", "sheet:Hero")));
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace velmar
