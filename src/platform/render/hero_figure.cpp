/*
 * Paints a jointed side-view figure into a raster cell from a pose of angles. Solve turns the pose
 * into joint positions with y up, applies the spin and then rests the figure on the ground line;
 * FigurePainter flips those points into pixels and draws the parts as outlined capsules, circles
 * and polygons. DrawFigure fixes the painting order from the far limbs to the near ones, since
 * later parts cover earlier ones. RunPose shows how a cycle is built from a phase, and HeroArt
 * collects the state groups into one list.
 */
#include "platform/render/hero_figure.hpp"

#include <algorithm>
#include <cmath>

#include "platform/render/raster.hpp"

namespace velmar::hero_art {
namespace {

// Bone lengths are in the figure's local units; a straight leg reaches 32 below the hip.
constexpr float kThigh = 16.0f, kShin = 16.0f, kTorso = 25.0f, kUpperArm = 13.0f, kForearm = 12.0f;
constexpr float kHeadRadius = 16.5f, kOutline = 2.4f;
// How far the lowest ankle or toe sits above the ground line: the boot's radius and outline.
constexpr float kBootClearance = 6.5f;
// A spinning figure turns about this point above the hip, about its middle.
constexpr float kSpinPivotHeight = 8.0f;

// Zero degrees hangs straight down and positive angles swing towards +x, the way the hero faces:
// Dir(90) is (1, 0).
Vec2 Dir(float deg) { return {std::sin(deg * kDegToRad), -std::cos(deg * kDegToRad)}; }

const Color kOutlineColor{0.13f, 0.10f, 0.14f, 1.0f};
const Color kSkin{0.96f, 0.78f, 0.62f, 1.0f};
const Color kHair{0.36f, 0.22f, 0.13f, 1.0f};
const Color kTunic{0.20f, 0.52f, 0.68f, 1.0f};
const Color kTunicDark{0.14f, 0.38f, 0.52f, 1.0f};
const Color kTrousers{0.45f, 0.33f, 0.22f, 1.0f};
const Color kTrousersDark{0.34f, 0.24f, 0.16f, 1.0f};
const Color kBoots{0.26f, 0.17f, 0.12f, 1.0f};
const Color kScarf{0.90f, 0.28f, 0.20f, 1.0f};
const Color kBelt{0.55f, 0.38f, 0.18f, 1.0f};

// Scales the colour but keeps its alpha. Nothing is clamped, so k should stay between 0 and 1.
Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// Index 0 of the pairs is the far limb and 1 the near one, as DrawFigure paints them. headUp and
// headForward are directions, so they turn with the figure but must not be shifted with the
// joints.
struct Skeleton {
    Vec2 hip, neck, shoulder, head, headUp, headForward;
    std::array<Vec2, 2> knee, ankle, toe, elbow, hand;

