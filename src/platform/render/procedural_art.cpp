/*
 * Paints the game's pictures in code: a sprite sheet of the hero, square level textures and the
 * colour themes of the worlds. For the hero, HeroArt pairs each clip with a pose function, Solve
 * turns the joint angles of a Pose into points, and FigurePainter draws outlined shapes through
 * those points into one cell of the atlas. Textures come from Paint, which asks a colour function
 * for each texel; those functions mix noise with fixed seeds, and some add details on a canvas
 * afterwards.
 */
#include "platform/render/procedural_art.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "platform/log.hpp"
#include "platform/render/raster.hpp"

namespace velmar {
namespace {

constexpr float kPi = 3.14159265358979f;

// ---- The hero -------------------------------------------------------------------------------------

// Limb angles in degrees from hanging straight down; positive swings forward (towards +x, the way
// the hero faces). Index 0 is the far limb, 1 the near one.
struct Pose {
    // The height matters only when grounded is false: Solve shifts a grounded figure so that its
    // feet meet the ground line, which cancels whatever y was set here. The x offset is kept in
    // both cases.
    Vec2 hip{0.0f, 36.0f};
    bool grounded = true;  // shift the figure so its lowest foot stands on the ground line
    float torso = 0.0f;    // lean forward
    float head = 0.0f;     // nod forward, relative to the torso
    std::array<float, 2> thigh{0, 0};
    std::array<float, 2> knee{0, 0};  // bend: the shin swings back by this much
    std::array<float, 2> arm{0, 0};
    std::array<float, 2> elbow{0, 0};  // bend: the forearm swings forward by this much
    float scarfLift = 0.2f;            // 0 hangs, 1 streams straight back
    float scarfPhase = 0.0f;
    bool eyesClosed = false;
};

// Lengths are in pixels, since ToPixel does not scale. Upright on straight legs, the ankles sit at
// 6.5, the hip at 38.5, the neck at 63.5 and the head's centre at 79, so the head's outline ends
// near 98. That leaves room below the 118 pixels a cell has above the ground line; longer bones
// must still fit.
constexpr float kThigh = 16.0f, kShin = 16.0f, kTorso = 25.0f, kUpperArm = 13.0f, kForearm = 12.0f;
constexpr float kHeadRadius = 16.5f, kOutline = 2.4f;

// Turns a limb angle into a unit vector with y up: 0 gives (0, -1), straight down, and 90 gives
// (1, 0), straight ahead.
Vec2 Dir(float deg) { return {std::sin(deg * kDegToRad), -std::cos(deg * kDegToRad)}; }

const Color kOutlineColor{0.13f, 0.10f, 0.14f, 1.0f};
const Color kSkin{0.96f, 0.78f, 0.62f, 1.0f};
const Color kHair{0.36f, 0.22f, 0.13f, 1.0f};
const Color kTunic{0.20f, 0.52f, 0.68f, 1.0f};
// The Dark colours go on the far limbs, so that crossing arms and legs can be told apart.
const Color kTunicDark{0.14f, 0.38f, 0.52f, 1.0f};
const Color kTrousers{0.45f, 0.33f, 0.22f, 1.0f};
const Color kTrousersDark{0.34f, 0.24f, 0.16f, 1.0f};
const Color kBoots{0.26f, 0.17f, 0.12f, 1.0f};
const Color kScarf{0.90f, 0.28f, 0.20f, 1.0f};
const Color kBelt{0.55f, 0.38f, 0.18f, 1.0f};

// Scales the colour but not the alpha, so a shaded colour stays as opaque as it was.
Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

struct Skeleton {
    Vec2 hip, neck, shoulder, head, headUp, headForward;
    std::array<Vec2, 2> knee, ankle, toe, elbow, hand;
};

// Walks outward from the hip, placing each joint from the one before it, so a parent has to be
// computed before its children. The result is in figure coordinates, with y up and the origin at
// the feet.
Skeleton Solve(const Pose& p) {
    Skeleton s;
    s.hip = p.hip;
    // Torso angles are measured from straight up, unlike limb angles: 0 gives (0, 1) and a
    // positive lean tips towards +x.
    const Vec2 up{std::sin(p.torso * kDegToRad), std::cos(p.torso * kDegToRad)};
    s.neck = s.hip + up * kTorso;
    s.shoulder = s.hip + up * (kTorso - 4.0f);
    // The nod is added to the lean, so a negative nod holds the face up while the body bends
    // forward: a lean of 12 with a nod of -7.2 leaves the head at 4.8 degrees.
    const float headAngle = p.torso + p.head;
    s.headUp = {std::sin(headAngle * kDegToRad), std::cos(headAngle * kDegToRad)};
    // The up vector turned a quarter clockwise: (0, 1) gives (1, 0), the way the hero faces.
    s.headForward = {s.headUp.y, -s.headUp.x};
    s.head = s.neck + s.headUp * (kHeadRadius - 1.0f);
    for (int i = 0; i < 2; ++i) {
        s.knee[i] = s.hip + Dir(p.thigh[i]) * kThigh;
        // Bending the knee takes the shin backwards: a thigh at 30 with a knee of 45 puts the shin
        // at -15. Thigh angles do not include the torso's lean, so leaning leaves the legs where
        // they are.
        const float shin = p.thigh[i] - p.knee[i];
        s.ankle[i] = s.knee[i] + Dir(shin) * kShin;
        // The foot stands at a right angle to the shin, so a shin swung back points the toes down.
        s.toe[i] = s.ankle[i] + Dir(shin + 90.0f) * 7.0f;
        // Arms do include the lean: an arm of 0 on a torso leaning 22 points 22 degrees forward of
        // straight down. The elbow angle is added, not subtracted as the knee's is, so the forearm
        // folds forward.
        s.elbow[i] = s.shoulder + Dir(p.arm[i] + p.torso) * kUpperArm;
        s.hand[i] = s.elbow[i] + Dir(p.arm[i] + p.torso + p.elbow[i]) * kForearm;
    }
    if (p.grounded) {
        // Stand on the ground line: the lowest ankle sits a boot radius and outline above y = 0.
        float lowest = 1e9f;
        // Toes count as well as ankles: with the shin at -60 the toe lies about 6 pixels below the
        // ankle and would otherwise sink under the ground line.
        for (int i = 0; i < 2; ++i) lowest = std::min({lowest, s.ankle[i].y, s.toe[i].y});
        const Vec2 shift{0.0f, 6.5f - lowest};
        // Every joint moves by the same amount, so the pose keeps its shape. headUp and
        // headForward are directions, not points, and must not be shifted. A new point added to
        // Skeleton has to join one of these two lists.
        for (Vec2* v : {&s.hip, &s.neck, &s.shoulder, &s.head}) *v += shift;
        for (int i = 0; i < 2; ++i) {
            for (Vec2* v : {&s.knee[i], &s.ankle[i], &s.toe[i], &s.elbow[i], &s.hand[i]}) *v += shift;
        }
    }
    return s;
}

// Draws a figure whose local coordinates have y up and the feet at the origin, into a cell.
class FigurePainter {
public:
    FigurePainter(RasterCanvas& canvas, Vec2 origin) : m_Canvas(canvas), m_Origin(origin) {}

