/*
 * Draws side-view animals and a throwing knife into sprite sheets. For an animal, a Beast holds
 * the fixed proportions, BeastClips computes a BeastPose for a frame number, and BeastPainter
 * combines the two into filled shapes on the canvas. BeastSheet runs through the clips in order,
 * giving each frame its own atlas cell and recording the clips. Body parts are placed relative to
 * the middle of the body with y up, and become canvas pixels in a single step, ToPixel.
 */
#include "platform/render/prop_art.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "platform/render/raster.hpp"

namespace velmar {
namespace {

constexpr float kPi = 3.14159265358979f;
// Pixels added to a shape's radius for its dark border.
constexpr float kOutline = 2.2f;
const Color kOutlineColor{0.12f, 0.09f, 0.10f, 1.0f};

Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// A four-legged animal seen from the side, facing +x. Pixel units, y up, feet at y = 0.
struct Beast {
    Color fur, belly, snout, mane;
    // The rounded ends come on top: the boar's 44 grows to about 85 pixels of body with its radii.
    float bodyLength;  // hip to shoulder
    float bodyRadius;
    float bodyHeight;  // of the body's axis above the feet
    float legLength;
    float legRadius;
    float headLength;
    float headRadius;
    float snoutRadius;
    bool tusks;      // a boar's; a wolf gets pointed ears and a brush
    float tailLift;  // 0 hangs, 1 stands up
};

// The values are positional and follow the field order of Beast, so a field added or moved there
// must be matched in both tables.
const Beast kBoar{{0.40f, 0.27f, 0.19f, 1},
                  {0.52f, 0.38f, 0.28f, 1},
                  {0.70f, 0.48f, 0.42f, 1},
                  {0.24f, 0.16f, 0.12f, 1},
                  44.0f,
                  21.0f,
                  34.0f,
                  26.0f,
                  5.0f,
                  21.0f,
                  14.0f,
                  7.5f,
                  true,
                  0.3f};
const Beast kWolf{{0.50f, 0.52f, 0.56f, 1},
                  {0.80f, 0.80f, 0.78f, 1},
                  {0.36f, 0.36f, 0.40f, 1},
                  {0.36f, 0.37f, 0.42f, 1},
                  46.0f,
                  15.0f,
                  40.0f,
                  34.0f,
                  4.0f,
                  24.0f,
                  11.0f,
                  5.0f,
                  false,
                  0.7f};

// What changes from frame to frame.
struct BeastPose {
    std::array<float, 4>
        legSwing{};    // degrees from straight down, + forward: far back, near back, far front, near front
    float bob = 0.0f;  // pixels up
    float headDip = 0.0f;  // degrees, + lowers the head
    float lunge = 0.0f;    // pixels forward
    float roll = 0.0f;     // degrees about the body's middle, + rolls onto its back
    float drop = 0.0f;     // pixels down (lying on the ground)
    bool eyesShut = false;
};

// Keeps references to the canvas, beast and pose, which must outlive it.
class BeastPainter {
public:
    BeastPainter(RasterCanvas& canvas, Vec2 origin, const Beast& b, const BeastPose& p)
        : m_Canvas(canvas), m_Origin(origin), m_B(b), m_P(p) {
        // The body's middle relative to the point on the ground below it.
        m_Centre = {p.lunge, b.bodyHeight + p.bob - p.drop};
    }