    // Every point of the figure (not the head's axes).
    template <class F>
    void ForEachJoint(F&& f) {
        // A new joint has to be listed here, or spin and grounding leave it behind.
        for (Vec2* v : {&hip, &neck, &shoulder, &head}) f(*v);
        for (int i = 0; i < 2; ++i) {
            for (Vec2* v : {&knee[i], &ankle[i], &toe[i], &elbow[i], &hand[i]}) f(*v);
        }
    }
};

using ScarfPoints = std::array<Vec2, 6>;

// The scarf streams back from the neck; lift 0 hangs down the back, 1 flies straight behind.
ScarfPoints ScarfLine(const Skeleton& s, const Pose& p) {
    ScarfPoints pts;
    const Vec2 back = Vec2{-1.0f, 0.0f};
    const Vec2 down = Vec2{-0.25f, -1.0f}.Normalized();
    // The blend of the two directions is shorter than 1, so it is normalised again to keep the
    // points evenly spaced.
    const Vec2 dir = Lerp(down, back, Clamp01(p.scarfLift)).Normalized();
    const Vec2 normal{-dir.y, dir.x};
    for (size_t k = 0; k < pts.size(); ++k) {
        const float t = static_cast<float>(k);
        // The factor t pins the first point at the neck and lets the wave widen towards the tip:
        // at full lift the last point swings up to 5 * 0.9 * 1.3 = 5.85, hanging down only 1.35.
        // Each point lags the one before by 1.1 radians, so raising the phase makes the wave
        // travel.
        const float wave = std::sin(p.scarfPhase + t * 1.1f) * t * 0.9f * (0.3f + p.scarfLift);
        pts[k] = s.neck + Vec2{-2.0f, -3.0f} + dir * (t * 4.6f) + normal * wave;
    }
    return pts;
}

// Tapers from 3.4 at the neck to 1.65 at the sixth point.
float ScarfRadius(size_t k) { return 3.4f - 0.35f * static_cast<float>(k); }

// Works outwards from the hip, so each joint is placed after the one it hangs from. The spin comes
// before the grounding, which has to measure the pose as it will be drawn.
Skeleton Solve(const Pose& p) {
    Skeleton s;
    s.hip = p.hip;
    // A positive torso angle leans towards +x.
    const Vec2 up{std::sin(p.torso * kDegToRad), std::cos(p.torso * kDegToRad)};
    s.neck = s.hip + up * kTorso;
    s.shoulder = s.hip + up * (kTorso - 4.0f);
    const float headAngle = p.torso + p.head;
    s.headUp = {std::sin(headAngle * kDegToRad), std::cos(headAngle * kDegToRad)};
    // headUp turned a quarter clockwise; for an upright head this is +x.
    s.headForward = {s.headUp.y, -s.headUp.x};
    s.head = s.neck + s.headUp * (kHeadRadius - 1.0f);
    for (int i = 0; i < 2; ++i) {
        s.knee[i] = s.hip + Dir(p.thigh[i]) * kThigh;
        // The knee angle is subtracted, so a positive bend folds the shin backwards: thigh 30 and
        // knee 70 put the shin at -40, with the ankle behind the knee.
        const float shin = p.thigh[i] - p.knee[i];
        s.ankle[i] = s.knee[i] + Dir(shin) * kShin;
        // The foot stays square to the shin: below a vertical shin it points straight ahead.
        s.toe[i] = s.ankle[i] + Dir(shin + 90.0f) * 7.0f;
        s.elbow[i] = s.shoulder + Dir(p.arm[i] + p.torso) * kUpperArm;
        // The elbow angle is added, so a positive bend brings the forearm forward.
        s.hand[i] = s.elbow[i] + Dir(p.arm[i] + p.torso + p.elbow[i]) * kForearm;
    }
    if (p.spin != 0.0f) {
        // Turn every joint forward (clockwise, the hero facing +x) about the middle of the body.
        const Vec2 pivot = s.hip + up * kSpinPivotHeight;
        const float c = std::cos(p.spin * kDegToRad), sn = std::sin(p.spin * kDegToRad);
        // Clockwise for positive angles: at 90 degrees (0, 1) becomes (1, 0).
        const auto turn = [&](Vec2 v) { return Vec2{v.x * c + v.y * sn, -v.x * sn + v.y * c}; };
        s.ForEachJoint([&](Vec2& v) { v = pivot + turn(v - pivot); });
        // Directions turn without the pivot, which would add an offset to them.
        s.headUp = turn(s.headUp);
        s.headForward = turn(s.headForward);
    }
    if (p.grounded) {
        // Rest on the ground line: the boots sit a boot radius and outline above y = 0 when they are the
        // lowest part; a sprawled pose (a slide on the back) rests on its hips, hands or head instead.
        const Vec2 bodyUp = (s.shoulder - s.hip).Normalized();
        const Vec2 side{bodyUp.y, -bodyUp.x};
        float lowest = 1e9f;
        // Keeps the lowest point that a part's outline reaches below its joint.
        const auto reach = [&](Vec2 v, float radius) { lowest = std::min(lowest, v.y - radius); };
        for (int i = 0; i < 2; ++i) {
            reach(s.ankle[i], kBootClearance);
            reach(s.toe[i], kBootClearance);
            // These radii repeat the ones Leg, Arm, Head and Body draw with; change them together,
            // or the figure sinks into the ground or floats.
            reach(s.knee[i], 5.0f + kOutline);
            reach(s.elbow[i], 4.0f + kOutline);
            reach(s.hand[i], 3.9f + kOutline);
        }
        reach(s.head, kHeadRadius + kOutline);
        reach(s.shoulder, 10.0f + kOutline);
        // The two lower corners of the tunic's skirt, as laid out in Body.
        for (float k : {-1.0f, 1.0f}) reach(s.hip - bodyUp * 6.0f + side * (11.0f * k), kOutline);
        // The scarf hangs off the neck by fixed offsets, so measuring it now and drawing it after
        // the shift gives the same shape.
        const ScarfPoints scarf = ScarfLine(s, p);
        for (size_t k = 0; k < scarf.size(); ++k) reach(scarf[k], ScarfRadius(k) + kOutline);
        // Moves the lowest point to y = 0, up or down. A straight upright leg from a hip at height
        // h has its lowest point at h - 32 - 6.5, so the hip ends at 38.5 whatever h was: on the
        // ground only the hip's x matters.
        const Vec2 shift{0.0f, -lowest};
        s.ForEachJoint([&](Vec2& v) { v += shift; });
    }
    return s;
}

// Draws a figure whose local coordinates have y up and the feet at the origin, into a cell.
class FigurePainter {
public:
    // Keeps a reference to the canvas, which has to outlive the painter.
    FigurePainter(RasterCanvas& canvas, Vec2 origin) : m_Canvas(canvas), m_Origin(origin) {}