    // Figure coordinates grow upwards while image rows grow downwards, so y is subtracted from the
    // origin.
    Vec2 ToPixel(Vec2 p) const { return {m_Origin.x + p.x, m_Origin.y - p.y}; }

    // Draws the whole shape enlarged in the outline colour and then again at its own size on top.
    // Pieces drawn inside one shape callback therefore share a single outline with no dark line
    // where they meet, while separate calls get outlines against each other. The callback has to
    // add grow to its radii and use the colour it is given.
    void Part(const std::function<void(float grow, Color color)>& shape, Color fill) {
        shape(kOutline, kOutlineColor);
        shape(0.0f, fill);
    }
    void Segment(Vec2 a, Vec2 b, float ra, float rb, Color fill) {
        Part([&](float g, Color c) { m_Canvas.FillSegment(ToPixel(a), ToPixel(b), ra + g, rb + g, c); },
             fill);
    }

    void Leg(const Skeleton& s, int i, bool far) {
        const Color trousers = far ? kTrousersDark : kTrousers;
        const Color boots = far ? Shade(kBoots, 0.8f) : kBoots;
        // Thigh and shin belong to one part, so no outline crosses the knee. The boot comes after
        // them and covers the trouser end.
        Part(
            [&](float g, Color c) {
                m_Canvas.FillSegment(ToPixel(s.hip), ToPixel(s.knee[i]), 6.0f + g, 5.0f + g, c);
                m_Canvas.FillSegment(ToPixel(s.knee[i]), ToPixel(s.ankle[i]), 5.0f + g, 4.2f + g, c);
            },
            trousers);
        Part(
            [&](float g, Color c) {
                // Starts the boot a quarter of the way up the shin, which is 4 of its 16 pixels.
                m_Canvas.FillSegment(ToPixel(s.ankle[i] + (s.knee[i] - s.ankle[i]) * 0.25f),
                                     ToPixel(s.ankle[i]), 4.8f + g, 4.4f + g, c);
                m_Canvas.FillSegment(ToPixel(s.ankle[i]), ToPixel(s.toe[i]), 4.2f + g, 3.2f + g, c);
            },
            boots);
    }

    void Arm(const Skeleton& s, int i, bool far) {
        const Color sleeve = far ? kTunicDark : kTunic;
        Part(
            [&](float g, Color c) {
                m_Canvas.FillSegment(ToPixel(s.shoulder), ToPixel(s.elbow[i]), 4.6f + g, 4.0f + g, c);
                m_Canvas.FillSegment(ToPixel(s.elbow[i]), ToPixel(s.hand[i]), 4.0f + g, 3.5f + g, c);
            },
            sleeve);
        // Drawn after the sleeve, so the hand covers the end of the forearm and has its own
        // outline.
        Part([&](float g, Color c) { m_Canvas.FillCircle(ToPixel(s.hand[i]), 3.9f + g, c); },
             far ? Shade(kSkin, 0.85f) : kSkin);
    }

    void Scarf(const Skeleton& s, const Pose& p) {
        // Streams back from the neck; lift 0 hangs down the back, 1 flies straight behind.
        std::array<Vec2, 6> pts;
        const Vec2 back = Vec2{-1.0f, 0.0f};
        const Vec2 down = Vec2{-0.25f, -1.0f}.Normalized();
        // The two directions are not opposite, so the blend cannot reach zero length before it is
        // normalised.
        const Vec2 dir = Lerp(down, back, Clamp01(p.scarfLift)).Normalized();
        const Vec2 normal{-dir.y, dir.x};
        for (size_t k = 0; k < pts.size(); ++k) {
            const float t = static_cast<float>(k);
            // The swing grows with the distance from the neck, so the scarf stays attached at t =
            // 0 and flutters most at the tip. The added 0.3 keeps a little movement in a hanging
            // scarf; at full lift the tip swings by up to 5 * 0.9 * 1.3 = 5.85 pixels.
            const float wave = std::sin(p.scarfPhase + t * 1.1f) * t * 0.9f * (0.3f + p.scarfLift);
            pts[k] = s.neck + Vec2{-2.0f, -3.0f} + dir * (t * 4.6f) + normal * wave;
        }
        // The outline of the full chain is finished before any fill is drawn; outlining link by
        // link would leave dark rings across the scarf.
        for (int pass = 0; pass < 2; ++pass) {
            const float g = pass == 0 ? kOutline : 0.0f;
            const Color c = pass == 0 ? kOutlineColor : kScarf;
            for (size_t k = 0; k + 1 < pts.size(); ++k) {
                // The scarf narrows from 3.4 at the neck to 1.65 at the last point. Both ends of a
                // link use the radius of their own point, so neighbouring links join without a
                // step.
                const float r0 = 3.4f - 0.35f * static_cast<float>(k),
                            r1 = 3.4f - 0.35f * static_cast<float>(k + 1);
                m_Canvas.FillSegment(ToPixel(pts[k]), ToPixel(pts[k + 1]), r0 + g, r1 + g, c);
            }
        }
    }

    void Pack(const Skeleton& s) {
        // The pack's axes follow the torso, so it tilts with a lean. Its centre lies 15 pixels up
        // the torso and 9 behind it, and DrawFigure paints it before Body so that the tunic hides
        // its front edge.
        const Vec2 up = (s.shoulder - s.hip).Normalized();
        const Vec2 fwd{up.y, -up.x};
        const Vec2 c = s.hip + up * 15.0f - fwd * 9.0f;
        Part(
            [&](float g, Color col) {
                m_Canvas.FillSegment(ToPixel(c - up * 5.0f), ToPixel(c + up * 4.0f), 6.5f + g, 5.5f + g, col);
            },
            {0.62f, 0.44f, 0.24f, 1});
        m_Canvas.FillSegment(ToPixel(c - up * 1.0f - fwd * 3.0f), ToPixel(c - up * 1.0f + fwd * 2.0f), 1.6f,
                             {0.45f, 0.30f, 0.15f, 1});
    }