    void Draw() {
        const float half = m_B.bodyLength * 0.5f;
        const Vec2 hip{-half, 0.0f}, shoulder{half, 2.0f};
        // Far legs first, then the body, then the near legs, the head and the face on top.
        Leg(hip, m_P.legSwing[0], true);
        Leg(shoulder, m_P.legSwing[2], true);
        Tail(hip);
        // The border comes from drawing the body twice, first wider by `g` in the outline colour,
        // then at its true size.
        Outlined([&](float g,
                     Color c) { Segment(hip, shoulder, m_B.bodyRadius + g, m_B.bodyRadius * 0.95f + g, c); },
                 m_B.fur);
        // A lighter belly, and on a boar a darker ridge of bristles along the back.
        Segment(hip + Vec2{4, -m_B.bodyRadius * 0.45f}, shoulder + Vec2{-4, -m_B.bodyRadius * 0.45f},
                m_B.bodyRadius * 0.45f, m_B.bodyRadius * 0.4f, m_B.belly);
        // A wolf runs the loop zero times. On a boar, t goes from 0 at the hip to 1 at the
        // shoulder, and the bristles lean back by 3 pixels.
        for (int k = 0; k < (m_B.tusks ? 7 : 0); ++k) {
            const float t = static_cast<float>(k) / 6.0f;
            const Vec2 base = Lerp(hip, shoulder, t) + Vec2{0, m_B.bodyRadius * 0.8f};
            Segment(base, base + Vec2{-3.0f, m_B.bodyRadius * 0.35f}, 2.6f, 0.8f, m_B.mane);
        }
        // The near legs are set a few pixels towards the middle, so the far ones stay visible
        // behind them when the swings match.
        Leg(hip + Vec2{5, 0}, m_P.legSwing[1], false);
        Leg(shoulder + Vec2{-4, 0}, m_P.legSwing[3], false);
        Head(shoulder);
    }

private:
    Vec2 ToPixel(Vec2 local) const {
        // Roll about the body's middle, then place.
        const float a = m_P.roll * kPi / 180.0f;
        // Turning comes before the shift, so a roll spins the animal about its own middle and not
        // about its feet. At 180 degrees the shoulder (22, 2) lands at (-22, -2). The sign of y
        // flips last, as canvas rows grow downwards.
        const Vec2 r{local.x * std::cos(a) - local.y * std::sin(a),
                     local.x * std::sin(a) + local.y * std::cos(a)};
        const Vec2 p = r + m_Centre;
        return {m_Origin.x + p.x, m_Origin.y - p.y};
    }
    void Segment(Vec2 a, Vec2 b, float ra, float rb, Color c) {
        m_Canvas.FillSegment(ToPixel(a), ToPixel(b), ra, rb, c);
    }
    void Circle(Vec2 at, float r, Color c) { m_Canvas.FillCircle(ToPixel(at), r, c); }
    void Polygon(std::initializer_list<Vec2> pts, Color c) {
        std::vector<Vec2> px;
        for (Vec2 p : pts) px.push_back(ToPixel(p));
        m_Canvas.FillPolygon(px, c);
    }
    // Runs the whole shape in the outline colour first and then in the fill. A shape of several
    // segments therefore gets one border round all of it, with no dark line at the joins. The
    // callback must add its first argument to each radius, or no border shows.
    static void Outlined(const std::function<void(float, Color)>& shape, Color fill) {
        shape(kOutline, kOutlineColor);
        shape(0.0f, fill);
    }

    void Leg(Vec2 top, float swing, bool far) {
        const float a = swing * kPi / 180.0f;
        // Angle 0 points straight down and positive angles swing forward. For the boar the upper
        // part is 19.4 pixels and the lower 14.3, together 33.7, so a straight back leg just
        // reaches the ground from a body height of 34.
        const Vec2 knee =
            top + Vec2{std::sin(a), -std::cos(a)} * (m_B.legLength * 0.55f + m_B.bodyHeight * 0.15f);
        // The lower leg turns by half the swing, which bends the knee: 24 degrees above gives 12
        // below.
        const Vec2 foot = knee + Vec2{std::sin(a * 0.5f), -std::cos(a * 0.5f)} * (m_B.legLength * 0.55f);
        const Color fur = far ? Shade(m_B.fur, 0.78f) : m_B.fur;
        Outlined(
            [&](float g, Color c) {
                Segment(top, knee, m_B.legRadius * 1.5f + g, m_B.legRadius + g, c);
                Segment(knee, foot, m_B.legRadius + g, m_B.legRadius * 0.9f + g, c);
            },
            fur);
        // A factor above 1 lightens the outline colour, so the foot stands out slightly from the
        // border.
        Circle(foot + Vec2{1.0f, -1.0f}, m_B.legRadius, Shade(kOutlineColor, 1.6f));  // hoof or paw
    }