    // Pixel rows grow downwards: with the origin at (64, 120), a point 10 above the feet lands on
    // row 110.
    Vec2 ToPixel(Vec2 p) const { return {m_Origin.x + p.x, m_Origin.y - p.y}; }

    // Runs the shape twice, first grown by the outline width in the outline colour, then at its
    // true size. Shapes drawn in one call share a single contour, with no line across the joint
    // between them; a separate call gets a contour of its own. The shape must add grow to its
    // radii and use the colour it is given.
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
        Part(
            [&](float g, Color c) {
                m_Canvas.FillSegment(ToPixel(s.hip), ToPixel(s.knee[i]), 6.0f + g, 5.0f + g, c);
                m_Canvas.FillSegment(ToPixel(s.knee[i]), ToPixel(s.ankle[i]), 5.0f + g, 4.2f + g, c);
            },
            trousers);
        // The boot is a part of its own, painted after the trousers so that its contour crosses
        // the shin.
        Part(
            [&](float g, Color c) {
                // The shaft starts a quarter of the way up the shin, 4 units above the ankle.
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
        // Painted after the sleeve, so the hand covers the end of the forearm.
        Part([&](float g, Color c) { m_Canvas.FillCircle(ToPixel(s.hand[i]), 3.9f + g, c); },
             far ? Shade(kSkin, 0.85f) : kSkin);
    }

    void Scarf(const Skeleton& s, const Pose& p) {
        const ScarfPoints pts = ScarfLine(s, p);
        // The whole outline goes down before any fill; otherwise the contour of one segment would
        // cut across the one before it.
        for (int pass = 0; pass < 2; ++pass) {
            const float g = pass == 0 ? kOutline : 0.0f;
            const Color c = pass == 0 ? kOutlineColor : kScarf;
            for (size_t k = 0; k + 1 < pts.size(); ++k) {
                m_Canvas.FillSegment(ToPixel(pts[k]), ToPixel(pts[k + 1]), ScarfRadius(k) + g,
                                     ScarfRadius(k + 1) + g, c);
            }
        }
    }

    void Pack(const Skeleton& s) {
        // Taken from the solved joints and not from the pose's torso angle, which does not include
        // the spin.
        const Vec2 up = (s.shoulder - s.hip).Normalized();
        const Vec2 fwd{up.y, -up.x};
        // Subtracting fwd moves the pack behind the back.
        const Vec2 c = s.hip + up * 15.0f - fwd * 9.0f;
        Part(
            [&](float g, Color col) {
                m_Canvas.FillSegment(ToPixel(c - up * 5.0f), ToPixel(c + up * 4.0f), 6.5f + g, 5.5f + g, col);
            },
            {0.62f, 0.44f, 0.24f, 1});
        m_Canvas.FillSegment(ToPixel(c - up * 1.0f - fwd * 3.0f), ToPixel(c - up * 1.0f + fwd * 2.0f), 1.6f,
                             {0.45f, 0.30f, 0.15f, 1});
    }

    // A bronze tank on the back in place of the pack, firing a flame down out of its nozzle: the flame
    // swells out of the nozzle and tapers to its tip.
    void Jetpack(const Skeleton& s, float flame) {
        // flame is the length of the outer tongue in local units. The flame is painted first, so
        // the nozzle and tank cover its root.
        const Vec2 up = (s.shoulder - s.hip).Normalized();
        const Vec2 fwd{up.y, -up.x};
        const Vec2 c = s.hip + up * 14.0f - fwd * 13.0f;
        const Vec2 nozzle = c - up * 12.5f;
        const Vec2 down = (-up - fwd * 0.15f).Normalized();
        // Two capsules meet at the widest point, 30 percent of the way along, then narrow to a
        // radius of 1 at the tip.
        const auto tongue = [&](float length, float width, Color color) {
            const Vec2 swell = nozzle + down * (length * 0.3f);
            m_Canvas.FillSegment(ToPixel(nozzle), ToPixel(swell), width * 0.6f, width, color);
            m_Canvas.FillSegment(ToPixel(swell), ToPixel(nozzle + down * length), width, 1.0f, color);
        };
        // Larger tongues come first so that the hotter ones stay visible inside them: a flame of
        // 20 gives lengths of 20, 15 and 8.4.
        tongue(flame, 10.0f, {0.96f, 0.36f, 0.08f, 1.0f});
        tongue(flame * 0.75f, 7.0f, {1.0f, 0.70f, 0.15f, 1.0f});
        tongue(flame * 0.42f, 4.0f, {1.0f, 0.96f, 0.75f, 1.0f});
        Part(
            [&](float g, Color col) {
                m_Canvas.FillSegment(ToPixel(nozzle + up * 3.0f), ToPixel(nozzle), 3.4f + g, 4.8f + g, col);
            },
            {0.30f, 0.28f, 0.30f, 1});
        Part(
            [&](float g, Color col) {
                m_Canvas.FillSegment(ToPixel(c - up * 9.0f), ToPixel(c + up * 8.0f), 7.5f + g, 7.5f + g, col);
            },
            {0.80f, 0.56f, 0.22f, 1});
        // A highlight down the tank and a band around it.
        m_Canvas.FillSegment(ToPixel(c - up * 7.0f - fwd * 3.5f), ToPixel(c + up * 6.0f - fwd * 3.5f), 1.5f,
                             {0.99f, 0.86f, 0.52f, 1});
        m_Canvas.FillSegment(ToPixel(c + up * 1.0f - fwd * 7.0f), ToPixel(c + up * 1.0f + fwd * 7.0f), 1.4f,
                             {0.45f, 0.30f, 0.14f, 1});
    }

    void Body(const Skeleton& s) {
        const Vec2 up = (s.shoulder - s.hip).Normalized();
        // Points to the figure's front, so positive offsets lie on the chest side and negative
        // ones on the back.
        const Vec2 side{up.y, -up.x};
        // The tunic flares below the belt.
        const std::array<Vec2, 4> skirt = {
            ToPixel(s.hip + up * 6.0f - side * 9.0f), ToPixel(s.hip + up * 6.0f + side * 9.0f),
            ToPixel(s.hip - up * 6.0f + side * 11.0f), ToPixel(s.hip - up * 6.0f - side * 11.0f)};
        Part(
            [&](float g, Color c) {
                m_Canvas.FillSegment(ToPixel(s.hip + up * 2.0f), ToPixel(s.shoulder), 9.5f + g, 10.0f + g, c);
                // A polygon has no radius to grow, so its contour comes from strokes of radius g
                // along the four edges, closed by the wrap to the first corner. The fill pass has
                // g at 0 and skips them.
                if (g > 0.0f) {
                    for (size_t k = 0; k < skirt.size(); ++k) {
                        m_Canvas.FillSegment(skirt[k], skirt[(k + 1) % skirt.size()], g, c);
                    }
                }
                m_Canvas.FillPolygon(skirt, c);
            },
            kTunic);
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
                // The body is painted after the scarf, so this collar hides where the scarf
                // starts.
                m_Canvas.FillSegment(ToPixel(s.neck - side * 6.0f), ToPixel(s.neck + side * 6.0f), 3.8f + g,
                                     c);
            },
            kScarf);
    }