    void Body(const Skeleton& s) {
        // Body details are placed along the torso's own axes, up from hip to shoulder and side
        // towards the front, so belt, strap and hem turn with the lean.
        const Vec2 up = (s.shoulder - s.hip).Normalized();
        const Vec2 side{up.y, -up.x};
        // The tunic flares below the belt.
        const std::array<Vec2, 4> skirt = {
            ToPixel(s.hip + up * 6.0f - side * 9.0f), ToPixel(s.hip + up * 6.0f + side * 9.0f),
            ToPixel(s.hip - up * 6.0f + side * 11.0f), ToPixel(s.hip - up * 6.0f - side * 11.0f)};
        Part(
            [&](float g, Color c) {
                m_Canvas.FillSegment(ToPixel(s.hip + up * 2.0f), ToPixel(s.shoulder), 9.5f + g, 10.0f + g, c);
                // A polygon has no radius to enlarge, so the outline pass strokes its four edges
                // with grow as the radius and then fills it. The corners are listed around the
                // edge and are already in pixels, so ToPixel must not be applied again.
                if (g > 0.0f) {
                    for (size_t k = 0; k < skirt.size(); ++k) {
                        m_Canvas.FillSegment(skirt[k], skirt[(k + 1) % skirt.size()], g, c);
                    }
                }
                m_Canvas.FillPolygon(skirt, c);
            },
            kTunic);
        // A darker line just above the hem, drawn after the fill so that it stays visible.
        m_Canvas.FillSegment(ToPixel(s.hip - up * 5.5f - side * 10.0f),
                             ToPixel(s.hip - up * 5.5f + side * 10.0f), 1.2f, kTunicDark);
        // Belt with a buckle, and the pack's strap across the chest.
        m_Canvas.FillSegment(ToPixel(s.hip + up * 4.0f - side * 9.0f),
                             ToPixel(s.hip + up * 4.0f + side * 9.0f), 2.2f, kBelt);
        m_Canvas.FillCircle(ToPixel(s.hip + up * 4.0f + side * 4.0f), 2.0f, {0.95f, 0.82f, 0.40f, 1});
        m_Canvas.FillSegment(ToPixel(s.shoulder + up * 2.0f - side * 6.0f),
                             ToPixel(s.hip + up * 6.0f + side * 7.0f), 1.5f, kBelt);
        // Collar of the scarf around the neck.
        Part(
            [&](float g, Color c) {
                m_Canvas.FillSegment(ToPixel(s.neck - side * 6.0f), ToPixel(s.neck + side * 6.0f), 3.8f + g,
                                     c);
            },
            kScarf);
    }