    void Tail(Vec2 hip) {
        const Vec2 root = hip + Vec2{-m_B.bodyRadius * 0.8f, m_B.bodyRadius * 0.3f};
        // Blends between a hanging and a raised direction. The boar's 0.3 gives (-0.52, -0.49),
        // still drooping; the wolf's 0.7 gives (-0.68, 0.19), slightly raised. Normalizing keeps
        // the tail's length independent of the lift.
        const Vec2 dir = Lerp(Vec2{-0.4f, -1.0f}, Vec2{-0.8f, 0.7f}, m_B.tailLift).Normalized();
        if (m_B.tusks) {
            // A thin curl.
            Outlined(
                [&](float g, Color c) {
                    Segment(root, root + dir * 9.0f, 1.8f + g, 1.5f + g, c);
                    Segment(root + dir * 9.0f, root + dir * 9.0f + Vec2{3, 4}, 1.5f + g, 1.2f + g, c);
                },
                m_B.fur);
        } else {
            // A brush with a pale tip.
            Outlined([&](float g, Color c) { Segment(root, root + dir * 24.0f, 4.0f + g, 6.5f + g, c); },
                     m_B.fur);
            Segment(root + dir * 19.0f, root + dir * 24.0f, 4.0f, 5.0f, m_B.belly);
        }
    }

    void Head(Vec2 shoulder) {
        const float dip = m_P.headDip * kPi / 180.0f;
        const Vec2 neck = shoulder + Vec2{m_B.bodyRadius * 0.5f, m_B.bodyRadius * 0.25f};
        // At rest the head slopes down by 0.35 radians, about 20 degrees, and the dip adds to
        // that. `dir` and `up` form the head's own axes; the parts below are placed along them, so
        // ears, tusk and eye turn with the head.
        const Vec2 dir = Vec2{std::cos(-0.35f - dip), std::sin(-0.35f - dip)};
        const Vec2 snout = neck + dir * m_B.headLength;
        const Vec2 up{-dir.y, dir.x};
        // Ears behind the crown.
        if (m_B.tusks) {
            // Drawn before the skull, which then covers the ear's base.
            Outlined(
                [&](float g, Color c) {
                    Segment(neck + up * (m_B.headRadius * 0.8f),
                            neck + up * (m_B.headRadius * 1.5f) - dir * 5.0f, 4.5f + g, 2.0f + g, c);
                },
                m_B.mane);
        } else {
            // A polygon has no radius to grow, so the border is a larger triangle with a smaller
            // one on top.
            Polygon({neck + up * (m_B.headRadius * 0.6f) - dir * 2.0f,
                     neck + up * (m_B.headRadius * 2.1f) - dir * 1.0f,
                     neck + up * (m_B.headRadius * 0.7f) + dir * 7.0f},
                    kOutlineColor);
            Polygon({neck + up * (m_B.headRadius * 0.75f) - dir * 0.5f,
                     neck + up * (m_B.headRadius * 1.75f) - dir * 0.2f,
                     neck + up * (m_B.headRadius * 0.8f) + dir * 5.0f},
                    m_B.mane);
        }
        Outlined([&](float g, Color c) { Segment(neck, snout, m_B.headRadius + g, m_B.snoutRadius + g, c); },
                 m_B.fur);
        // The snout's end: a boar's flat disc with nostrils, a wolf's dark nose.
        if (m_B.tusks) {
            Outlined([&](float g, Color c) { Circle(snout + dir * 2.0f, m_B.snoutRadius * 0.9f + g, c); },
                     m_B.snout);
            Circle(snout + dir * 3.0f + up * 1.5f, 1.3f, kOutlineColor);
            Circle(snout + dir * 3.0f - up * 1.5f, 1.3f, kOutlineColor);
            // A white tusk curving up from the jaw.
            Outlined(
                [&](float g, Color c) {
                    Segment(snout - up * (m_B.snoutRadius * 0.9f) - dir * 4.0f,
                            snout + up * 2.0f - dir * 1.0f, 2.0f + g, 0.8f + g, c);
                },
                {0.96f, 0.94f, 0.86f, 1});
        } else {
            // A pale lower jaw, laid over the fur and kept narrower than the head so that the
            // outline stays intact.
            Segment(neck - up * 3.0f, snout - up * 2.0f, m_B.headRadius * 0.55f, m_B.snoutRadius * 0.6f,
                    m_B.belly);
            Circle(snout + dir * 1.5f + up * 1.0f, 2.8f, kOutlineColor);
        }
        // An eye under an angry brow.
        const Vec2 eye = neck + dir * (m_B.headLength * 0.35f) + up * (m_B.headRadius * 0.35f);
        // Two crossed strokes stand for a closed eye.
        if (m_P.eyesShut) {
            Segment(eye - dir * 3.0f - up * 2.0f, eye + dir * 3.0f + up * 2.0f, 0.9f, 0.9f, kOutlineColor);
            Segment(eye - dir * 3.0f + up * 2.0f, eye + dir * 3.0f - up * 2.0f, 0.9f, 0.9f, kOutlineColor);
        } else {
            Circle(eye, 3.2f, m_B.tusks ? Color{0.98f, 0.92f, 0.80f, 1} : Color{0.98f, 0.82f, 0.25f, 1});
            Circle(eye + dir * 0.8f, 1.6f, kOutlineColor);
            // The brow is lower towards the snout, which gives the angry look; it is drawn last so
            // that it covers the top of the eye.
            Segment(eye + up * 3.5f - dir * 4.0f, eye + up * 2.0f + dir * 4.0f, 1.2f, 1.2f, kOutlineColor);
        }
    }

