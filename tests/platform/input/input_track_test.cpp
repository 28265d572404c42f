// The track file: what the recorder writes reads back bit for bit, and bad files name their line.
#include "platform/input/input_track.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <random>

#include "platform/input/track_recorder.hpp"
#include "platform/log.hpp"
#include "platform/prefs/prefs_test_support.hpp"

namespace velmar {
namespace {

// Comparing with == alone takes 0.0 and -0.0 as equal, so the sign is compared too. A NaN never
// matches, not even itself.
bool SameBits(float a, float b) { return std::signbit(a) == std::signbit(b) && a == b; }

TEST(InputTrack, RecordedStepsReadBackExactly) {
    // Values that a short decimal form or careless parsing would change: negative zero, the
    // smallest denormal, the float just below 1, and fractions with no exact binary form.
    const float awkward[] = {0.0f,        -0.0f,        1.0f, -1.0f,
                             1.0f / 3.0f, -0.70710677f, 0.1f, std::numeric_limits<float>::denorm_min(),
                             0.99999994f, -1e-7f};
    // The header gets hard values as well: a scene name with a space, the largest 64-bit seed,
    // which neither a signed integer nor a double can hold, and a step length without a finite
    // decimal form.
    TrackRecorder recorder("course_walk and jump", 18446744073709551615ull, 1.0 / 60.0,
                           {"Horizontal", "Vertical"}, {"Jump", "Crouch", "Dash"});
    // A fixed seed, so a failure repeats with the same steps.
    std::mt19937 rng(7);
    std::vector<TrackStep> recorded;
    // Long runs of one state, as real play gives, broken by edges.
    TrackStep current = recorder.Track().Neutral();
    for (int64_t step = 1; step <= 3000; ++step) {
        if (rng() % 40 == 0) current.axes[rng() % 2] = awkward[rng() % std::size(awkward)];
        for (StepButtonState& b : current.buttons) {
            // Edges last one step and are cleared before each roll, while `held` carries over
            // until the next toggle.
            b.pressed = b.released = false;
            if (rng() % 60 == 0) {
                b.held = !b.held;
                (b.held ? b.pressed : b.released) = true;
            }
        }
        recorder.RecordStep(step, current.axes, current.buttons);
        recorded.push_back(current);
    }
    // Expect about 75 axis changes and 150 button toggles in 3000 steps. A toggle opens up to two
    // runs, the edge step and the steps after it, so some 375 runs in all; one run per step would
    // give 3000.
    EXPECT_LT(recorder.Track().runs.size(), 700u) << "steps of one state share a line";

    test::ScratchDir dir;
    const auto file = dir.Path() / "run.track";
    ASSERT_TRUE(recorder.Save(file));
    Log::Clear();
    std::optional<InputTrack> read = ReadTrack(file);
    // The log was cleared just before the read, so on failure its first line is the reader's
    // reason.
    ASSERT_TRUE(read.has_value()) << Log::Lines().at(0).text;
    EXPECT_EQ(read->scene, "course_walk and jump");
    EXPECT_EQ(read->seed, 18446744073709551615ull);
    // Compared exactly, so the file has to carry enough digits to give back the same double.
    EXPECT_EQ(read->fixedStep, 1.0 / 60.0);
    EXPECT_EQ(read->axisNames, (std::vector<std::string>{"Horizontal", "Vertical"}));
    EXPECT_EQ(read->buttonNames, (std::vector<std::string>{"Jump", "Crouch", "Dash"}));
    // EndStep is one past the last step: steps 1 to 3000 end at 3001.
    EXPECT_EQ(read->EndStep(), 3001);
    for (int64_t step = 1; step <= 3000; ++step) {
        const TrackStep got = read->StepValues(step);
        const TrackStep& want = recorded[static_cast<size_t>(step - 1)];
        ASSERT_EQ(got.buttons, want.buttons) << "step " << step;
        for (size_t a = 0; a < want.axes.size(); ++a) {
            // Axes are compared one by one because == on the vectors would let -0.0 come back as
            // 0.0.
            ASSERT_TRUE(SameBits(got.axes[a], want.axes[a])) << "step " << step << ": " << got.axes[a];
        }
    }
    // Formatting the track that was read gives the same text again, so saving and loading
    // repeatedly does not drift.
    EXPECT_EQ(FormatTrack(*read), FormatTrack(recorder.Track()));
}

TEST(InputTrack, HandWrittenTrackWithGapsAndComments) {
    Log::Clear();
    // A step line holds start, count, axis values, then buttons: "+Jump" is the press edge, "Jump"
    // held without an edge, "-Jump" the release. "10 5 1" covers steps 10 to 14, and "16 3 0.5
    // Jump" covers 16 to 18.
    std::optional<InputTrack> t = ParseTrack(
        "velmar-track 1\n# walk right, jump once\nscene course_flat\nseed 3\nfixed_step 0.02\naxes "
        "Horizontal\n"
        "buttons Jump\n\n10 5 1\n15 1 1 +Jump\n16 3 0.5 Jump\n19 1 0 -Jump\n",
        "walk.track");
    ASSERT_TRUE(t.has_value()) << Log::Lines().at(0).text;
    // Button states are listed as held, pressed, released. Steps before the first line and after
    // the last one read as neutral input, not as an error.
    const struct {
        int64_t step;
        float horizontal;
        StepButtonState jump;
    } expected[] = {
        {1, 0.0f, {}},
        {9, 0.0f, {}},
        {10, 1.0f, {}},
        {15, 1.0f, {true, true, false}},
        {16, 0.5f, {true, false, false}},
        {19, 0.0f, {false, false, true}},
        {20, 0.0f, {}},
        {500, 0.0f, {}},
    };
    for (const auto& e : expected) {
        const TrackStep s = t->StepValues(e.step);
        EXPECT_EQ(s.axes[0], e.horizontal) << e.step;
        EXPECT_EQ(s.buttons[0], e.jump) << e.step;
    }
    // The last line, "19 1", covers step 19 alone, so the track ends at 20.
    EXPECT_EQ(t->EndStep(), 20);
}

TEST(InputTrack, BadFilesNameTheFileAndLine) {
    const std::string header = "velmar-track 1\nscene s\nseed 1\nfixed_step 0.02\naxes H V\nbuttons Jump\n";
    // A header line that is absent has no line of its own, so it is reported at the first step
    // line, where the header ends. In the overlap case "1 5" covers steps 1 to 5, so the next line
    // may start at 6 at the earliest and 4 is refused.
    const struct {
        const char* name;
        std::string text;
        const char* expected;
    } cases[] = {
        {"empty", "", "t.track:1: empty file"},
        {"other file", "hello\n", "t.track:1: not an input track"},
        {"newer version", "velmar-track 2\n", "t.track:1: track version 2 is not supported"},
        {"missing header line", "velmar-track 1\nscene s\nseed 1\naxes H\nbuttons\n1 1 0\n",
         "t.track:6: header has no \"fixed_step\" line"},
        {"unknown header", "velmar-track 1\nspeed 3\n", "t.track:2: unknown header line \"speed\""},
        {"bad seed", "velmar-track 1\nseed -4\n", "t.track:2: seed must be one whole number"},
        {"bad step length", "velmar-track 1\nfixed_step 0\n",
         "t.track:2: fixed_step must be one number of seconds from 0.001 to 0.1"},
        // No step would ever fall due: a replay that never ends.
        {"endless step length", "velmar-track 1\nfixed_step 1e300\n",
         "t.track:2: fixed_step must be one number of seconds from 0.001 to 0.1"},
        {"step length too short", "velmar-track 1\nfixed_step 1e-9\n",
         "t.track:2: fixed_step must be one number of seconds from 0.001 to 0.1"},
        {"name twice", "velmar-track 1\naxes H H\n", "t.track:2: \"H\" listed twice"},
        {"too few values", header + "1 5 0\n",
         "t.track:7: a step line needs start_step, count and 2 axis values"},
        {"too many values", header + "1 5 0 0 0.5\n", "t.track:7: too many axis values"},
        {"axis out of range", header + "1 5 0 1.5\n",
         "t.track:7: value \"1.5\" of axis V is not a number in [-1, 1]"},
        {"axis not a number", header + "1 5 nan 0\n", "t.track:7: value \"nan\" of axis H"},
        {"unknown button", header + "1 5 0 0 Jmup\n",
         "t.track:7: button \"Jmup\" is not in the header's buttons"},
        {"button twice", header + "1 5 0 0 Jump +Jump\n", "t.track:7: button \"Jump\" given twice"},
        {"zero count", header + "1 0 0 0\n", "t.track:7: count \"0\" is not a positive whole number"},
        {"step zero", header + "0 3 0 0\n", "t.track:7: start_step \"0\" is not a step number"},
        {"overlap", header + "1 5 0 0\n4 2 0 0\n",
         "t.track:8: step 4 comes before the end of the previous line (step 6)"},
        {"header after data", header + "1 5 0 0\nseed 2\n",
         "t.track:8: header line \"seed\" after the first step line"},
        {"bad first step", "velmar-track 1\nfirst_step 0\n",
         "t.track:2: first_step must be one step number (1 or more)"},
        {"step before the first step", header + "first_step 500\n499 5 0 0\n",
         "t.track:8: step 499 comes before the track's first step 500"},
    };
    for (const auto& c : cases) {
        Log::Clear();
        std::string error;
        // The reason goes both to the caller's string and to the log; the checks below require one
        // log line with the same text.
        EXPECT_FALSE(ParseTrack(c.text, "t.track", &error).has_value()) << c.name;
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << c.name << ": " << error;
        ASSERT_EQ(Log::Lines().size(), 1u) << c.name;
        EXPECT_EQ(Log::Lines()[0].text, error);
    }
    Log::Clear();
    // A track that cannot be opened is a failure, unlike a missing bindings file, and its message
    // has the path but no line number.
    EXPECT_FALSE(ReadTrack("/nonexistent/x.track").has_value());
    EXPECT_TRUE(Log::Contains("/nonexistent/x.track: cannot be read"));
}

// A level entered after the menu is recorded from the step it began at: the track says so, and a replay
// starts its clocks there.
TEST(InputTrack, ARunThatBeganLateKeepsItsFirstStep) {
    TrackRecorder recorder("level02", 3, 0.02, {"H"}, {"Jump"}, 731);
    const StepButtonState pressed{true, true, false};
    // Comes before the first step, 731, given to the constructor, so it must leave no trace in the
    // track.
    recorder.RecordStep(730, std::vector<float>{1.0f}, std::vector<StepButtonState>{});
    recorder.RecordStep(731, std::vector<float>{1.0f}, std::vector<StepButtonState>{pressed});
    // An empty button list is accepted although the header names one button: this step counts as
    // recorded.
    recorder.RecordStep(732, std::vector<float>{1.0f}, std::vector<StepButtonState>{});
    EXPECT_EQ(recorder.StepsRecorded(), 2) << "a step before the first one is refused";
    const std::string text = FormatTrack(recorder.Track());
    // The newlines on both sides make this match a whole line, not the start of a longer number.
    EXPECT_NE(text.find("\nfirst_step 731\n"), std::string::npos) << text;
    std::optional<InputTrack> read = ParseTrack(text, "late.track");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->firstStep, 731);
    EXPECT_EQ(read->EndStep(), 733);
    EXPECT_TRUE(read->StepValues(731).buttons[0].pressed);
    // A track from a program's start says nothing about it.
    TrackRecorder fromStart("level02", 3, 0.02, {"H"}, {"Jump"});
    EXPECT_EQ(FormatTrack(fromStart.Track()).find("first_step"), std::string::npos);
    // With the line left out, the reader falls back to step 1. It also shows that a header without
    // any step line parses.
    EXPECT_EQ(ParseTrack(FormatTrack(fromStart.Track()), "s.track")->firstStep, 1);
}

TEST(InputTrack, RecorderRefusesStepsOutOfOrderAndSanitisesValues) {
    Log::Clear();
    TrackRecorder recorder("s", 1, 0.02, {"H"}, {"Jump"});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const StepButtonState held{true, false, false};
    // The first recorded step need not be the track's first: steps 1 to 4 are simply a gap, and
    // StepsRecorded does not count them.
    recorder.RecordStep(5, std::vector<float>{nan}, std::vector<StepButtonState>{held});
    recorder.RecordStep(5, std::vector<float>{1.0f}, std::vector<StepButtonState>{});
    // Also refused, but without a second message: only the repeated step 5 before it is logged.
    recorder.RecordStep(3, std::vector<float>{1.0f}, std::vector<StepButtonState>{});
    recorder.RecordStep(6, std::vector<float>{4.0f}, std::vector<StepButtonState>{held});
    EXPECT_EQ(recorder.StepsRecorded(), 2);
    EXPECT_EQ(Log::Count("Input recording: step 5 is not after step 5"), 1);
    EXPECT_EQ(Log::Lines().size(), 1u) << "logged once";
    // NaN is stored as 0, the neutral value, and 4.0 is clamped to 1. The reader refuses both
    // "nan" and values outside [-1, 1], so storing them unchanged would give a file that cannot be
    // read back.
    EXPECT_EQ(recorder.Track().StepValues(5).axes[0], 0.0f);
    EXPECT_EQ(recorder.Track().StepValues(6).axes[0], 1.0f);
}

}  // namespace
}  // namespace velmar