    void Head(const Skeleton& s, const Pose& p) {
        const Vec2 c = s.head;
        const Vec2 f = s.headForward, u = s.headUp;
        // Only the ball of hair is outlined; face, fringe and ear are painted over it without an
        // outline. The first skin circle lies 5 pixels off centre with radius 12.5, so it reaches
        // 17.5: past the hair's 16.5 but short of the outline's 18.9, which leaves a dark rim in
        // front of the face.
        Part([&](float g, Color col) { m_Canvas.FillCircle(ToPixel(c), kHeadRadius + g, col); }, kHair);
        // Face towards the front and below; hair over the top and back, with a fringe over the brow.
        m_Canvas.FillCircle(ToPixel(c + f * 4.0f - u * 3.0f), kHeadRadius - 4.0f, kSkin);
        m_Canvas.FillCircle(ToPixel(c + f * 6.5f - u * 1.0f), kHeadRadius - 6.0f, kSkin);
        m_Canvas.FillSegment(ToPixel(c + u * 7.0f - f * 2.0f), ToPixel(c + u * 5.5f + f * 11.0f), 4.2f, 2.6f,
                             kHair);
        m_Canvas.FillSegment(ToPixel(c + u * 15.0f - f * 2.0f), ToPixel(c + u * 19.0f + f * 3.5f), 2.8f, 1.2f,
                             kHair);
        // Ear, eye and cheek on the side facing the viewer.
        m_Canvas.FillCircle(ToPixel(c - f * 1.0f - u * 2.5f), 3.2f, Shade(kSkin, 0.88f));
        m_Canvas.FillCircle(ToPixel(c - f * 1.0f - u * 2.5f), 1.4f, Shade(kSkin, 0.72f));
        const Vec2 eye = c + f * 9.0f;
        // A closed eye is a thin line along the face; an open one is a thicker upright stroke with
        // a white glint.
        if (p.eyesClosed) {
            m_Canvas.FillSegment(ToPixel(eye - f * 2.2f), ToPixel(eye + f * 2.2f), 1.1f, kOutlineColor);
        } else {
            m_Canvas.FillSegment(ToPixel(eye - u * 2.0f), ToPixel(eye + u * 2.0f), 2.1f, kOutlineColor);
            m_Canvas.FillCircle(ToPixel(eye + u * 1.2f + f * 0.7f), 0.9f, {1, 1, 1, 1});
        }
        m_Canvas.FillCircle(ToPixel(c + f * 8.5f - u * 6.0f), 2.6f, {0.95f, 0.50f, 0.45f, 0.55f});
        m_Canvas.FillSegment(ToPixel(c + f * 10.5f - u * 8.5f), ToPixel(c + f * 13.0f - u * 8.0f), 0.9f,
                             Shade(kSkin, 0.55f));
    }

private:
    // Held by reference, so the canvas has to outlive the painter.
    RasterCanvas& m_Canvas;
    Vec2 m_Origin;
};

// Paints from back to front, because later shapes cover earlier ones: far limbs first, then scarf,
// pack, body and head, and the near leg and arm last. Changing the order changes what hides what;
// the head, for example, has to follow the body to overlap the collar.
void DrawFigure(RasterCanvas& canvas, Vec2 origin, const Pose& pose) {
    const Skeleton s = Solve(pose);
    FigurePainter f(canvas, origin);
    f.Arm(s, 0, true);
    f.Leg(s, 0, true);
    f.Scarf(s, pose);
    f.Pack(s);
    f.Body(s);
    f.Head(s, pose);
    f.Leg(s, 1, false);
    f.Arm(s, 1, false);
}

// Phase of frame k of n, in radians.
float Phase(int k, int n) { return 2.0f * kPi * static_cast<float>(k) / static_cast<float>(n); }

Pose RunPose(float ph, float stride, float lean) {
    Pose p;
    p.torso = lean;
    p.head = -lean * 0.6f;
    for (int i = 0; i < 2; ++i) {
        // The far limbs run half a cycle apart from the near ones, so one leg is forward while the
        // other is back.
        const float q = ph + (i == 0 ? kPi : 0.0f);
        // With a stride of 38 the thigh swings from -30 to 46 degrees; the added 8 moves the whole
        // swing forward.
        p.thigh[i] = stride * std::sin(q) + 8.0f;
        // The cosine is largest while the thigh moves forward fastest, so the knee folds up to 70
        // degrees as the leg passes under the body. During the backward half the max holds the
        // bend at 25.
        p.knee[i] = 25.0f + 45.0f * std::max(0.0f, std::cos(q));
        // The minus sign swings each arm against the leg on its own side.
        p.arm[i] = -stride * 0.9f * std::sin(q);
        p.elbow[i] = 60.0f;
    }
    p.scarfLift = 0.8f;
    // Two flutters per run cycle. The multiplier has to be a whole number for the last frame to
    // lead back into the first without a jump.
    p.scarfPhase = ph * 2.0f;
    return p;
}

using PoseFn = std::function<Pose(int frame, int count)>;

// One animation clip: the pose function is called with each frame from 0 to frames - 1, along with
// the frame count.
struct StateArt {
    const char* name;
    int frames;
    float fps;
    bool loop;
    PoseFn pose;
};

// The order of this list fixes where each clip lies in the sheet, as GenerateHeroSpriteSheet
// numbers frames straight through it. Inserting a clip moves the first frame of those after it, so
// callers should take frame numbers from the clip records and not store them.
std::vector<StateArt> HeroArt() {
    std::vector<StateArt> art;
    art.push_back({"Idle", 4, 5.0f, true, [](int k, int n) {
                       Pose p;
                       // Four frames give b = 0, 1, 0, -1, a slow sway of one degree in the torso
                       // with the arms moving against each other. The eyes are shut in the last of
                       // them.
                       const float b = std::sin(Phase(k, n));
                       p.torso = 1.0f * b;
                       p.thigh = {-4.0f, 5.0f};
                       p.knee = {4.0f, 6.0f};
                       p.arm = {-8.0f + 2 * b, 8.0f - 2 * b};
                       p.elbow = {12.0f, 14.0f};
                       p.scarfLift = 0.15f;
                       p.scarfPhase = Phase(k, n);
                       p.eyesClosed = k == 3;
                       return p;
                   }});
    art.push_back({"Run", 6, 12.0f, true, [](int k, int n) { return RunPose(Phase(k, n), 38.0f, 12.0f); }});
    art.push_back({"Dangling", 4, 10.0f, true, [](int k, int n) {
                       Pose p;
                       p.torso = 22.0f;
                       p.head = -10.0f;
                       p.thigh = {-10.0f, 28.0f};
                       p.knee = {5.0f, 30.0f};
                       // Poses take degrees, so the phase is converted. The arms turn through 0,
                       // 90, 180 and 270 degrees, always half a turn apart, like a windmill.
                       const float w = Phase(k, n) * kRadToDeg;
                       p.arm = {w + 180.0f, w};
                       p.elbow = {10.0f, 10.0f};
                       p.scarfLift = 0.4f;
                       p.scarfPhase = Phase(k, n);
                       return p;
                   }});
    // Builds the pose functions for the jump and fall clips from a few settings. The inner lambda
    // captures by copy because it is called after this one has returned.
    const auto air = [](float armsUp, float legsTuck, float spread, float flail) {
        return [=](int k, int n) {
            Pose p;
            p.grounded = false;
            // Without grounding this height is used as it stands, which holds the body at one
            // level whatever the legs do.
            p.hip = {0.0f, 44.0f};
            const float f = std::sin(Phase(k, n)) * flail;
            p.torso = spread * 0.15f;
            // For JumpSide, with spread 45 and tuck 20, the thighs come to -19 and 65 degrees. A
            // larger spread opens the legs, while a larger tuck raises both of them.
            p.thigh = {-spread * 0.6f + legsTuck * 0.4f, spread + legsTuck};
            p.knee = {legsTuck + 20.0f, legsTuck + spread * 0.6f + 10.0f};
            p.arm = {armsUp + f - spread * 0.5f, armsUp - f + spread * 0.3f};
            p.elbow = {25.0f, 25.0f};
            p.scarfLift = 0.6f;
            // Over two frames the phase goes from 0 to pi, which mirrors the scarf's wave.
            p.scarfPhase = Phase(k, n);
            return p;
        };
    };
    art.push_back({"JumpStraight", 2, 8.0f, true, air(150.0f, 25.0f, 5.0f, 8.0f)});
    art.push_back({"JumpSide", 2, 8.0f, true, air(110.0f, 20.0f, 45.0f, 10.0f)});
    art.push_back({"FallUpStraight", 2, 8.0f, true, air(120.0f, 10.0f, 5.0f, 14.0f)});
    art.push_back({"FallUpSide", 2, 8.0f, true, air(95.0f, 12.0f, 35.0f, 14.0f)});
    art.push_back({"FallStraight", 2, 10.0f, true, air(140.0f, 0.0f, 10.0f, 22.0f)});
    art.push_back({"FallSide", 2, 10.0f, true, air(120.0f, 5.0f, 30.0f, 22.0f)});
    art.push_back({"Crouch", 4, 10.0f, true, [](int k, int n) {
                       Pose p;
                       const float q = Phase(k, n);
                       p.torso = 38.0f;
                       // Cancels most of the lean of 38, leaving the head 8 degrees forward so
                       // that it still looks ahead.
                       p.head = -30.0f;
                       // The thighs move in opposition between 46 and 74 degrees. With the knees
                       // held at 110 the shins stay folded behind, and grounding in Solve then
                       // sets the height of the low body.
                       p.thigh = {60.0f + 14.0f * std::sin(q), 60.0f - 14.0f * std::sin(q)};
                       p.knee = {110.0f, 110.0f};
                       p.arm = {20.0f - 15.0f * std::sin(q), 20.0f + 15.0f * std::sin(q)};
                       p.elbow = {40.0f, 40.0f};
                       p.scarfLift = 0.6f;
                       p.scarfPhase = q;
                       return p;
                   }});
    art.push_back({"CrouchIdle", 2, 3.0f, true, [](int k, int) {
                       Pose p;
                       p.torso = 30.0f + static_cast<float>(k);
                       p.head = -24.0f;
                       p.thigh = {68.0f, 74.0f};
                       p.knee = {120.0f, 124.0f};
                       p.arm = {10.0f, 30.0f};
                       p.elbow = {40.0f, 50.0f};
                       p.scarfLift = 0.1f;
                       return p;
                   }});
    art.push_back({"Sprint", 6, 16.0f, true, [](int k, int n) {
                       // The run cycle with a longer stride and a deeper lean: the thighs reach
                       // from -44 to 60 degrees. The scarf is set afterwards because RunPose fills
                       // it in itself.
                       Pose p = RunPose(Phase(k, n), 52.0f, 22.0f);
                       p.scarfLift = 1.0f;
                       return p;
                   }});
    art.push_back({"BrakeRun", 2, 10.0f, true, [](int k, int) {
                       Pose p;
                       // A negative lean tips the body back while the near leg is pushed out in
                       // front with its knee almost straight.
                       p.torso = -16.0f - 2.0f * static_cast<float>(k);
                       p.head = 10.0f;
                       p.thigh = {-22.0f, 42.0f};
                       p.knee = {60.0f, 6.0f};
                       p.arm = {-45.0f, 50.0f};
                       p.elbow = {20.0f, 30.0f};
                       p.scarfLift = 0.3f;
                       p.scarfPhase = static_cast<float>(k);
                       return p;
                   }});
    art.push_back({"WallRun", 4, 14.0f, true, [](int k, int n) {
                       Pose p = RunPose(Phase(k, n), 34.0f, 4.0f);
                       // Lifts both legs after RunPose has worked out the swing, so the arms are
                       // unaffected. The thighs now move between 9 and 77 degrees.
                       for (float& t : p.thigh) t += 35.0f;
                       p.grounded = false;
                       return p;
                   }});
    art.push_back({"LedgeHang", 2, 3.0f, true, [](int k, int) {
                       Pose p;
                       p.grounded = false;
                       p.hip = {-3.0f, 40.0f};
                       p.torso = 6.0f;
                       p.head = -8.0f;
                       p.thigh = {8.0f + 3.0f * static_cast<float>(k), 18.0f - 3.0f * static_cast<float>(k)};
                       p.knee = {20.0f, 28.0f};
                       // Arms near 180 point upwards: with the lean of 6 they come to 166 and 174
                       // degrees, so the hands end up above the head.
                       p.arm = {160.0f, 168.0f};
                       p.elbow = {-4.0f, -6.0f};
                       p.scarfLift = 0.05f;
                       return p;
                   }});
    art.push_back({"LedgeHangSideReach", 2, 4.0f, true, [](int k, int) {
                       Pose p;
                       p.grounded = false;
                       p.hip = {-3.0f, 40.0f};
                       p.torso = 2.0f;
                       p.head = -15.0f;
                       p.thigh = {-10.0f, 25.0f + 6.0f * static_cast<float>(k)};
                       p.knee = {25.0f, 30.0f};
                       // The far arm reaches back, a little further in the second frame, while the
                       // near arm keeps the raised angle it has in LedgeHang.
                       p.arm = {-70.0f - 10.0f * static_cast<float>(k), 168.0f};
                       p.elbow = {0.0f, -6.0f};
                       p.scarfLift = 0.1f;
                       return p;
                   }});
    art.push_back({"WallSlide", 2, 6.0f, true, [](int k, int) {
                       Pose p;
                       p.grounded = false;
                       p.hip = {-2.0f, 42.0f};
                       p.torso = -6.0f;
                       p.head = 6.0f;
                       p.thigh = {8.0f, 62.0f};
                       p.knee = {12.0f, 78.0f};
                       // The far arm stays raised and shifts by 4 degrees between the frames,
                       // while the near arm points forward.
                       p.arm = {150.0f + 4.0f * static_cast<float>(k), 96.0f};
                       p.elbow = {10.0f, -8.0f};
                       p.scarfLift = 0.05f;
                       p.scarfPhase = static_cast<float>(k) * 2.0f;
                       return p;
                   }});
    art.push_back({"Climb", 4, 8.0f, true, [](int k, int n) {
                       Pose p;
                       p.grounded = false;
                       const float s = std::sin(Phase(k, n));
                       p.torso = 8.0f;
                       p.head = -10.0f;
                       // Arm and leg on the same side work against each other: at s = 1 the far
                       // thigh rises to 60 while the far arm drops to 105, and the near side does
                       // the opposite.
                       p.thigh = {35.0f + 25.0f * s, 35.0f - 25.0f * s};
                       p.knee = {60.0f + 30.0f * s, 60.0f - 30.0f * s};
                       p.arm = {130.0f - 25.0f * s, 130.0f + 25.0f * s};
                       p.elbow = {25.0f, 25.0f};
                       p.scarfLift = 0.05f;
                       return p;
                   }});
    art.push_back({"ClimbIdle", 2, 2.0f, true, [](int k, int) {
                       Pose p;
                       p.grounded = false;
                       p.torso = 8.0f;
                       p.head = -10.0f + 4.0f * static_cast<float>(k);
                       p.thigh = {40.0f, 30.0f};
                       p.knee = {60.0f, 55.0f};
                       p.arm = {135.0f, 120.0f};
                       p.elbow = {25.0f, 30.0f};
                       p.scarfLift = 0.05f;
                       return p;
                   }});
    art.push_back({"Zipline", 2, 6.0f, true, [](int k, int) {
                       Pose p;
                       p.grounded = false;
                       p.hip = {0.0f, 40.0f};
                       p.torso = -4.0f;
                       p.head = 8.0f;
                       p.thigh = {45.0f + 4.0f * static_cast<float>(k), 55.0f};
                       p.knee = {55.0f, 60.0f - 6.0f * static_cast<float>(k)};
                       // After the lean of -4 the arms stand at 168 and 161 degrees, almost
                       // straight up, while both thighs are raised in front.
                       p.arm = {172.0f, 165.0f};
                       p.elbow = {-4.0f, 0.0f};
                       p.scarfLift = 0.95f;
                       p.scarfPhase = static_cast<float>(k) * 2.0f;
                       return p;
                   }});
    art.push_back({"Skateline", 2, 6.0f, true, [](int k, int) {
                       Pose p;
                       p.torso = 14.0f;
                       p.head = -12.0f;
                       p.thigh = {-28.0f, 40.0f};
                       p.knee = {36.0f, 55.0f};
                       p.arm = {-65.0f - 5.0f * static_cast<float>(k), 70.0f + 5.0f * static_cast<float>(k)};
                       p.elbow = {10.0f, 15.0f};
                       p.scarfLift = 0.95f;
                       p.scarfPhase = static_cast<float>(k) * 2.0f;
                       return p;
                   }});
    art.push_back({"Swim", 4, 8.0f, true, [](int k, int n) {
                       Pose p;
                       p.grounded = false;
                       // The body lies almost flat, so the hip is moved back to keep it centred in
                       // the cell: at a lean of 72 the neck is about 24 pixels ahead of the hip,
                       // which puts it near x = 6. The legs trail far enough to need the space
                       // behind.
                       p.hip = {-18.0f, 44.0f};
                       const float q = Phase(k, n);
                       p.torso = 72.0f;
                       p.head = -50.0f;
                       p.thigh = {-70.0f + 14.0f * std::sin(q), -70.0f - 14.0f * std::sin(q)};
                       p.knee = {15.0f, 15.0f};
                       p.arm = {80.0f + 60.0f * std::sin(q), 80.0f - 60.0f * std::sin(q)};
                       p.elbow = {20.0f, 20.0f};
                       p.scarfLift = 0.9f;
                       p.scarfPhase = q;
                       return p;
                   }});
    art.push_back({"SwimIdle", 2, 4.0f, true, [](int k, int) {
                       Pose p;
                       p.grounded = false;
                       // The two frames swap between s = 1 and s = -1: the thighs go from 5 and 5
                       // to -25 and 35, so the legs close and then open.
                       const float s = k == 0 ? 1.0f : -1.0f;
                       p.torso = 6.0f;
                       p.thigh = {-10.0f + 15.0f * s, 20.0f - 15.0f * s};
                       p.knee = {40.0f, 40.0f};
                       p.arm = {80.0f + 25.0f * s, 70.0f - 25.0f * s};
                       p.elbow = {30.0f, 30.0f};
                       p.scarfLift = 0.5f;
                       p.scarfPhase = static_cast<float>(k);
                       return p;
                   }});
    art.push_back({"Death", 4, 8.0f, false, [](int k, int) {
                       Pose p;
                       // Runs from 0 in the first frame to 1 in the fourth. The divisor belongs to
                       // the frame count of 4, so changing one means changing the other.
                       const float t = static_cast<float>(k) / 3.0f;
                       // The first two frames stand on the ground line and ignore the hip height
                       // below; the last two use it, at about 19 and then 8, as the body comes
                       // down.
                       p.grounded = k < 2;
                       p.hip = {12.0f * t, Lerp(42.0f, 8.0f, t)};
                       // Ends at -88 degrees, so the figure finishes nearly flat on its back.
                       p.torso = Lerp(-20.0f, -88.0f, t);
                       p.head = Lerp(15.0f, 0.0f, t);
                       p.thigh = {Lerp(20.0f, 92.0f, t), Lerp(35.0f, 80.0f, t)};
                       p.knee = {Lerp(20.0f, 12.0f, t), Lerp(40.0f, 25.0f, t)};
                       p.arm = {Lerp(150.0f, 200.0f, t), Lerp(120.0f, 170.0f, t)};
                       p.elbow = {20.0f, 20.0f};
                       p.scarfLift = Lerp(0.5f, 0.0f, t);
                       p.eyesClosed = k >= 2;
                       return p;
                   }});
    art.push_back({"Throw", 3, 12.0f, false, [](int k, int) {
                       Pose p;
                       p.torso = k == 0 ? -8.0f : (k == 1 ? 6.0f : 16.0f);
                       p.thigh = {-18.0f, 24.0f};
                       p.knee = {12.0f, 16.0f};
                       // One entry per frame, so the clip may not have more than 3 frames. The
                       // near arm starts behind the body at -120, passes overhead at 165 and ends
                       // in front at 75.
                       const float front[] = {-120.0f, 165.0f, 75.0f};
                       const float frontElbow[] = {-50.0f, -20.0f, 0.0f};
                       p.arm = {k == 0 ? 40.0f : -30.0f, front[k]};
                       p.elbow = {30.0f, frontElbow[k]};
                       p.scarfLift = 0.4f;
                       p.scarfPhase = static_cast<float>(k);
                       return p;
                   }});
    return art;
}

// ---- Level textures -------------------------------------------------------------------------------

Color Mix(Color a, Color b, float t) { return Lerp(a, b, Clamp01(t)); }

using TexelFn = std::function<Color(float u, float v)>;  // u, v in texels, wrapping at `size`

// Builds a square texture by calling fn at the centre of each texel, so u and v run from 0.5 to
// size - 0.5. The texture functions divide by the size first, which keeps a pattern's proportions
// the same at different resolutions.
Image Paint(int size, const TexelFn& fn) {
    Image img(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) img.Set(x, y, ToRgba8(fn(x + 0.5f, y + 0.5f)));
    return img;
}

// Distances to the nearest and second-nearest of jittered points on a wrapping grid (cellular noise).
std::pair<float, float> Cells(float x, float y, int period, uint32_t seed, int* cellId) {
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    float d1 = 1e9f, d2 = 1e9f;
    // The nearest point can lie in a neighbouring cell, so the 3 by 3 block around the sample is
    // searched.
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int cx = ix + dx, cy = iy + dy;
            // C++ keeps the sign in %, so the second modulo is needed: with period 6, cell -1
            // becomes 5. Cells on opposite borders then get the same point, and the pattern meets
            // itself across the edge.
            const int wx = ((cx % period) + period) % period, wy = ((cy % period) + period) % period;
            const float jx = TileNoise(wx * 7.31f + 0.5f, wy * 3.17f + 0.5f, 1 << 20, seed) * 0.8f + 0.1f;
            const float jy = TileNoise(wx * 5.13f + 0.5f, wy * 9.71f + 0.5f, 1 << 20, seed + 7) * 0.8f + 0.1f;
            // Measures to the unwrapped cell, since the wrapped one may be a whole tile away; only
            // the jitter comes from the wrapped indices.
            const float d = Distance(Vec2{x, y}, Vec2{cx + jx, cy + jy});
            if (d < d1) {
                // The old nearest distance has to move to second place before it is overwritten.
                d2 = d1;
                d1 = d;
                // Built from the wrapped indices, so a cell cut by the tile's border has one id on
                // both sides.
                if (cellId) *cellId = wx * 131 + wy * 17;
            } else if (d < d2) {
                d2 = d;
            }
        }
    }
    return {d1, d2};
}