    void Head(const Skeleton& s, const Pose& p) {
        const Vec2 c = s.head;
        const Vec2 f = s.headForward, u = s.headUp;
        // The hair is a full disc and the skin goes over its front. The larger skin circle sits 5
        // units from the centre with radius 12.5, so it reaches 17.5: past the hair's 16.5, yet
        // inside the outline at 18.9, leaving a thin contour around the face.
        Part([&](float g, Color col) { m_Canvas.FillCircle(ToPixel(c), kHeadRadius + g, col); }, kHair);
        // Face towards the front and below; hair over the top and back, with a fringe over the brow.
        m_Canvas.FillCircle(ToPixel(c + f * 4.0f - u * 3.0f), kHeadRadius - 4.0f, kSkin);
        m_Canvas.FillCircle(ToPixel(c + f * 6.5f - u * 1.0f), kHeadRadius - 6.0f, kSkin);
        // The fringe has to follow the skin circles, or they would paint over it.
        m_Canvas.FillSegment(ToPixel(c + u * 7.0f - f * 2.0f), ToPixel(c + u * 5.5f + f * 11.0f), 4.2f, 2.6f,
                             kHair);
        m_Canvas.FillSegment(ToPixel(c + u * 15.0f - f * 2.0f), ToPixel(c + u * 19.0f + f * 3.5f), 2.8f, 1.2f,
                             kHair);
        // Ear, eye and cheek on the side facing the viewer.
        m_Canvas.FillCircle(ToPixel(c - f * 1.0f - u * 2.5f), 3.2f, Shade(kSkin, 0.88f));
        m_Canvas.FillCircle(ToPixel(c - f * 1.0f - u * 2.5f), 1.4f, Shade(kSkin, 0.72f));
        const Vec2 eye = c + f * 9.0f;
        // A closed eye is a stroke along the face, an open one a stroke along the head's up axis
        // with a small highlight. Both use the head's axes, so they tilt and spin with it.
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
    RasterCanvas& m_Canvas;
    Vec2 m_Origin;
};

}  // namespace

void DrawFigure(RasterCanvas& canvas, Vec2 origin, const Pose& pose) {
    const Skeleton s = Solve(pose);
    FigurePainter f(canvas, origin);
    // The order is the depth: far limbs, what hangs on the back, body and head, then the near
    // limbs over them.
    f.Arm(s, 0, true);
    f.Leg(s, 0, true);
    f.Scarf(s, pose);
    // Any positive flame length swaps the pack for the jetpack; the two are not drawn together.
    if (pose.jetFlame > 0.0f) {
        f.Jetpack(s, pose.jetFlame);
    } else {
        f.Pack(s);
    }
    f.Body(s);
    f.Head(s, pose);
    f.Leg(s, 1, false);
    f.Arm(s, 1, false);
}

// Frame k of an n-frame loop as an angle: Phase(2, 8) is a quarter turn. Frame n equals frame 0,
// so a loop uses 0 to n - 1, and n must not be 0.
float Phase(int k, int n) { return 2.0f * kPi * static_cast<float>(k) / static_cast<float>(n); }

Pose RunPose(float ph, float stride, float lean) {
    Pose p;
    p.torso = lean;
    // The head tilts back by 60 percent of the lean, which leaves it leaning by only 40 percent.
    p.head = -lean * 0.6f;
    for (int i = 0; i < 2; ++i) {
        // Half a cycle between the two sides makes the legs alternate.
        const float q = ph + (i == 0 ? kPi : 0.0f);
        // The thigh swings evenly about 8 degrees forward: a stride of 40 runs from -32 to 48.
        p.thigh[i] = stride * std::sin(q) + 8.0f;
        // The cosine is positive while the thigh swings forward, so the knee folds up to 70
        // degrees as the foot comes through and stays at 25 on the way back.
        p.knee[i] = 25.0f + 45.0f * std::max(0.0f, std::cos(q));
        // The minus sign sets the arm against the leg of the same side.
        p.arm[i] = -stride * 0.9f * std::sin(q);
        p.elbow[i] = 60.0f;
    }
    p.scarfLift = 0.8f;
    // Two waves to one stride; a whole multiple is needed for the scarf to join up where the loop
    // restarts.
    p.scarfPhase = ph * 2.0f;
    return p;
}

std::vector<StateArt> HeroArt() {
    std::vector<StateArt> art;
    // One list is passed to the groups in turn, so moving a call can change the order of the
    // entries.
    AddGroundStates(art);
    AddAirStates(art);
    AddCrouchStates(art);
    AddSprintStates(art);
    AddBoostStates(art);
    AddWallStates(art);
    AddClimbStates(art);
    AddSwimStates(art);
    AddFlowStates(art);
    return art;
}

}  // namespace velmar::hero_art