    RasterCanvas& m_Canvas;
    Vec2 m_Origin;
    const Beast& m_B;
    const BeastPose& m_P;
    Vec2 m_Centre;
};

// `pose` takes a frame number from 0 to `frames` - 1. The functions below divide by constants that
// fit their frame count, so changing `frames` means changing those as well.
struct ClipArt {
    const char* name;
    int frames;
    float fps;
    bool loop;
    std::function<BeastPose(int k)> pose;
};

std::vector<ClipArt> BeastClips() {
    return {
        {"Walk", 4, 8.0f, true,
         [](int k) {
             BeastPose p;
             // Divides by the full count because the clip loops: a fifth frame would equal the
             // first. The phases 0, 90, 180 and 270 degrees give swings of 0, 24, 0 and -24.
             const float ph = static_cast<float>(k) / 4.0f * 2.0f * kPi;
             const float s = std::sin(ph) * 24.0f;
             // Diagonal legs move together, the far back one with the near front one.
             p.legSwing = {s, -s, -s, s};
             // The body is highest when the legs are upright and lowest at full stride.
             p.bob = std::fabs(std::cos(ph)) * 1.5f;
             p.headDip = std::sin(ph) * 4.0f;
             return p;
         }},
        {"Attack", 3, 10.0f, false,
         [](int k) {
             BeastPose p;
             // Divides by the last frame number, so the move ends at t = 1. The head dip goes 20,
             // 2.5, -15 degrees while the body moves forward 0, 4, 8 pixels.
             const float t = static_cast<float>(k) / 2.0f;
             p.headDip = 20.0f - 35.0f * t;  // head down, then tossed up
             p.lunge = 8.0f * t;
             p.legSwing = {-25.0f, -15.0f, 30.0f * t, 40.0f * t};
             return p;
         }},
        {"Die", 4, 8.0f, false,
         [](int k) {
             BeastPose p;
             const float t = static_cast<float>(k) / 3.0f;
             // Squaring makes the fall speed up: 0, 20, 80 and 180 degrees over the four frames.
             p.roll = 180.0f * t * t;
             p.drop = 10.0f * t;
             p.legSwing = {20.0f * t, -20.0f * t, 30.0f * t, -10.0f * t};
             p.headDip = -10.0f * t;
             p.eyesShut = k >= 2;
             return p;
         }},
    };
}

SpriteSheet BeastSheet(const Beast& beast) {
    const std::vector<ClipArt> clips = BeastClips();
    SpriteSheet sheet;
    sheet.cellSize = 160;
    sheet.columns = 4;
    sheet.pixelsPerUnit = 46.0f;
    const float groundLine = 20.0f;  // room below for a body rolled onto its back
    sheet.pivot = {0.5f, groundLine / static_cast<float>(sheet.cellSize)};
    int total = 0;
    for (const ClipArt& c : clips) total += c.frames;
    // The 11 frames round up to 3 rows of 4, an atlas of 640 by 480 pixels.
    const int rows = (total + sheet.columns - 1) / sheet.columns;
    sheet.atlas = Image(sheet.columns * sheet.cellSize, rows * sheet.cellSize);
    // One canvas covers the whole atlas, so nothing cuts a pose at its cell's border and it has to
    // fit by itself. The boar's last attack frame reaches about 77 pixels ahead of the middle,
    // with 80 available.
    RasterCanvas canvas(sheet.atlas);
    int frame = 0;
    for (const ClipArt& c : clips) {
        sheet.clips.push_back({c.name, frame, c.frames, c.fps, c.loop});
        for (int k = 0; k < c.frames; ++k, ++frame) {
            const int col = frame % sheet.columns, row = frame / sheet.columns;
            // The point on the ground in this cell, matching the pivot above. Frame 5 is in column
            // 1, row 1, which gives (240, 300).
            const Vec2 origin{col * sheet.cellSize + sheet.cellSize * 0.5f,
                              (row + 1) * sheet.cellSize - groundLine};
            const BeastPose pose = c.pose(k);
            BeastPainter(canvas, origin, beast, pose).Draw();
        }
    }
    return sheet;
}

// A throwing knife, pointing along +x: a steel blade with a bright edge, a brass guard and a leather grip.
SpriteSheet KnifeSheet() {
    SpriteSheet sheet;
    sheet.cellSize = 64;
    sheet.columns = 1;
    sheet.pixelsPerUnit = 64.0f;
    // The pivot is the middle of the cell, so a turning knife spins about its centre. At 64 pixels
    // per unit the cell is one unit wide.
    sheet.pivot = {0.5f, 0.5f};
    sheet.atlas = Image(64, 64);
    RasterCanvas c(sheet.atlas);
    const float y = 32.0f;
    const std::array<Vec2, 4> blade = {Vec2{22, y - 5}, Vec2{58, y - 1}, Vec2{60, y}, Vec2{22, y + 5}};
    // The blade's border, written out by hand as a slightly larger polygon and filled first.
    const std::array<Vec2, 4> outline = {Vec2{20, y - 7}, Vec2{60, y - 2.5f}, Vec2{63, y}, Vec2{20, y + 7}};
    c.FillPolygon(outline, kOutlineColor);
    c.FillPolygon(blade, {0.78f, 0.80f, 0.84f, 1});
    // Covers the upper half of the blade, since smaller y is higher up in the image.
    const std::array<Vec2, 3> edge = {Vec2{22, y}, Vec2{58, y - 1}, Vec2{22, y - 5}};
    c.FillPolygon(edge, {0.97f, 0.98f, 1.0f, 1});
    c.FillSegment({6, y}, {20, y}, 5.0f, 4.5f, kOutlineColor);
    c.FillSegment({6, y}, {20, y}, 3.4f, 3.0f, {0.45f, 0.28f, 0.16f, 1});
    for (float x : {10.0f, 14.0f, 18.0f})
        c.FillSegment({x, y - 3}, {x - 1, y + 3}, 0.7f, 0.7f, {0.30f, 0.18f, 0.10f, 1});
    // The guard goes on after the blade and grip, and hides the place where they meet.
    c.FillRect(18.5f, y - 9, 23.0f, y + 9, kOutlineColor, 1.5f);
    c.FillRect(19.5f, y - 8, 22.0f, y + 8, {0.86f, 0.66f, 0.28f, 1}, 1.0f);
    c.FillCircle({5, y}, 4.5f, kOutlineColor);
    c.FillCircle({5, y}, 3.2f, {0.86f, 0.66f, 0.28f, 1});
    sheet.clips.push_back({"Fly", 0, 1, 1.0f, true});
    return sheet;
}

}  // namespace

// These names must match the comparisons in GeneratePropSpriteSheet; one listed only here would
// pass IsPropSheet and still give an empty sheet.
const std::vector<std::string>& PropSheetNames() {
    static const std::vector<std::string> names = {"Knife", "Boar", "Wolf"};
    return names;
}

// The match is exact, so "boar" is not found.
bool IsPropSheet(std::string_view name) {
    const auto& names = PropSheetNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

// An unknown name gives a default-constructed sheet and no log line here; IsPropSheet tells
// beforehand whether a name is known.
SpriteSheet GeneratePropSpriteSheet(std::string_view name) {
    if (name == "Knife") return KnifeSheet();
    if (name == "Boar") return BeastSheet(kBoar);
    if (name == "Wolf") return BeastSheet(kWolf);
    return {};
}

}  // namespace velmar