Image Grass(int n) {
    Image img = Paint(n, [n](float u, float v) {
        const float s = static_cast<float>(n);
        const float f = TileFbm(u / s * 8, v / s * 8, 8, 11);
        const float blades = TileNoise(u / s * 64, v / s * 16, 64, 12);
        Color c = Mix({0.27f, 0.50f, 0.20f, 1}, {0.44f, 0.66f, 0.27f, 1}, f * 1.2f - 0.1f);
        // The weight is negative below 0.6 and Mix clamps it to 0, so only the brighter noise
        // shows as light blades; a value of 0.8 gives a weight of 0.4.
        return Mix(c, {0.56f, 0.74f, 0.32f, 1}, (blades - 0.6f) * 2.0f);
    });
    RasterCanvas c(img);
    // A few small flowers.
    for (int i = 0; i < 6; ++i) {
        // The positions come from noise with fixed seeds, so the flowers are in the same places on
        // each call. They scale with the texture, while the radius stays 1.8 texels.
        const float x = TileNoise(i * 3.3f, 1.7f, 1 << 20, 5) * n,
                    y = TileNoise(2.1f, i * 4.9f, 1 << 20, 6) * n;
        c.FillCircle({x, y}, 1.8f, i % 2 ? Color{1.0f, 0.95f, 0.6f, 1} : Color{0.98f, 0.98f, 1.0f, 1});
    }
    return img;
}

Image Dirt(int n) {
    return Paint(n, [n](float u, float v) {
        const float s = static_cast<float>(n);
        const float f = TileFbm(u / s * 8, v / s * 8, 8, 21);
        float d1, d2;
        std::tie(d1, d2) = Cells(u / s * 10, v / s * 10, 10, 22, nullptr);
        Color c = Mix({0.46f, 0.32f, 0.20f, 1}, {0.62f, 0.45f, 0.29f, 1}, f * 1.3f - 0.15f);
        // Pebbles are discs around the cell points: solid up to a distance of about 0.07, then
        // fading out until 0.18.
        if (d1 < 0.18f) c = Mix(c, {0.66f, 0.60f, 0.52f, 1}, (0.18f - d1) * 9.0f);  // pebbles
        return c;
    });
}

Image Stone(int n) {
    return Paint(n, [n](float u, float v) {
        const float s = static_cast<float>(n);
        int id = 0;
        float d1, d2;
        std::tie(d1, d2) = Cells(u / s * 6, v / s * 6, 6, 31, &id);
        (void)d1;
        // On the border between two cells the nearest points are equally far away, so this falls
        // to 0 there and grows towards the middle of a stone.
        const float edge = d2 - d1;
        // Depends only on the cell's id, so one stone has one tone throughout.
        const float tone = TileNoise(static_cast<float>(id) * 0.37f, 0.5f, 1 << 20, 33);
        Color c = Mix({0.56f, 0.54f, 0.50f, 1}, {0.76f, 0.72f, 0.62f, 1}, tone);
        c = Mix(c, Shade(c, 0.75f), TileFbm(u / s * 16, v / s * 16, 16, 34) - 0.3f);
        // Darkens the joints: the colour is fully dark at the border, half blended at 0.05 and
        // unchanged from 0.10 on.
        if (edge < 0.10f) c = Mix({0.20f, 0.18f, 0.17f, 1}, c, edge / 0.10f);
        return c;
    });
}

Image Wood(int n) {
    return Paint(n, [n](float u, float v) {
        const float s = static_cast<float>(n);
        const float plank = 4.0f;  // planks per tile
        const float pv = v / s * plank;
        const int row = static_cast<int>(std::floor(pv));
        const float inRow = pv - static_cast<float>(row);
        // The row goes into both the offset and the seed, so neighbouring planks do not repeat
        // each other's grain.
        const float grain = TileFbm(u / s * 2 + row * 0.37f, pv * 6, 2, 41 + row);
        Color c = Mix({0.55f, 0.36f, 0.20f, 1}, {0.74f, 0.52f, 0.31f, 1}, grain);
        c = Mix(c, Shade(c, 0.8f), std::sin((u / s * 6 + grain * 3) * 2 * kPi) * 0.5f + 0.2f);
        // Dark gaps along both edges of a plank. In a 256 texture a plank is 64 texels high, so
        // each edge loses nearly 4.
        if (inRow < 0.06f || inRow > 0.94f) c = Shade(c, 0.45f);
        // Nails at the plank ends.
        const float ux = std::fmod(u + (row % 2) * s * 0.5f, s);
        // Places one nail per plank, 6 texels in and halfway up. Odd rows are shifted by half a
        // tile, so in a 256 texture their nails sit at 134 instead of 6.
        if (Distance(Vec2{ux, inRow * s / plank}, Vec2{6, s / plank * 0.5f}) < 1.8f)
            c = {0.25f, 0.22f, 0.2f, 1};
        return c;
    });
}

Image Bark(int n) {
    return Paint(n, [n](float u, float v) {
        const float s = static_cast<float>(n);
        const float f = TileFbm(u / s * 4, v / s * 4, 4, 51);
        // The absolute sine touches 0 ten times across the tile, which makes narrow dark grooves
        // between rounded ridges; the noise bends them sideways.
        const float ridges = std::fabs(std::sin((u / s * 10 + f * 1.5f) * kPi));
        return Mix({0.22f, 0.15f, 0.10f, 1}, {0.45f, 0.32f, 0.22f, 1}, ridges * 0.8f + f * 0.3f);
    });
}

Image Moss(int n) {
    return Paint(n, [n](float u, float v) {
        const float s = static_cast<float>(n);
        const float f = TileFbm(u / s * 8, v / s * 8, 8, 61);
        const float spots = TileNoise(u / s * 32, v / s * 32, 32, 62);
        Color c = Mix({0.16f, 0.36f, 0.16f, 1}, {0.34f, 0.55f, 0.22f, 1}, f * 1.3f - 0.1f);
        // Weights stay at 0 up to a noise value of 0.75, so light spots appear only at the peaks.
        return Mix(c, {0.55f, 0.70f, 0.30f, 1}, (spots - 0.75f) * 3.0f);
    });
}

Image Marble(int n) {
    return Paint(n, [n](float u, float v) {
        const float s = static_cast<float>(n);
        const float f = TileFbm(u / s * 4, v / s * 4, 4, 71, 5);
        // The eighth power keeps the value near 1 only where the sine crosses 0: at a sine of 0.5
        // it is already below 0.004. That leaves thin veins, diagonal because u and v are added,
        // and the noise makes them wander.
        const float vein = std::pow(1.0f - std::fabs(std::sin((u / s + v / s + f * 1.6f) * 2 * kPi)), 8.0f);
        Color c = Mix({0.80f, 0.77f, 0.72f, 1}, {0.90f, 0.88f, 0.85f, 1}, f);
        c = Mix(c, {0.62f, 0.60f, 0.62f, 1}, vein * 0.8f);
        // Large blocks with fine joints.
        const float bu = std::fmod(u + s * 0.25f, s * 0.5f), bv = std::fmod(v + s * 0.25f, s * 0.5f);
        // The shift by a quarter tile moves the joints off the texture's border: at 256 texels
        // they fall at 64 and 192, one texel wide.
        if (bu < 1.2f || bv < 1.2f) c = Shade(c, 0.8f);
        return c;
    });
}

Image Bronze(int n) {
    Image img = Paint(n, [n](float u, float v) {
        const float s = static_cast<float>(n);
        const float f = TileFbm(u / s * 8, v / s * 8, 8, 81);
        Color c = Mix({0.55f, 0.35f, 0.16f, 1}, {0.80f, 0.58f, 0.28f, 1}, f);
        const float patina = TileFbm(u / s * 4, v / s * 4, 4, 82);
        // Green patina begins where the second noise passes 0.62 and grows stronger from there.
        return Mix(c, {0.35f, 0.60f, 0.50f, 1}, (patina - 0.62f) * 2.5f);
    });
    RasterCanvas c(img);
    const float s = static_cast<float>(n);
    // Four rivets, half a tile apart in both directions: at 256 texels they sit at 32 and 160. The
    // small light circle is offset up and to the left as a highlight.
    for (float x : {s * 0.125f, s * 0.625f})
        for (float y : {s * 0.125f, s * 0.625f}) {
            c.FillCircle({x, y}, 3.2f, {0.35f, 0.22f, 0.10f, 1});
            c.FillCircle({x - 0.8f, y - 0.8f}, 1.6f, {0.95f, 0.80f, 0.50f, 1});
        }
    return img;
}

}  // namespace

// The first clip with the name wins, and an unknown name gives null. The pointer leads into clips,
// so it stops being valid when that vector is changed or the sheet is destroyed.
const SpriteClipInfo* SpriteSheet::Find(std::string_view name) const {
    for (const SpriteClipInfo& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

int SpriteSheet::FrameCount() const {
    int n = 0;
    // Takes the furthest end of a clip instead of adding up lengths, so clips may share frames or
    // be out of order. A sheet without clips gives 0.
    for (const SpriteClipInfo& c : clips) n = std::max(n, c.firstFrame + c.frameCount);
    return n;
}

UvRect SpriteSheet::FrameUv(int frame) const {
    // Guards the divisions below against an empty atlas or a column count of 0.
    if (atlas.Empty() || columns <= 0) return {};
    const int col = frame % columns, row = frame / columns;
    const float w = static_cast<float>(atlas.Width()), h = static_cast<float>(atlas.Height());
    // For the hero's 1024 by 1280 atlas, frame 10 is column 2 of row 1, so u runs from 0.25 to
    // 0.375 and v from 0.1 to 0.2, counted from the top.
    return {col * cellSize / w, row * cellSize / h, (col + 1) * cellSize / w, (row + 1) * cellSize / h};
}

Vec2 SpriteSheet::FrameSize() const {
    // World size of a cell including its empty margin: 128 / 46 is about 2.78 units.
    const float s = static_cast<float>(cellSize) / pixelsPerUnit;
    return {s, s};
}

const std::vector<std::string>& HeroSpriteStates() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. The names have the same order as the clips in the generated sheet.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const StateArt& a : HeroArt()) n.push_back(a.name);
        return n;
    }();
    return names;
}

SpriteSheet GenerateHeroSpriteSheet() {
    const std::vector<StateArt> art = HeroArt();
    SpriteSheet sheet;
    sheet.cellSize = 128;
    sheet.columns = 8;
    sheet.pixelsPerUnit = 46.0f;
    const float groundLine = 10.0f;  // pixels from the bottom of the cell to the soles
    // The pivot's y is counted from the bottom of the cell, unlike atlas rows: 10 / 128 is about
    // 0.078, the height at which the feet are drawn.
    sheet.pivot = {0.5f, groundLine / static_cast<float>(sheet.cellSize)};
    int total = 0;
    for (const StateArt& a : art) total += a.frames;
    // Rounds up so that a partly filled last row still fits: the 73 frames need (73 + 7) / 8 = 10
    // rows.
    const int rows = (total + sheet.columns - 1) / sheet.columns;
    sheet.atlas = Image(sheet.columns * sheet.cellSize, rows * sheet.cellSize);
    RasterCanvas canvas(sheet.atlas);
    int frame = 0;
    for (const StateArt& a : art) {
        // Recorded before the inner loop, while frame still holds the clip's first index.
        sheet.clips.push_back({a.name, frame, a.frames, a.fps, a.loop});
        for (int k = 0; k < a.frames; ++k, ++frame) {
            const int col = frame % sheet.columns, row = frame / sheet.columns;
            // The figure's origin is the middle of the cell, 10 pixels above its lower edge: frame
            // 0 stands at (64, 118).
            const Vec2 origin{col * sheet.cellSize + sheet.cellSize * 0.5f,
                              (row + 1) * sheet.cellSize - groundLine};
            DrawFigure(canvas, origin, a.pose(k, a.frames));
        }
    }
    return sheet;
}

const std::vector<std::string>& LevelTextureNames() {
    // These names have to match the ones GenerateLevelTexture compares against; a name missing
    // there ends in its error line.
    static const std::vector<std::string> names = {"grass", "dirt", "stone",  "wood",
                                                   "bark",  "moss", "marble", "bronze"};
    return names;
}

Image GenerateLevelTexture(std::string_view name, int size) {
    // Very small, zero or negative sizes are raised to 8 before any painter divides by them.
    size = std::max(size, 8);
    if (name == "grass") return Grass(size);
    if (name == "dirt") return Dirt(size);
    if (name == "stone") return Stone(size);
    if (name == "wood") return Wood(size);
    if (name == "bark") return Bark(size);
    if (name == "moss") return Moss(size);
    if (name == "marble") return Marble(size);
    if (name == "bronze") return Bronze(size);
    Log::Error("Unknown level texture '" + std::string(name) + "'");
    // An unknown name gives an empty image after the error line, so callers can test for it with
    // Empty().
    return {};
}

// Each branch fills a fresh WorldTheme, and fields that no branch sets keep their defaults.
// Numbers other than 2 and 3 get the first world's theme, so there is no failing input.
WorldTheme ThemeForWorld(int world) {
    WorldTheme t;
    switch (world) {
        case 2:
            t.name = "Woodlands";
            t.environment.skyTop = {0.24f, 0.47f, 0.56f, 1};
            t.environment.skyHorizon = {0.74f, 0.86f, 0.76f, 1};
            t.environment.fogColor = {0.66f, 0.80f, 0.70f, 1};
            t.environment.ambientSky = {0.46f, 0.56f, 0.50f, 1};
            t.environment.ambientGround = {0.24f, 0.24f, 0.18f, 1};
            t.sun.color = {1.0f, 0.92f, 0.78f, 1};
            t.sun.intensity = 0.7f;
            // The texture names here and in the other branches have to be ones
            // GenerateLevelTexture knows.
            t.ground = {"dirt", "moss", {0.85f, 0.80f, 0.78f, 1}, 0.35f};
            t.wall = {"bark", "moss", {1, 1, 1, 1}, 0.2f};
            t.platform = {"wood", "wood", {0.85f, 0.75f, 0.65f, 1}, 0.0f};
            t.accent = {0.55f, 0.75f, 0.35f, 1};
            t.hazard = {0.75f, 0.20f, 0.15f, 1};
            t.water = {0.20f, 0.50f, 0.55f, 0.6f};
            break;
        case 3:
            t.name = "Olympia";
            t.environment.skyTop = {0.30f, 0.50f, 0.86f, 1};
            t.environment.skyHorizon = {0.99f, 0.90f, 0.78f, 1};
            t.environment.fogColor = {0.96f, 0.90f, 0.82f, 1};
            t.environment.ambientSky = {0.50f, 0.50f, 0.56f, 1};
            t.environment.ambientGround = {0.34f, 0.30f, 0.26f, 1};
            t.sun.color = {1.0f, 0.93f, 0.80f, 1};
            t.sun.intensity = 0.72f;
            t.ground = {"marble", "marble", {0.96f, 0.94f, 0.92f, 1}, 0.0f};
            t.wall = {"marble", "marble", {0.92f, 0.90f, 0.90f, 1}, 0.0f};
            t.platform = {"bronze", "bronze", {1, 1, 1, 1}, 0.0f};
            t.accent = {0.95f, 0.75f, 0.25f, 1};
            t.hazard = {0.85f, 0.30f, 0.10f, 1};
            t.water = {0.25f, 0.55f, 0.80f, 0.6f};
            break;
        default:
            t.name = "Cross Plains";
            t.environment.skyTop = {0.38f, 0.62f, 0.93f, 1};
            t.environment.skyHorizon = {0.86f, 0.92f, 0.97f, 1};
            t.environment.fogColor = {0.84f, 0.90f, 0.96f, 1};
            t.environment.ambientSky = {0.50f, 0.54f, 0.62f, 1};
            t.environment.ambientGround = {0.32f, 0.28f, 0.22f, 1};
            t.sun.color = {1.0f, 0.95f, 0.84f, 1};
            t.sun.intensity = 0.72f;
            t.ground = {"dirt", "grass", {1, 1, 1, 1}, 0.4f};
            t.wall = {"stone", "grass", {1, 1, 1, 1}, 0.15f};
            t.platform = {"wood", "wood", {1, 1, 1, 1}, 0.0f};
            t.accent = {0.93f, 0.78f, 0.35f, 1};
            t.hazard = {0.80f, 0.22f, 0.18f, 1};
            t.water = {0.25f, 0.55f, 0.85f, 0.6f};
            break;
    }
    return t;
}

}  // namespace velmar
