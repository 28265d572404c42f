/*
 * Builds the JSON text of three scenes: the main menu, the results screen and the skeleton of a
 * level. Small helpers make component values, Object wraps them with an id and a parent, and Scene
 * collects the objects in order until Dump turns them into text. Objects point at one another by
 * id string, so a reference may come before the object it names, and a misspelt id or method name
 * is not caught here. LevelTargets merges the built-in plan with the level sources into the list
 * of Targets that the menu and results builders take. The skeleton also refers to hero, respawn
 * and finish, ids it does not create itself.
 */
#include "levelc/menu_scenes.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>

namespace velmar::levels {
namespace {

using ojson = nlohmann::ordered_json;

// The plan's targets (3 stars, 2 stars) and names, until a level's source sets its own.
struct Planned {
    // In seconds. In each row of the table t3 is smaller than t2, since three stars ask for the
    // faster run.
    float t3, t2;
    const char* title;
};
// Entry i belongs to level i + 1, eight levels to a world, and LevelTargets reads the table by
// index, so rows must not be reordered. The size is fixed: with a row too few the code still
// compiles, and the last entry gets zero times and a null title.
constexpr Planned kPlan[24] = {
    {45, 60, "First Steps"},
    {50, 65, "Thorn Meadow"},
    {52.5f, 70, "Crossroads"},
    {55, 75, "Windmill Ledges"},
    {50, 65, "Burrow Run"},
    {60, 80, "Stone Walls"},
    {55, 75, "Hayloft"},
    {80, 105, "Gate of the Plains"},
    {60, 80, "Canopy Ladders"},
    {55, 70, "Rope Glide"},
    {65, 85, "Millstream"},
    {70, 90, "Swaying Boughs"},
    {75, 95, "Fallen Timber"},
    {70, 90, "Hunter's Trail"},
    {52.5f, 65, "Woodland Dash"},
    {100, 125, "Heart of the Wood"},
    {65, 80, "Temple Steps"},
    {60, 75, "Marble Halls"},
    {70, 85, "Pillars of Olympia"},
    {75, 90, "Front and Back"},
    {80, 100, "The Forge"},
    {55, 70, "Olympian Relay"},
    {75, 95, "Wings of Bronze"},
    {115, 140, "Summit of Olympia"},
};

// Indexed by world number minus one. The loops in AddLevelPages run to a literal 3, so a fourth
// name alone would not add a page.
const char* kWorldNames[3] = {"Cross Plains", "Woodlands", "Olympia"};

// A plain aggregate, so that the button tables below can write a centre as a nested pair of
// braces.
struct Vec2f {
    float x, y;
};

// Arrays are made with ojson::array by name throughout. The JSON library reads a bare brace list
// as an object when every element is a pair that starts with a string, so a list of such pairs
// would change its kind without a warning.
ojson V2(float x, float y) { return ojson::array({x, y}); }
// Channels run from 0 to 1, and a colour is opaque unless an alpha is given.
ojson C4(float r, float g, float b, float a = 1.0f) { return ojson::array({r, g, b, a}); }
// Points at a whole object by its id, giving {"ref": "Menu"}. AddTouchControls also passes
// component ids through it.
ojson Ref(const std::string& id) { return {{"ref", id}}; }
// Points at one component of an object, found by type. This is enough while the object has a
// single component of that type; with two of them, Ref with the component's own id is needed, as
// AddTouchControls does.
ojson RefC(const std::string& id, const std::string& type) { return {{"ref", id}, {"component", type}}; }

// A rect anchored to a span of its parent (fractions), with an inset in canvas units.
ojson Rect(float x0, float y0, float x1, float y1, float inset = 0) {
    // The fractions count from the parent's bottom left, so a title sits near y = 0.9 and a Back
    // button near 0.015. The inset becomes a negative size change for both sides together: an
    // inset of 4 gives -8, which takes 4 units off each edge.
    return {{"type", "RectTransform"},
            {"m_AnchorMin", V2(x0, y0)},
            {"m_AnchorMax", V2(x1, y1)},
            {"m_SizeDelta", V2(-2 * inset, -2 * inset)}};
}

// The text is no raycast target, so a label lying over a button lets the press through to the
// button.
ojson Text(const std::string& text, float size, const char* align = "MiddleCenter",
           ojson color = C4(1, 1, 1)) {
    return {{"type", "UiText"},
            {"m_Text", text},
            {"m_FontSize", size},
            {"m_Alignment", align},
            {"m_Color", std::move(color)},
            {"m_RaycastTarget", false}};
}

// A text that shrinks (to half its size at most) until it fits its box.
ojson Fitted(ojson text) {
    text["m_BestFit"] = true;
    // Needs a value made by Text, because the minimum is taken from its m_FontSize: a 40 unit text
    // may shrink to 20. A value without that field would make get<float> throw.
    text["m_MinFontSize"] = text["m_FontSize"].get<float>() * 0.5f;
    return text;
}

// Images take presses by default, which buttons and covering panels rely on. Pass false for
// decoration that lies over something the player has to press or drag.
ojson Image(ojson color, bool raycast = true) {
    return {{"type", "UiImage"}, {"m_Color", std::move(color)}, {"m_RaycastTarget", raycast}};
}

// The call is stored as names and carries one string argument, so numbers are passed as text, such
// as "2". Renaming a method in the target component means changing its name here as well, since
// the compiler does not connect the two.
ojson Listener(const std::string& target, const std::string& type, const std::string& method,
               const std::string& argument = "") {
    return {{"target", RefC(target, type)}, {"method", method}, {"argument", argument}};
}

// The id doubles as the object's name. The parent key is left out for a root and the active key
// for an active object, so "active" appears in the output only as false.
ojson Object(const std::string& id, const std::string& parent, ojson components, bool active = true) {
    ojson o;
    o["id"] = id;
    o["name"] = id;
    if (!parent.empty()) o["parent"] = parent;
    if (!active) o["active"] = false;
    o["components"] = std::move(components);
    return o;
}

// Objects keep the order in which they are added, and the builders use it for layering:
// backgrounds go in first and covers last among their siblings. Ids must be unique within a scene
// because references go by id, and Add does not check for a repeat.
struct Scene {
    ojson objects = ojson::array();
    void Add(ojson o) { objects.push_back(std::move(o)); }
    // A labelled button; the label shrinks to fit a narrow button.
    void Button(const std::string& id, const std::string& parent, ojson rect, const std::string& label,
                float size, ojson onClick, ojson color = C4(0.18f, 0.32f, 0.52f)) {
        // Adds two objects, the button and a child named id + "Label". Other code relies on that
        // suffix: the run settings refer to GhostButtonLabel and SpeedButtonLabel to rewrite the
        // captions.
        Add(Object(id, parent,
                   ojson::array({std::move(rect),
                                 Image(std::move(color)),
                                 {{"type", "Button"}, {"m_OnClick", std::move(onClick)}}})));
        Add(Object(id + "Label", id, ojson::array({Rect(0, 0, 1, 1, 4), Fitted(Text(label, size))})));
    }
    // The outer frame is written by hand so that each object takes one line of the file. The name
    // is pasted in unescaped and must hold no quote or backslash. The objects go through dump(),
    // which throws on text that is not valid UTF-8, level titles included.
    std::string Dump(const std::string& name) const {
        std::ostringstream s;
        s << "{\"name\": \"" << name << "\", \"objects\": [\n";
        // The comma goes after every object but the last, since JSON allows no trailing comma; an
        // empty scene gives an empty list.
        for (size_t i = 0; i < objects.size(); ++i)
            s << " " << objects[i].dump() << (i + 1 < objects.size() ? ",\n" : "\n");
        s << "]}\n";
        return s.str();
    }
};

// levelIndex is the plain level number, starting at 1. The level buttons pass a number one higher,
// so the two must not be mixed.
ojson LevelRecords(const std::vector<Targets>& targets) {
    ojson records = ojson::array();
    for (const Targets& t : targets)
        records.push_back(
            {{"levelIndex", t.level}, {"time2stars", t.time2Stars}, {"time3stars", t.time3Stars}});
    return records;
}

// Tips and TipsFromLevel are matched by position, so LoadingTips and LoadingTipLevels must stay
// equally long. Both go in as an override of the template's SceneLoader, and the rest of the
// template is left as it is.
ojson Transition() {
    ojson tips = ojson::array();
    for (const std::string& t : LoadingTips()) tips.push_back(t);
    ojson from = ojson::array();
    for (int level : LoadingTipLevels()) from.push_back(level);
    return {
        {"id", "transition"},
        {"template", "transition_screen"},
        {"overrides", ojson::array({{{"type", "SceneLoader"}, {"Tips", tips}, {"TipsFromLevel", from}}})}};
}

// Names a template in place of listing components. Without a parent the key is left out and the
// instance is a root of the scene.
ojson Template(const std::string& id, const std::string& name, const std::string& parent = "") {
    ojson o{{"id", id}, {"template", name}};
    if (!parent.empty()) o["parent"] = parent;
    return o;
}

// The leaderboard and achievement screen, hidden until the player asks for one.
void AddBoardScreen(Scene& s) {
    // The component sits on an object that stays active while its panel starts hidden, so it is
    // there to answer the first request. Sort order 40 puts the boards over the menu and results
    // canvases, which set none, and below the story at 60.
    s.Add(Object("Boards", "",
                 ojson::array({{{"type", "Canvas"}, {"m_SortOrder", 40}},
                               {{"type", "RectTransform"}},
                               {{"type", "BoardScreen"},
                                {"panel", Ref("BoardPanel")},
                                {"titleText", Ref("BoardTitle")},
                                {"rowsText", Ref("BoardRows")}}})));
    s.Add(Object("BoardPanel", "Boards",
                 ojson::array({Rect(0.1f, 0.08f, 0.9f, 0.92f), Image(C4(0.05f, 0.07f, 0.12f, 0.96f))}),
                 false));
    // Title and rows start empty; BoardScreen has references to both texts.
    s.Add(Object("BoardTitle", "BoardPanel", ojson::array({Rect(0, 0.85f, 1, 1, 8), Text("", 40)})));
    s.Add(Object("BoardRows", "BoardPanel",
                 ojson::array({Rect(0.05f, 0.16f, 0.95f, 0.85f), Text("", 28, "UpperLeft")})));
    s.Button("BoardClose", "BoardPanel", Rect(0.35f, 0.02f, 0.65f, 0.14f), "Close", 30,
             ojson::array({Listener("Boards", "BoardScreen", "Close")}));
}

// The level panel's pages, one per world, in a pager: swipe or use the arrows beside them; dots below show
// the page and a title above names its world. Each page's eight buttons are laid out in as many columns as
// fit (four on a wide screen, two on a tall one).
void AddLevelPages(Scene& s) {
    // Gives "1  Cross Plains" and so on. The pager gets the whole list, and the first name is also
    // the heading's starting text, which matches the page the list begins with.
    ojson worldNames = ojson::array();
    for (int w = 0; w < 3; ++w) worldNames.push_back(std::to_string(w + 1) + "  " + kWorldNames[w]);
    s.Add(Object("WorldName", "LevelPanel",
                 ojson::array({Rect(0.1f, 0.8f, 0.9f, 0.875f), Text(worldNames[0], 34)})));
    // The buttons, dots and heading are given by id. The arrows and the dots' parent are added
    // further down in this function, so renaming them there breaks the pager here.
    ojson pager = {{"type", "ScrollSnapRect"},
                   {"prevButton", Ref("PrevPage")},
                   {"nextButton", Ref("NextPage")},
                   {"unselectedPage", "ui/page_dot"},
                   {"selectedPage", "ui/page_dot_selected"},
                   {"pageSelectionIcons", Ref("PageIcons")},
                   {"worldNames", worldNames},
                   {"worldNameText", Ref("WorldName")}};
    // An invisible image takes presses between the buttons, so the pages can be dragged from anywhere.
    s.Add(Object("LevelPages", "LevelPanel",
                 ojson::array({Rect(0.09f, 0.1f, 0.91f, 0.79f),
                               Image(C4(0, 0, 0, 0)),
                               {{"type", "UiMask"}},
                               {{"type", "ScrollView"},
                                {"m_Content", RefC("LevelPagesContent", "RectTransform")},
                                {"m_Horizontal", true},
                                {"m_Vertical", false},
                                {"m_Inertia", false}},
                               pager})));
    // A strip as high as the view but of zero width, anchored to its middle. The pages are its
    // children and take their width from the pager.
    s.Add(Object("LevelPagesContent", "LevelPages",
                 ojson::array({{{"type", "RectTransform"},
                                {"m_AnchorMin", V2(0.5f, 0)},
                                {"m_AnchorMax", V2(0.5f, 1)},
                                {"m_SizeDelta", V2(0, 0)}}})));
    for (int w = 0; w < 3; ++w) {
        const std::string page = "Page" + std::to_string(w + 1);
        const std::string world = "World" + std::to_string(w + 1);
        // The pager places the page and makes it as wide as the view.
        s.Add(Object(page, "LevelPagesContent",
                     ojson::array({{{"type", "RectTransform"},
                                    {"m_AnchorMin", V2(0.5f, 0)},
                                    {"m_AnchorMax", V2(0.5f, 1)},
                                    {"m_SizeDelta", V2(0, 0)}}})));
        // The page's panel takes no presses, so a drag that starts between the tiles goes through
        // to the invisible image on LevelPages.
        s.Add(
            Object(world, page, ojson::array({Rect(0, 0, 1, 1, 6), Image(C4(0.16f, 0.22f, 0.32f), false)})));
        // With cells of 240 by 140 and gaps of 12, four columns need 4 * 240 + 3 * 12 = 996 units
        // and two need 492. The eight tiles are then 292 units high in two rows or 596 in four,
        // which the view must have room for.
        s.Add(Object(world + "Grid", world,
                     ojson::array({Rect(0, 0, 1, 1, 6),
                                   {{"type", "UiGridLayout"},
                                    {"m_CellSize", V2(240, 140)},
                                    {"m_Spacing", V2(12, 12)},
                                    {"m_ChildAlignment", "MiddleCenter"}}})));
        for (int k = 0; k < 8; ++k) {
            // Level numbers run on across the pages: the second page starts at 1 * 8 + 0 + 1 = 9
            // and the third ends at 2 * 8 + 7 + 1 = 24. The menu's button list asks for the ids
            // Level1 to Level24, so both loops must cover the same range.
            const int n = w * 8 + k + 1;
            const std::string id = "Level" + std::to_string(n);
            // The argument is the level number plus one: level 1 passes "2" and level 24 passes
            // "25". LockedMark gets the lock child that is added last to this tile.
            s.Add(Object(
                id, world + "Grid",
                ojson::array(
                    {{{"type", "RectTransform"}},
                     Image(C4(0.24f, 0.36f, 0.55f)),
                     {{"type", "Button"},
                      {"m_OnClick", ojson::array({Listener("Menu", "LevelSelection", "StartSelectedLevel",
                                                           std::to_string(n + 1))})}},
                     {{"type", "LockedMark"}, {"mark", Ref(id + "Lock")}}})));
            // Children in the order the menu reads them: label, empty mark, 1-3 stars, best time.
            s.Add(Object(id + "Number", id,
                         ojson::array({Rect(0, 0.62f, 1, 1, 2), Text(std::to_string(n), 30)})));
            // The empty mark and the three star texts below share one rectangle. This one starts
            // visible and the others hidden, so a tile reads as unrated until the menu switches
            // them.
            s.Add(Object(
                id + "Unrated", id,
                ojson::array({Rect(0, 0.3f, 1, 0.64f, 2),
                              Text("\u2606\u2606\u2606", 28, "MiddleCenter", C4(0.6f, 0.65f, 0.7f))})));
            // One finished text per rating in place of three separate stars. For st = 2 the inner
            // loop gives a full star for m = 0 and 1 and an empty one for m = 2.
            for (int st = 1; st <= 3; ++st) {
                std::string marks;
                for (int m = 0; m < 3; ++m) marks += m < st ? "\u2605" : "\u2606";
                s.Add(Object(id + "Stars" + std::to_string(st), id,
                             ojson::array({Rect(0, 0.3f, 1, 0.64f, 2),
                                           Text(marks, 28, "MiddleCenter", C4(1, 0.85f, 0.3f))}),
                             false));
            }
            // The dashes stand in until a best time is put there.
            s.Add(Object(id + "Best", id,
                         ojson::array({Rect(0, 0, 1, 0.32f, 2),
                                       Text("--:--:--", 22, "MiddleCenter", C4(0.85f, 0.9f, 1))})));
            // Last, over the rest: a padlock on a shaded tile while the level is locked.
            s.Add(Object(id + "Lock", id,
                         ojson::array({Rect(0, 0, 1, 1), Image(C4(0.05f, 0.07f, 0.11f, 0.55f), false)}),
                         false));
            // Neither the shade nor the padlock takes presses, so a press on a locked tile still
            // arrives at its Button. What then happens is up to the method it calls, not to this
            // cover.
            ojson lock = Image(C4(0.95f, 0.82f, 0.45f), false);
            lock["m_Sprite"] = "ui/lock";
            lock["m_PreserveAspect"] = true;
            s.Add(Object(id + "LockIcon", id + "Lock", ojson::array({Rect(0.3f, 0.22f, 0.7f, 0.78f), lock})));
        }
        // The first world has no cover. The other two give LockWorld2 and LockWorld3, the ids
        // MenuSceneJson lists as lockingPanels. They start active, so a world shows as locked
        // until something hides its cover.
        if (w > 0) {
            const std::string lock = "LockWorld" + std::to_string(w + 1);
            // Unlike the shade on a single tile, this image takes presses, so the eight buttons
            // under it cannot be clicked while it is shown.
            s.Add(
                Object(lock, world, ojson::array({Rect(0, 0, 1, 1), Image(C4(0.03f, 0.04f, 0.07f, 0.85f))})));
            // Wording only: nothing here applies the limits. The same star counts are written out
            // in the last entry of LoadingTips, so a change to one text needs the other.
            const char* needs =
                w == 1 ? "Locked\n20 \u2605 and level 8 rated" : "Locked\n40 \u2605 and level 16 rated";
            s.Add(Object(lock + "Text", lock, ojson::array({Rect(0, 0, 1, 1, 10), Text(needs, 28)})));
        }
    }
    // The arrows beside the pages and the page dots under them (the pager sets the dots' sprites and sizes).
    const auto arrow = [&](const std::string& id, float x0, float x1, const char* sprite) {
        // Left out of keyboard and controller navigation, so moving the focus among the level
        // tiles does not land on the arrows.
        ojson button = {{"type", "Button"}, {"m_Navigation", "None"}};
        s.Add(Object(id, "LevelPanel",
                     ojson::array({Rect(x0, 0.38f, x1, 0.52f),
                                   {{"type", "UiImage"},
                                    {"m_Sprite", sprite},
                                    {"m_PreserveAspect", true},
                                    {"m_Color", C4(0.85f, 0.9f, 1.0f)}},
                                   button})));
    };
    // The arrows end at 0.085 and start at 0.915, while the pages span 0.09 to 0.91, so neither
    // lies over the page it turns.
    arrow("PrevPage", 0.005f, 0.085f, "ui/arrow_left");
    arrow("NextPage", 0.915f, 0.995f, "ui/arrow_right");
    // Has no image of its own; its children are the dots, in page order.
    s.Add(Object("PageIcons", "LevelPanel", ojson::array({Rect(0.35f, 0.015f, 0.65f, 0.085f)})));
    for (int w = 0; w < 3; ++w) {
        // Three dots at a quarter, a half and three quarters of the strip. A different number of
        // pages needs a new spacing as well as a new loop limit.
        const float x = 0.25f + 0.25f * static_cast<float>(w);
        s.Add(Object("PageIcon" + std::to_string(w + 1), "PageIcons",
                     ojson::array({{{"type", "RectTransform"},
                                    {"m_AnchorMin", V2(x, 0.5f)},
                                    {"m_AnchorMax", V2(x, 0.5f)},
                                    {"m_SizeDelta", V2(24, 24)}},
                                   {{"type", "UiImage"},
                                    {"m_Sprite", "ui/page_dot"},
                                    {"m_Color", C4(0.85f, 0.9f, 1.0f)},
                                    {"m_RaycastTarget", false}}})));
    }
}

// The on-screen controls of every level (TouchControls shows them while touch or the mouse is in use):
// arrows at the bottom left in the shape of a keyboard's arrow keys (down also crouches and slides), and
// jump, sprint, dash and let-go buttons at the bottom right (the last three only while their ability is
// unlocked). Auto-runner levels show slide, sprint and jump only, and the hovering hero (who has no jump)
// four arrows. Sizes are canvas units of a 1280x720 reference; on a phone (720x1560 or 2340x1080) a 112-unit
// control is 11 mm or more under a thumb.
struct TouchButton {
    // Also the stem of the child ids: the face, and the icon or the label, add their suffix to it.
    // AbilityButtons refers to some of these buttons by this id.
    std::string id;
    float anchorX;  // 0: placed from the bottom-left corner, 1: from the bottom-right
    Vec2f center;   // from that corner
    float size;
    std::string label;   // a text, or empty for an arrow
    std::string sprite;  // the arrow's sprite
    ojson onDown, onUp;
};

// Makes three layers: the rim, which is the button itself, a darker face, and an icon or a label
// on top. Both anchors are the same corner, so the button keeps its size in canvas units on any
// window shape. For a right-hand button the centre's x must be negative to stay on the screen.
void AddTouchButton(Scene& s, const std::string& parent, const TouchButton& b) {
    ojson rect = {{"type", "RectTransform"},
                  {"m_AnchorMin", V2(b.anchorX, 0)},
                  {"m_AnchorMax", V2(b.anchorX, 0)},
                  {"m_AnchoredPosition", V2(b.center.x, b.center.y)},
                  {"m_SizeDelta", V2(b.size, b.size)}};
    // A light rim (the pressed tint shows on it) around a dark face, readable over sky and earth alike.
    ojson image = {{"type", "UiImage"}, {"m_Sprite", "ui/circle"}, {"m_Color", C4(1, 1, 1, 0.4f)}};
    // Pointers only: the movement keys and the jump key ("Submit") must never focus and click them.
    ojson button = {{"type", "Button"},
                    {"m_Navigation", "None"},
                    {"m_PressedColor", C4(0.55f, 0.75f, 1.0f)},
                    {"m_OnPointerDown", b.onDown},
                    {"m_OnPointerUp", b.onUp}};
    // The rim is the one layer that takes pointers; face, icon and label let them through. The
    // whole button therefore answers as one control, with press and release on the same object.
    s.Add(Object(b.id, parent, ojson::array({rect, image, button})));
    // The face leaves 5 percent free on each side: on a 112 unit button the visible rim is 5.6
    // units wide.
    s.Add(Object(b.id + "Face", b.id,
                 ojson::array({Rect(0.05f, 0.05f, 0.95f, 0.95f),
                               {{"type", "UiImage"},
                                {"m_Sprite", "ui/circle"},
                                {"m_Color", C4(0.06f, 0.08f, 0.14f, 0.55f)},
                                {"m_RaycastTarget", false}}})));
    // An empty label is what marks an arrow, so such an entry must name a sprite; with a label
    // set, the sprite is ignored.
    if (b.label.empty()) {
        s.Add(Object(b.id + "Icon", b.id,
                     ojson::array({Rect(0.2f, 0.2f, 0.8f, 0.8f),
                                   {{"type", "UiImage"},
                                    {"m_Sprite", b.sprite},
                                    {"m_PreserveAspect", true},
                                    {"m_Color", C4(1, 1, 1, 0.85f)},
                                    {"m_RaycastTarget", false}}})));
    } else {
        // The text grows with the button: 0.24 of the size gives about 27 units on a 112 unit
        // button and about 32 on a 132 unit one. It is not fitted, so a longer label may need a
        // smaller factor.
        s.Add(Object(b.id + "Label", b.id,
                     ojson::array({Rect(0, 0, 1, 1, 4),
                                   Text(b.label, b.size * 0.24f, "MiddleCenter", C4(1, 1, 1, 0.9f))})));
    }
}

// The buttons of abilities a level can lock, with the modules that use each one's input: each shows only
// while one of them is unlocked.
ojson AbilityButtons() {
    // The list is built by hand because an initializer list of C strings has to become a JSON
    // array even when it holds one name, as for TouchSprint.
    const auto entry = [](const std::string& id, std::initializer_list<const char*> modules) {
        ojson names = ojson::array();
        for (const char* m : modules) names.push_back(m);
        return ojson{{"m_Button", Ref(id)}, {"m_Abilities", names}};
    };
    // The ids must match those in the button tables of AddTouchControls. The arrows and both jump
    // buttons are missing on purpose of the rule above: no ability hides them.
    return ojson::array({entry("TouchSprint", {"Sprint"}), entry("TouchDash", {"Dash"}),
                         entry("TouchRelease", {"LadderClimb", "NetClimb", "Zipline"}),
                         entry("RunnerSlide", {"Slide", "Crouch"}), entry("RunnerSprint", {"Sprint"})});
}

// Builds one canvas with three panels, for play, for the auto-runner and for flying. Each panel
// holds its own input components, and its buttons call these by component id on press and release.
// All three panels start hidden, and TouchControls has references to them. The hero whose
// PlayerInput they drive is referred to by id and must be in the final scene.
void AddTouchControls(Scene& s) {
    const std::string root = "TouchControls";
    // Sort order 5 keeps the controls below the HUD at 10 and the pause menu at 45, so the pause
    // panel covers them when it opens.
    s.Add(Object(root, "Skeleton",
                 ojson::array({{{"type", "Canvas"}, {"m_SortOrder", 5}},
                               {{"type", "RectTransform"}},
                               {{"type", "TouchControls"},
                                {"m_PlayerInput", RefC("hero", "PlayerInput")},
                                {"m_PlayControls", Ref("PlayControls")},
                                {"m_RunnerControls", Ref("RunnerControls")},
                                {"m_FlyControls", Ref("FlyControls")}},
                               {{"type", "TouchAbilityButtons"},
                                {"m_Character", Ref("hero")},
                                {"m_Buttons", AbilityButtons()}}})));
    const ojson hero = RefC("hero", "PlayerInput");
    // The target by its component id alone: with a "component" type the reference would name the first
    // override of that type on the object, and every button there would press the first one's input.
    const auto press = [](const std::string& id, const std::string& /*type*/, const std::string& method) {
        return ojson{{"target", Ref(id)}, {"method", method}, {"argument", ""}};
    };
    const auto buttonOverride = [&](const std::string& id, const std::string& type,
                                    const std::string& input) {
        // The id goes beside the type so that press can reach exactly this component. It must
        // differ from the other component ids in the scene.
        return ojson{{"type", type}, {"id", id}, {"m_PlayerInput", hero}, {"m_InputOverrideName", input}};
    };
    // The arrows steer "Move" and aim the dash ("Aim") together.
    const auto arrowCalls = [&](const std::string& side, bool down) {
        // The side comes first and the press or release last, so the down arrow's release is
        // called "DownGuiButtonUp": the first word is the direction and the last one the event.
        const std::string method = side + (down ? "GuiButtonDown" : "GuiButtonUp");
        // Press and release must go to the same two components. If one of them missed the release,
        // its direction would stay held.
        return ojson::array({press("touch.move", "UIDirectionInputOverride", method),
                             press("touch.aim", "UIDirectionInputOverride", method)});
    };
    const auto buttonCalls = [&](const std::string& id, const std::string& type, bool down) {
        return ojson::array({press(id, type, down ? "GuiButtonDown" : "GuiButtonUp")});
    };
    // Canvas units: the common button size, the larger size for the main action, the gap between
    // buttons and the margin to the window's edge. The positions below are computed from these, so
    // one change moves the whole layout.
    constexpr float kCell = 112, kBig = 132, kGap = 8, kMargin = 14;
    // Centres of the bottom row, half a button in from the margin: 14 + 56 = 70 for a common
    // button and 14 + 66 = 80 for a big one. They serve as x as well as y, because the margin is
    // the same on both sides of a corner.
    const float row0 = kMargin + kCell / 2, bigRow0 = kMargin + kBig / 2;

    // Move and Aim are two components of the same type on one object, which is why the buttons
    // must address them by id. The panel covers the whole screen but has no image, so between the
    // buttons it does not catch pointers.
    s.Add(Object("PlayControls", root,
                 ojson::array({Rect(0, 0, 1, 1),
                               {{"type", "UIDirectionInputOverride"},
                                {"id", "touch.move"},
                                {"m_PlayerInput", hero},
                                {"m_InputOverrideName", "Move"}},
                               {{"type", "UIDirectionInputOverride"},
                                {"id", "touch.aim"},
                                {"m_PlayerInput", hero},
                                {"m_InputOverrideName", "Aim"}},
                               buttonOverride("touch.jump", "UIButtonInputOverride", "Jump"),
                               buttonOverride("touch.sprint", "UIButtonInputOverride", "Sprint"),
                               buttonOverride("touch.dash", "UIButtonInputOverride", "Dash"),
                               buttonOverride("touch.release", "UIButtonInputOverride", "ClimbRelease")}),
                 false));
    // Centre of the middle column: 14 + 168 + 8 = 190. The left arrow covers 14 to 126 and the
    // down arrow 134 to 246, which leaves the gap of 8.
    const float col1 = kMargin + kCell * 1.5f + kGap;
    // The arrows have their centres at x = 70, 190 and 310 in the bottom row, with up at (190,
    // 190). On the right, jump sits in the corner, sprint at x = -210 beside it, dash at y = 210
    // above it, and let go at (-210, 190) above sprint. Measured from their edges no two buttons
    // overlap, so a press belongs to one of them.
    const std::vector<TouchButton> play = {
        {"TouchLeft",
         0,
         {row0, row0},
         kCell,
         "",
         "ui/arrow_left",
         arrowCalls("Left", true),
         arrowCalls("Left", false)},
        {"TouchDown",
         0,
         {col1, row0},
         kCell,
         "",
         "ui/arrow_down",
         arrowCalls("Down", true),
         arrowCalls("Down", false)},
        {"TouchRight",
         0,
         {col1 + kCell + kGap, row0},
         kCell,
         "",
         "ui/arrow_right",
         arrowCalls("Right", true),
         arrowCalls("Right", false)},
        {"TouchUp",
         0,
         {col1, row0 + kCell + kGap},
         kCell,
         "",
         "ui/arrow_up",
         arrowCalls("Up", true),
         arrowCalls("Up", false)},
        {"TouchJump",
         1,
         {-bigRow0, bigRow0},
         kBig,
         "Jump",
         "",
         buttonCalls("touch.jump", "UIButtonInputOverride", true),
         buttonCalls("touch.jump", "UIButtonInputOverride", false)},
        {"TouchSprint",
         1,
         {-(kMargin + kBig + kGap + kCell / 2), row0},
         kCell,
         "Sprint",
         "",
         buttonCalls("touch.sprint", "UIButtonInputOverride", true),
         buttonCalls("touch.sprint", "UIButtonInputOverride", false)},
        {"TouchDash",
         1,
         {-bigRow0, kMargin + kBig + kGap + kCell / 2},
         kCell,
         "Dash",
         "",
         buttonCalls("touch.dash", "UIButtonInputOverride", true),
         buttonCalls("touch.dash", "UIButtonInputOverride", false)},
        {"TouchRelease",
         1,
         {-(kMargin + kBig + kGap + kCell / 2), row0 + kCell + kGap},
         kCell,
         "Let go",
         "",
         buttonCalls("touch.release", "UIButtonInputOverride", true),
         buttonCalls("touch.release", "UIButtonInputOverride", false)},
    };
    // The buttons are children of the panel, so hiding the panel hides them together.
    for (const TouchButton& b : play) AddTouchButton(s, "PlayControls", b);

    // The runner runs by himself: he only jumps, slides and sprints.
    s.Add(Object(
        "RunnerControls", root,
        ojson::array({Rect(0, 0, 1, 1), buttonOverride("runner.jump", "AutoRunnerJumpOverride", "Jump"),
                      buttonOverride("runner.slide", "UIButtonInputOverride", "Crouch"),
                      buttonOverride("runner.sprint", "UIButtonInputOverride", "Sprint")}),
        false));
    // Slide takes the corner under the left thumb at (80, 80), with sprint beside it at x = 14 +
    // 132 + 8 + 56 = 210. Jump has the same place and size as in normal play. It calls a different
    // component type, so both its calls must name AutoRunnerJumpOverride's id, runner.jump.
    const std::vector<TouchButton> runner = {
        {"RunnerSlide",
         0,
         {bigRow0, bigRow0},
         kBig,
         "Slide",
         "",
         buttonCalls("runner.slide", "UIButtonInputOverride", true),
         buttonCalls("runner.slide", "UIButtonInputOverride", false)},
        {"RunnerSprint",
         0,
         {kMargin + kBig + kGap + kCell / 2, row0},
         kCell,
         "Sprint",
         "",
         buttonCalls("runner.sprint", "UIButtonInputOverride", true),
         buttonCalls("runner.sprint", "UIButtonInputOverride", false)},
        {"RunnerJump",
         1,
         {-bigRow0, bigRow0},
         kBig,
         "Jump",
         "",
         buttonCalls("runner.jump", "AutoRunnerJumpOverride", true),
         buttonCalls("runner.jump", "AutoRunnerJumpOverride", false)},
    };
    for (const TouchButton& b : runner) AddTouchButton(s, "RunnerControls", b);

    // A flyer (no jump) steers with both thumbs: left and right at the left, up and down at the right.
    const auto flyCalls = [&](const std::string& side, bool down) {
        // One call per event here, in contrast to the play arrows: the flying panel has no Aim
        // component to keep in step with.
        return ojson::array(
            {press("fly.move", "UIDirectionInputOverride", side + (down ? "GuiButtonDown" : "GuiButtonUp"))});
    };
    s.Add(Object("FlyControls", root,
                 ojson::array({Rect(0, 0, 1, 1),
                               {{"type", "UIDirectionInputOverride"},
                                {"id", "fly.move"},
                                {"m_PlayerInput", hero},
                                {"m_InputOverrideName", "Move"}}}),
                 false));
    // Left and right stand at x = 70 and 190 from the left corner. Down and up are stacked at the
    // right, 70 units in from the edge, with centres 70 and 190 units above the bottom.
    const std::vector<TouchButton> fly = {
        {"FlyLeft",
         0,
         {row0, row0},
         kCell,
         "",
         "ui/arrow_left",
         flyCalls("Left", true),
         flyCalls("Left", false)},
        {"FlyRight",
         0,
         {row0 + kCell + kGap, row0},
         kCell,
         "",
         "ui/arrow_right",
         flyCalls("Right", true),
         flyCalls("Right", false)},
        {"FlyDown",
         1,
         {-row0, row0},
         kCell,
         "",
         "ui/arrow_down",
         flyCalls("Down", true),
         flyCalls("Down", false)},
        {"FlyUp",
         1,
         {-row0, row0 + kCell + kGap},
         kCell,
         "",
         "ui/arrow_up",
         flyCalls("Up", true),
         flyCalls("Up", false)},
    };
    for (const TouchButton& b : fly) AddTouchButton(s, "FlyControls", b);
}

// The links to the studio's pages: a column of icon buttons at the right edge of the main panel, each a
// fixed size so it stays square and clear of the middle buttons on any window shape.
void AddSocialLinks(Scene& s) {
    // Covers the whole main panel but has no image, so the buttons under it stay reachable. It
    // carries the component that the link buttons call.
    s.Add(Object("SocialLinks", "MainPanel",
                 ojson::array({Rect(0, 0, 1, 1), {{"type", "SocialMediaManager"}}})));
    // Both anchors lie on the right edge and the offset is negative, so a link stays at the same
    // distance from that edge. At x = -60 a 64 unit icon covers 28 to 92 units from it.
    const auto fixed = [](float anchorY, float x) {
        return ojson{{"type", "RectTransform"},
                     {"m_AnchorMin", V2(1, anchorY)},
                     {"m_AnchorMax", V2(1, anchorY)},
                     {"m_AnchoredPosition", V2(x, 0)},
                     {"m_SizeDelta", V2(64, 64)}};
    };
    ojson heading = Text("Follow us", 20, "MiddleCenter", C4(0.8f, 0.85f, 0.9f));
    s.Add(Object("SocialHeading", "SocialLinks",
                 ojson::array({{{"type", "RectTransform"},
                                {"m_AnchorMin", V2(1, 0.8f)},
                                {"m_AnchorMax", V2(1, 0.8f)},
                                {"m_AnchoredPosition", V2(-60, 0)},
                                {"m_SizeDelta", V2(110, 30)}},
                               Fitted(heading)})));
    struct Link {
        const char* id;
        const char* icon;
        const char* method;
    };
    // The method names must exist in SocialMediaManager; the addresses themselves are not part of
    // the scene. The order here is the order from top to bottom.
    const Link links[] = {{"InstagramButton", "ui/icon_photos", "OpenInstagram"},
                          {"FacebookButton", "ui/icon_social", "OpenFacebook"},
                          {"DiscordButton", "ui/icon_community", "OpenDiscord"},
                          {"YoutubeButton", "ui/icon_videos", "OpenYoutube"},
                          {"WebsiteButton", "ui/icon_web", "OpenQuenmoor"},
                          {"StoreButton", "ui/icon_store", "OpenStore"}};
    for (size_t i = 0; i < std::size(links); ++i) {
        // The six icons go from 0.72 down to 0.22 of the height. On a canvas 720 units high a step
        // is 72 units, which leaves 8 between icons of 64. The icons keep their size while the
        // step follows the height, so a much lower canvas would make them touch.
        const float y = 0.72f - 0.1f * static_cast<float>(i);
        ojson icon = Image(C4(1, 1, 1));
        icon["m_Sprite"] = links[i].icon;
        icon["m_PreserveAspect"] = true;
        s.Add(Object(links[i].id, "SocialLinks",
                     ojson::array({fixed(y, -60), icon,
                                   {{"type", "Button"},
                                    {"m_OnClick", ojson::array({Listener("SocialLinks", "SocialMediaManager",
                                                                         links[i].method)})}}})));
    }
}

// The reminder notification, rescheduled whenever the application pauses or resumes in this scene.
void AddReminder(Scene& s, const std::string& parent = "") {
    // Has no settings and nothing to draw. It is a root in the menu and results scenes, and a
    // child of Skeleton in a level.
    s.Add(Object("Reminder", parent,
                 ojson::array({{{"type", "AndroidNotificationManager"}}})));
}

// The background music (it lives on from the first scene that has it).
ojson Music(const std::string& parent = "") { return Template("music", "music", parent); }

// An audio channel's on/off switch: a box with a check mark and a label. Its VolumeToggle sits on `holder`
// (the switch itself when empty), which may be an object that is always active while the switch is hidden,
// so a stored "off" applies from the scene's start.
void AddSoundToggle(Scene& s, const std::string& id, const std::string& parent, ojson rect,
                    const std::string& label, const std::string& parameter, const std::string& holder = "") {
    // The toggle is found by id and type, so this component works from another object just as well
    // as from the switch itself.
    ojson volume = {
        {"type", "VolumeToggle"}, {"parameterName", parameter}, {"audioToggle", RefC(id, "Toggle")}};
    // The graphic is the check mark, a child added below under id + "Mark".
    ojson components = ojson::array({std::move(rect),
                                     Image(C4(0.18f, 0.32f, 0.52f)),
                                     {{"type", "Toggle"}, {"m_Graphic", RefC(id + "Mark", "UiImage")}}});
    if (holder.empty()) components.push_back(volume);
    s.Add(Object(id, parent, std::move(components)));
    s.Add(Object(id + "Box", id,
                 ojson::array({Rect(0.06f, 0.2f, 0.3f, 0.8f), Image(C4(0.06f, 0.08f, 0.12f), false)})));
    s.Add(Object(id + "Mark", id,
                 ojson::array({Rect(0.1f, 0.3f, 0.26f, 0.7f), Image(C4(0.45f, 0.9f, 0.45f), false)})));
    s.Add(Object(id + "Label", id,
                 ojson::array({Rect(0.32f, 0, 1, 1, 2), Fitted(Text(label, 24, "MiddleLeft"))})));
    // The holder's parent is fixed to PauseMenu, so a holder can be named only in a scene that has
    // that object. The switch may then sit on a hidden panel while its volume component does not.
    if (!holder.empty()) s.Add(Object(holder, "PauseMenu", ojson::array({volume})));
}

// The in-level pause menu: hidden until Escape, P, the pad's Start, the HUD's pause button or a lost focus
// opens it; it never opens over the continue panel.
void AddPauseMenu(Scene& s) {
    // The menu's components are on the canvas object, which stays active, and only PausePanel
    // starts hidden: the component that has to react to the pause key must not be inside what it
    // hides. Sort order 45 puts it over the HUD and the touch controls. ResumeButton is named as
    // the first selection, so its id must stay.
    s.Add(Object("PauseMenu", "Skeleton",
                 ojson::array({{{"type", "Canvas"}, {"m_SortOrder", 45}},
                               {{"type", "RectTransform"}},
                               {{"type", "Pause"}},
                               {{"type", "PauseMenu"},
                                {"pause", RefC("PauseMenu", "Pause")},
                                {"panel", Ref("PausePanel")},
                                {"firstSelected", RefC("ResumeButton", "Button")}}})));
    // Covers the whole screen and takes presses, so the HUD and touch buttons behind it cannot be
    // pressed during a pause.
    s.Add(Object("PausePanel", "PauseMenu",
                 ojson::array({Rect(0, 0, 1, 1), Image(C4(0.02f, 0.03f, 0.06f, 0.72f))}), false));
    s.Add(Object("PauseTitle", "PausePanel",
                 ojson::array({Rect(0.2f, 0.72f, 0.8f, 0.86f), Text("Paused", 64)})));
    s.Button("ResumeButton", "PausePanel", Rect(0.36f, 0.56f, 0.64f, 0.67f), "Resume", 36,
             ojson::array({Listener("PauseMenu", "PauseMenu", "Resume")}), C4(0.2f, 0.55f, 0.25f));
    // Calls the object respawn, which the skeleton refers to but does not create.
    s.Button("PauseRestartButton", "PausePanel", Rect(0.36f, 0.43f, 0.64f, 0.54f), "Restart the level", 30,
             ojson::array({Listener("respawn", "RespawnPlayer", "RestartLevel")}));
    // The same call as the HUD's Menu button, so both ways out of a level end alike.
    s.Button("PauseMenuButton", "PausePanel", Rect(0.36f, 0.3f, 0.64f, 0.41f), "Main menu", 30,
             ojson::array({Listener("finish", "FinishLevel", "resetScene")}));
    // The two switches share the width of the buttons above, 0.36 to 0.64, with a gap of 0.01 in
    // the middle. Each gets a holder because the panel is hidden when the level starts, and a
    // stored setting has to take effect before the menu is first opened.
    AddSoundToggle(s, "PauseMusicToggle", "PausePanel", Rect(0.36f, 0.18f, 0.495f, 0.27f), "Music",
                   "MusicVolume", "PauseMusicSwitch");
    AddSoundToggle(s, "PauseSoundToggle", "PausePanel", Rect(0.505f, 0.18f, 0.64f, 0.27f), "Sound",
                   "SFXVolume", "PauseSoundSwitch");
    s.Add(Object("PauseHint", "PausePanel",
                 ojson::array({Rect(0.1f, 0.06f, 0.9f, 0.14f),
                               Text("Esc / P / Start: resume", 22, "MiddleCenter", C4(0.8f, 0.85f, 0.9f))})));
}

// The controls screen: a row per action (its key, its controller button, hold or toggle for held actions),
// filled in by ControlsScreen, which owns the list of actions; this draws as many rows.
void AddControlsScreen(Scene& s) {
    // Must equal the number of actions ControlsScreen lists. It is also the most that fits: row 12
    // ends at 0.123, and a further row would reach down to 0.067, into the Back and Defaults
    // buttons that go up to 0.085.
    constexpr int kRows = 13;
    // Row numbers counted from 0, so these are the sixth and seventh rows. They depend on the
    // order of the actions in ControlsScreen and have to move with it.
    constexpr int kHoldableRows[] = {5, 6};
    // Four lists of references filled one entry per row. ControlsScreen gets them side by side, so
    // index i must be the same action in each of them.
    ojson labels = ojson::array(), keys = ojson::array(), pads = ojson::array(), modes = ojson::array();
    // A solid background over the full screen that takes presses, so the menu behind it cannot be
    // clicked while the screen is open.
    s.Add(Object("ControlsPanel", "Menu", ojson::array({Rect(0, 0, 1, 1), Image(C4(0.09f, 0.13f, 0.2f))}),
                 false));
    s.Add(Object("ControlsHeader", "ControlsPanel",
                 ojson::array({Rect(0.02f, 0.9f, 0.98f, 0.99f), Text("Controls", 40)})));
    // clang-format off
    const struct { const char* id; const char* text; float x0, x1; } columns[] = {
        {"ControlsActionHead", "Action", 0.08f, 0.4f}, {"ControlsKeyHead", "Keyboard", 0.42f, 0.6f},
        {"ControlsPadHead", "Controller", 0.62f, 0.8f}, {"ControlsModeHead", "Hold / toggle", 0.82f, 0.96f},
    };
    // clang-format on
    for (const auto& c : columns)
        s.Add(Object(c.id, "ControlsPanel",
                     ojson::array({Rect(c.x0, 0.85f, c.x1, 0.9f),
                                   Text(c.text, 20, "MiddleCenter", C4(1, 0.85f, 0.3f))})));
    for (int i = 0; i < kRows; ++i) {
        const std::string n = std::to_string(i);
        // Rows step down by 0.056 and are 0.05 high, which leaves 0.006 between them: row 0 spans
        // 0.795 to 0.845 and row 12 spans 0.123 to 0.173.
        const float y1 = 0.845f - 0.056f * static_cast<float>(i), y0 = y1 - 0.05f;
        s.Add(Object("ControlLabel" + n, "ControlsPanel",
                     ojson::array({Rect(0.08f, y0, 0.4f, y1), Text("", 22, "MiddleLeft")})));
        labels.push_back(Ref("ControlLabel" + n));
        // The argument names the device and the row, as in "key:4" or "pad:4", so a single Rebind
        // method serves both columns. The caption starts empty.
        s.Button("ControlKey" + n, "ControlsPanel", Rect(0.42f, y0, 0.6f, y1), "", 20,
                 ojson::array({Listener("ControlsScreen", "ControlsScreen", "Rebind", "key:" + n)}));
        keys.push_back(Ref("ControlKey" + n));
        s.Button("ControlPad" + n, "ControlsPanel", Rect(0.62f, y0, 0.8f, y1), "", 20,
                 ojson::array({Listener("ControlsScreen", "ControlsScreen", "Rebind", "pad:" + n)}));
        pads.push_back(Ref("ControlPad" + n));
        // Rows that can be held or toggled get a button. The others get a bare object with the
        // same id pattern, so the references stay valid and modeTexts keeps one entry per row.
        if (std::find(std::begin(kHoldableRows), std::end(kHoldableRows), i) != std::end(kHoldableRows)) {
            s.Button("ControlMode" + n, "ControlsPanel", Rect(0.82f, y0, 0.96f, y1), "", 20,
                     ojson::array({Listener("ControlsScreen", "ControlsScreen", "ToggleMode", n)}));
        } else {
            s.Add(Object("ControlMode" + n, "ControlsPanel", ojson::array({Rect(0.82f, y0, 0.96f, y1)})));
        }
        modes.push_back(Ref("ControlMode" + n));
    }
    s.Button("ControlsBack", "ControlsPanel", Rect(0.02f, 0.015f, 0.2f, 0.085f), "Back", 28,
             ojson::array({Listener("ControlsScreen", "ControlsScreen", "Close")}));
    s.Button("ControlsReset", "ControlsPanel", Rect(0.22f, 0.015f, 0.42f, 0.085f), "Defaults", 28,
             ojson::array({Listener("ControlsScreen", "ControlsScreen", "ResetDefaults")}));
    // Starts empty and shrinks to fit, since the length of a message is not known here.
    s.Add(Object("ControlsStatus", "ControlsPanel",
                 ojson::array({Rect(0.44f, 0.015f, 0.98f, 0.085f),
                               Fitted(Text("", 20, "MiddleLeft", C4(0.8f, 0.85f, 0.9f)))})));
    // Kept outside the panel it shows and hides, so it is active while the panel is not. The first
    // selection is the key button of row 4, so the row count must stay above 4. openedFrom names
    // the main panel's Controls button, which gives the component the place the player came from.
    s.Add(Object("ControlsScreen", "Menu",
                 ojson::array({{{"type", "ControlsScreen"},
                                {"panel", Ref("ControlsPanel")},
                                {"mainPanel", Ref("MainPanel")},
                                {"firstSelected", RefC("ControlKey4", "Button")},
                                {"openedFrom", RefC("ControlsButton", "Button")},
                                {"statusText", Ref("ControlsStatus")},
                                {"labelTexts", labels},
                                {"keyTexts", keys},
                                {"padTexts", pads},
                                {"modeTexts", modes}}})));
}

}  // namespace

// Made once on the first call and then shared, so the returned reference stays valid until the
// program ends. The position of a tip is its link to LoadingTipLevels: adding, removing or moving
// one means the same change there.
const std::vector<std::string>& LoadingTips() {
    static const std::vector<std::string> tips = {
        "Hold jump to leap high, tap for a hop.",
        "Just ran off an edge? You can still jump for a moment.",
        "Missed a ledge? Push toward the wall to catch it, then press up.",
        "At a crossroads the world turns around you; keep running.",
        "Hold down while running to slide under beams.",
        "Down + jump drops through wooden planks.",
        "Continuing rewinds the clock to your checkpoint.",
        "20 stars open the Woodlands, 40 open Olympia.",
    };
    return tips;
}

// Entry i is the level for tip i and follows the order of the tips, not of the levels: the third
// tip, about catching ledges, has 4, and the fourth, about crossroads, has 3.
const std::vector<int>& LoadingTipLevels() {
    // Where each move is taught (the level plan): jumps from the start, checkpoints in level 2, corners in 3,
    // ledges in 4, slides in 5, planks in 7; the star gates are news from the start.
    static const std::vector<int> levels = {1, 1, 4, 3, 5, 7, 2, 1};
    return levels;
}

// Returns 24 entries in level order whatever the sources hold, so callers may use position i for
// level i + 1. The plan fills them first, and then each source replaces the times and the title of
// its own level. If two sources have the same number, the later one wins.
std::vector<Targets> LevelTargets(const std::vector<LevelSource>& sources) {
    std::vector<Targets> out;
    for (int i = 0; i < 24; ++i) out.push_back({i + 1, kPlan[i].t3, kPlan[i].t2, kPlan[i].title});
    for (const LevelSource& s : sources) {
        // Skips numbers that have no place in the table. A LevelSource starts with number 0, so
        // one that never gets a level number, as a course may, is dropped here and does not index
        // before the start.
        if (s.number < 1 || s.number > 24) continue;
        // A reference into the list, so the assignments below change the entry itself.
        Targets& t = out[static_cast<size_t>(s.number - 1)];
        t.time3Stars = s.time3Stars;
        t.time2Stars = s.time2Stars;
        t.title = s.title;
    }
    return out;
}

// Puts the title panel, the controls screen, the level pages, the opening story and the boards
// into one scene. LevelSelection on the Menu object is the centre: most buttons call it by name,
// and it has references to the panels it switches between. At the start only the main panel is
// active; the controls, the levels, the story and the boards are hidden.
std::string MenuSceneJson(const std::vector<Targets>& targets) {
    Scene s;
    s.Add(Template("stopwatch", "stopwatch"));
    s.Add(Music());
    s.Add(Transition());
    s.Add(Object("MenuCamera", "", ojson::array({{{"type", "Camera"}, {"m_FieldOfView", 50}}})));

    // In level order, so position n - 1 is the button of level n. The objects themselves come
    // later from AddLevelPages.
    ojson buttons = ojson::array();
    for (int n = 1; n <= 24; ++n) buttons.push_back(Ref("Level" + std::to_string(n)));
    // Each reference here names an object added further down in this function or in AddLevelPages.
    // lockingPanels begins with world 2, because world 1 has no cover.
    ojson selection = {{"type", "LevelSelection"},
                       {"lvlButtons", buttons},
                       {"levelPanel", Ref("LevelPanel")},
                       {"mainPanel", Ref("MainPanel")},
                       {"levels", LevelRecords(targets)},
                       {"totalStarsText", Ref("StarTotal")},
                       {"lockingPanels", ojson::array({Ref("LockWorld2"), Ref("LockWorld3")})},
                       {"story", Ref("StoryRig")},
                       {"character", Ref("MenuHero")},
                       {"storyCamera", Ref("StoryCamera")},
                       {"floatie", Ref("MenuFloatie")}};
    s.Add(Object("Menu", "", ojson::array({{{"type", "Canvas"}}, {{"type", "RectTransform"}}, selection})));
    // The first child of the menu, so the panels added after it are drawn over it.
    s.Add(Object("Background", "Menu",
                 ojson::array({Rect(0, 0, 1, 1), Image(C4(0.11f, 0.16f, 0.24f), false)})));

    // The first panel: title, play, levels, boards, controls.
    s.Add(Object("MainPanel", "Menu", ojson::array({Rect(0, 0, 1, 1)})));
    s.Add(Object("Title", "MainPanel", ojson::array({Rect(0.05f, 0.72f, 0.95f, 0.92f), Text("VELMAR", 96)})));
    s.Add(Object("Subtitle", "MainPanel",
                 ojson::array({Rect(0.05f, 0.64f, 0.95f, 0.72f),
                               Text("Velmar Tarrowick is lost. Run, jump and find the way home.", 28,
                                    "MiddleCenter", C4(0.85f, 0.9f, 1.0f))})));
    // Has no argument, in contrast to the level tiles, so StartLevel itself decides which level to
    // open.
    s.Button("PlayButton", "MainPanel", Rect(0.3f, 0.47f, 0.7f, 0.59f), "Play", 44,
             ojson::array({Listener("Menu", "LevelSelection", "StartLevel")}), C4(0.2f, 0.55f, 0.25f));
    s.Button("LevelsButton", "MainPanel", Rect(0.3f, 0.33f, 0.7f, 0.44f), "Levels", 36,
             ojson::array({Listener("Menu", "LevelSelection", "ShowLevelPanel")}));
    s.Button("BoardsButton", "MainPanel", Rect(0.3f, 0.21f, 0.495f, 0.3f), "Leaderboards", 26,
             ojson::array({Listener("Menu", "LevelSelection", "ShowLeaderBoard")}));
    s.Button("AchievementsButton", "MainPanel", Rect(0.505f, 0.21f, 0.7f, 0.3f), "Achievements", 26,
             ojson::array({Listener("Menu", "LevelSelection", "ShowAchivment")}));
    // No-break spaces inside each phrase: a narrow window wraps the line between phrases only.
    std::string controls;
    // The phrases are joined into one text. Their own spaces become no-break spaces, and the plain
    // spaces between phrases remain as the places where a line may wrap.
    for (const char* phrase : {"Move: arrows / A D / left stick", "Jump: Space / Z / (A)",
                               "Down: S / arrow down", "Menus: Enter or click"}) {
        std::string p = phrase;
        // The no-break space takes two bytes in UTF-8 where the plain space took one, so the
        // search goes on at + 2, just behind it. "A D" grows from three bytes to four.
        for (size_t at = p.find(' '); at != std::string::npos; at = p.find(' ', at + 2))
            p.replace(at, 1, "\u00a0");
        // Five plain spaces separate the phrases, and none go before the first.
        controls += (controls.empty() ? "" : "     ") + p;
    }
    s.Button("ControlsButton", "MainPanel", Rect(0.3f, 0.12f, 0.7f, 0.19f), "Controls", 26,
             ojson::array({Listener("ControlsScreen", "ControlsScreen", "Open")}));
    s.Add(Object("Controls", "MainPanel",
                 ojson::array({Rect(0.02f, 0.01f, 0.98f, 0.11f),
                               Fitted(Text(controls, 22, "MiddleCenter", C4(0.8f, 0.85f, 0.9f)))})));
    // No holder is given, so the volume component sits on the switch itself. That works here
    // because the main panel is active when the scene starts.
    AddSoundToggle(s, "MusicToggle", "MainPanel", Rect(0.79f, 0.9f, 0.885f, 0.97f), "Music", "MusicVolume");
    AddSoundToggle(s, "SoundToggle", "MainPanel", Rect(0.895f, 0.9f, 0.99f, 0.97f), "Sound", "SFXVolume");
    // Under them: the ghost of the best run, and the assist's game speed.
    s.Add(Object("RunSettings", "MainPanel",
                 ojson::array({{{"type", "AssistSettings"},
                                {"ghostText", Ref("GhostButtonLabel")},
                                {"speedText", Ref("SpeedButtonLabel")}}})));
    // The caption is a starting value. AssistSettings has a reference to GhostButtonLabel, the
    // child that Button creates, and the speed button works in the same way.
    s.Button("GhostButton", "MainPanel", Rect(0.79f, 0.82f, 0.885f, 0.89f), "Ghost: on", 20,
             ojson::array({Listener("RunSettings", "AssistSettings", "ToggleGhosts")}));
    s.Button("SpeedButton", "MainPanel", Rect(0.895f, 0.82f, 0.99f, 0.89f), "Speed 100\u00a0%", 20,
             ojson::array({Listener("RunSettings", "AssistSettings", "NextGameSpeed")}));

    // Added after the main panel, so its full-screen panel is drawn over the title and the buttons
    // when it opens.
    AddControlsScreen(s);

    // The level panel: a page per world, eight levels each.
    s.Add(Object("LevelPanel", "Menu", ojson::array({Rect(0, 0, 1, 1)}), false));
    s.Add(Object("LevelHeader", "LevelPanel",
                 ojson::array({Rect(0.02f, 0.88f, 0.6f, 0.98f), Text("Choose a level", 40, "MiddleLeft")})));
    // The words and the number are separate texts, so the total can be replaced without repeating
    // the star and the label.
    s.Add(Object("StarTotalLabel", "LevelPanel",
                 ojson::array({Rect(0.6f, 0.88f, 0.8f, 0.98f),
                               Text("\u2605 total ", 30, "MiddleRight", C4(1, 0.85f, 0.3f))})));
    s.Add(Object(
        "StarTotal", "LevelPanel",
        ojson::array({Rect(0.805f, 0.88f, 0.98f, 0.98f), Text("0", 40, "MiddleLeft", C4(1, 0.85f, 0.3f))})));
    s.Button("BackButton", "LevelPanel", Rect(0.02f, 0.015f, 0.2f, 0.085f), "Back", 28,
             ojson::array({Listener("Menu", "LevelSelection", "ShowMainPanel")}));
    // Fills the space between the header, which starts at 0.88, and the bottom row. The page dots
    // there span 0.35 to 0.65 and keep clear of Back, which ends at 0.2.
    AddLevelPages(s);

    // The opening story: the humming cube bursts and throws Velmar far from home. The rig is inactive until
    // the story plays; EndStory sits four levels down so its fourth ancestor is the rig.
    ojson hero = Object("MenuHero", "", ojson::array({{{"type", "SpriteRenderer"}, {"m_Sheet", "Hero"}}}));
    // Object takes no position, so it is added to the finished value. The hero and the floatie
    // stand on opposite sides at x = -4 and 4, both 12 units deep.
    hero["position"] = ojson::array({-4, -1.5, 12});
    s.Add(hero);
    ojson floatie = Object(
        "MenuFloatie", "",
        ojson::array({{{"type", "MeshRenderer"}, {"m_Shape", "Sphere"}, {"m_Color", C4(1, 0.6f, 0.2f)}}}));
    floatie["position"] = ojson::array({4, 1, 12});
    s.Add(floatie);
    // Starts inactive and has depth 5. LevelSelection and EndStory both refer to it, so its id is
    // used in two places.
    s.Add(Object("StoryCamera", "",
                 ojson::array({{{"type", "Camera"}, {"m_FieldOfView", 50}, {"m_Depth", 5}}}), false));
    // Sort order 60 is the highest in this scene, so the story covers the menu and the boards
    // while it plays.
    s.Add(Object("StoryRig", "",
                 ojson::array({{{"type", "Canvas"}, {"m_SortOrder", 60}}, {{"type", "RectTransform"}}}),
                 false));
    // A field at dusk, the humming cube, the hero walking up to it; the burst and the title over them.
    const auto picture = [](const char* sprite, ojson color = C4(1, 1, 1)) {
        ojson image = Image(std::move(color), false);
        image["m_Sprite"] = sprite;
        image["m_PreserveAspect"] = true;
        return image;
    };
    // Takes presses, so the menu behind the story cannot be clicked. The field and the pictures on
    // top of it do not need to.
    s.Add(Object("StorySky", "StoryRig", ojson::array({Rect(0, 0, 1, 1), Image(C4(0.16f, 0.13f, 0.32f))})));
    ojson field = Image(C4(1, 1, 1), false);
    field["m_Sprite"] = "art/story_field";
    s.Add(Object("StoryField", "StorySky", ojson::array({Rect(0, 0, 1, 1), field})));
    // Draws nothing, but it is one of the levels counted above: from StoryEvents the chain is
    // StoryCube, StoryStage, StorySky, StoryRig. Removing this object or adding another between
    // them would make the fourth ancestor a different one.
    s.Add(Object("StoryStage", "StorySky", ojson::array({Rect(0, 0, 1, 1)})));
    s.Add(Object(
        "StoryCube", "StoryStage",
        ojson::array(
            {{{"type", "RectTransform"}, {"m_AnchoredPosition", V2(0, 40)}, {"m_SizeDelta", V2(220, 220)}},
             picture("art/story_cube")})));
    // Starts at the position and size of its first key, so there is no jump when the timeline
    // begins. The cube does the same.
    s.Add(Object("StoryHero", "StoryStage",
                 ojson::array({{{"type", "RectTransform"},
                                {"m_AnchoredPosition", V2(-300, -40)},
                                {"m_SizeDelta", V2(150, 150)}},
                               picture("art/story_hero")})));
    // Hidden at first and centred on the cube. EndStory refers to it as cubeParticle, and its keys
    // begin at 2.2, the moment of CubeExplosion.
    s.Add(Object(
        "StoryBurst", "StoryStage",
        ojson::array(
            {{{"type", "RectTransform"}, {"m_AnchoredPosition", V2(0, 40)}, {"m_SizeDelta", V2(10, 10)}},
             picture("art/story_burst")}),
        false));
    ojson storyText = Fitted(Text("Far from home, a cube hums in the fields...", 32));
    storyText["m_OutlineWidth"] = 2.0f;
    storyText["m_OutlineColor"] = C4(0.05f, 0.04f, 0.1f);
    s.Add(Object("StoryText", "StoryStage", ojson::array({Rect(0.05f, 0.05f, 0.95f, 0.25f), storyText})));
    // Gold with a dark outline: it reads over the bright burst and the dark field alike.
    ojson title = Fitted(Text("VELMAR TARROWICK", 64, "MiddleCenter", C4(1, 0.85f, 0.3f)));
    title["m_OutlineWidth"] = 4.0f;
    title["m_OutlineColor"] = C4(0.12f, 0.05f, 0.01f);
    s.Add(Object("StoryTitle", "StoryStage", ojson::array({Rect(0.05f, 0.7f, 0.95f, 0.9f), title}), false));
    // Keys are grouped by target and run forward in time within each group. The hero covers 150
    // units in 1.5 seconds, and a repeated key keeps him there until 2.2; then he flies off to
    // (-900, 400) and shrinks from 150 to 24 by 3.4. The cube swells from 220 to 270 by 2.0 and is
    // gone at 2.2, when the burst starts to grow from 10 to 900. Moving 2.2 in one group means
    // moving it in the others and in the events.
    ojson keys = ojson::array({
        {{"target", Ref("StoryHero")},
         {"time", 0.0},
         {"position", ojson::array({-300, -40, 0})},
         {"size", V2(150, 150)}},
        {{"target", Ref("StoryHero")},
         {"time", 1.5},
         {"position", ojson::array({-150, -40, 0})},
         {"size", V2(150, 150)}},
        {{"target", Ref("StoryHero")},
         {"time", 2.2},
         {"position", ojson::array({-150, -40, 0})},
         {"size", V2(150, 150)}},
        {{"target", Ref("StoryHero")},
         {"time", 3.4},
         {"position", ojson::array({-900, 400, 0})},
         {"size", V2(24, 24)}},
        {{"target", Ref("StoryCube")},
         {"time", 0.0},
         {"position", ojson::array({0, 40, 0})},
         {"size", V2(220, 220)}},
        {{"target", Ref("StoryCube")},
         {"time", 2.0},
         {"position", ojson::array({0, 40, 0})},
         {"size", V2(270, 270)}},
        {{"target", Ref("StoryCube")},
         {"time", 2.2},
         {"position", ojson::array({0, 40, 0})},
         {"size", V2(0, 0)}},
        {{"target", Ref("StoryBurst")},
         {"time", 2.2},
         {"position", ojson::array({0, 40, 0})},
         {"size", V2(10, 10)}},
        {{"target", Ref("StoryBurst")},
         {"time", 3.0},
         {"position", ojson::array({0, 40, 0})},
         {"size", V2(900, 900)}},
    });
    // Each event calls EndStory on StoryEvents, the same object that carries the timeline.
    auto event = [](double time, const char* method) {
        return ojson{{"time", time}, {"target", RefC("StoryEvents", "EndStory")}, {"method", method}};
    };
    // The times follow the keys: the explosion and the removal of the first text come at 2.2 with
    // the burst, the title at 3.4 when the hero's flight ends. The last event leaves the title 2.6
    // seconds before the story closes at 6.0.
    ojson events = ojson::array({event(2.2, "CubeExplosion"), event(2.2, "UnDisplayText"),
                                 event(3.4, "DisplayText"), event(6.0, "EndOfStory")});
    // The timeline and the receiver of its events share one object. The field names, storyChamera
    // included, must be spelt exactly so, because they name the component's fields.
    s.Add(Object("StoryEvents", "StoryCube",
                 ojson::array({{{"type", "StoryTimeline"}, {"keys", keys}, {"events", events}},
                               {{"type", "EndStory"},
                                {"floatie", Ref("MenuFloatie")},
                                {"character", Ref("MenuHero")},
                                {"storyChamera", Ref("StoryCamera")},
                                {"cubeParticle", Ref("StoryBurst")},
                                {"velmarText", Ref("StoryTitle")},
                                {"storytext", Ref("StoryText")}}})));
    AddSocialLinks(s);
    AddReminder(s);
    AddBoardScreen(s);
    return s.Dump("menu");
}

// Uses the same LevelSelection component as the menu, but sets only the fields for a finished run:
// the time texts, the targets and the three stars. The texts they point to start empty and the
// stars hidden. The buttons call the component on the Results object.
std::string ResultsSceneJson(const std::vector<Targets>& targets) {
    Scene s;
    s.Add(Template("stopwatch", "stopwatch"));
    s.Add(Music());
    s.Add(Transition());
    s.Add(Object("ResultsCamera", "", ojson::array({{{"type", "Camera"}, {"m_FieldOfView", 50}}})));
    // stars is in rising order, so the first entries are the ones for a low rating.
    ojson selection = {{"type", "LevelSelection"},
                       {"levels", LevelRecords(targets)},
                       {"currentLevelText", Ref("LevelTitle")},
                       {"levelTimeText", Ref("RunTime")},
                       {"fullStars", Ref("Target3")},
                       {"twoStars", Ref("Target2")},
                       {"bestLevelTimeText", Ref("BestTime")},
                       {"stars", ojson::array({Ref("Star1"), Ref("Star2"), Ref("Star3")})}};
    s.Add(
        Object("Results", "", ojson::array({{{"type", "Canvas"}}, {{"type", "RectTransform"}}, selection})));
    s.Add(Object("Background", "Results",
                 ojson::array({Rect(0, 0, 1, 1), Image(C4(0.11f, 0.16f, 0.24f), false)})));
    s.Add(Object("Heading", "Results",
                 ojson::array({Rect(0.05f, 0.88f, 0.95f, 0.98f), Fitted(Text("Level complete!", 46))})));
    // The finished level's name, then its world and number.
    ojson names = ojson::array();
    // Names are given by position with no level number beside them, so targets must be in level
    // order without gaps, as LevelTargets returns it.
    for (const Targets& t : targets) names.push_back(t.title);
    // The component refers to the text on its own object.
    s.Add(Object("LevelName", "Results",
                 ojson::array({Rect(0.05f, 0.81f, 0.95f, 0.88f),
                               Fitted(Text("", 36, "MiddleCenter", C4(1, 0.85f, 0.3f))),
                               {{"type", "LevelNameText"}, {"names", names}, {"text", Ref("LevelName")}}})));
    s.Add(Object("LevelTitle", "Results",
                 ojson::array({Rect(0.05f, 0.76f, 0.95f, 0.81f),
                               Text("", 24, "MiddleCenter", C4(0.8f, 0.85f, 0.9f))})));
    for (int i = 1; i <= 3; ++i) {
        // The slots start at 0.3, 0.44 and 0.58 and are 0.12 wide, so the row ends at 0.70 and is
        // centred on the screen.
        const float x0 = 0.3f + (i - 1) * 0.14f;
        s.Add(Object("StarSlot" + std::to_string(i), "Results",
                     ojson::array({Rect(x0, 0.57f, x0 + 0.12f, 0.76f),
                                   Fitted(Text("\u2606", 110, "MiddleCenter", C4(0.4f, 0.45f, 0.5f)))})));
        // The gold star is a child that fills its slot and has the same font size, so when it is
        // switched on it covers the grey outline exactly. The outline stays visible for stars not
        // earned.
        s.Add(Object(
            "Star" + std::to_string(i), "StarSlot" + std::to_string(i),
            ojson::array({Rect(0, 0, 1, 1), Fitted(Text("\u2605", 110, "MiddleCenter", C4(1, 0.85f, 0.3f)))}),
            false));
    }
    // Captions end at 0.5, aligned right, and values begin at 0.52, aligned left, so the two
    // columns meet in the middle however long the texts are. The target rows below keep the same
    // split.
    s.Add(Object("RunTimeLabel", "Results",
                 ojson::array({Rect(0.1f, 0.47f, 0.5f, 0.57f), Text("Time", 32, "MiddleRight")})));
    s.Add(Object("RunTime", "Results",
                 ojson::array({Rect(0.52f, 0.47f, 0.9f, 0.57f), Text("", 44, "MiddleLeft")})));
    s.Add(Object("BestTime", "Results", ojson::array({Rect(0.1f, 0.39f, 0.9f, 0.47f), Text("", 30)})));
    s.Add(Object("Target3Label", "Results",
                 ojson::array({Rect(0.1f, 0.31f, 0.5f, 0.39f),
                               Text("\u2605\u2605\u2605 within", 26, "MiddleRight", C4(1, 0.85f, 0.3f))})));
    s.Add(Object("Target3", "Results",
                 ojson::array({Rect(0.52f, 0.31f, 0.9f, 0.39f), Text("", 26, "MiddleLeft")})));
    s.Add(Object("Target2Label", "Results",
                 ojson::array({Rect(0.1f, 0.24f, 0.5f, 0.31f),
                               Text("\u2605\u2605 within", 26, "MiddleRight", C4(1, 0.85f, 0.3f))})));
    s.Add(Object("Target2", "Results",
                 ojson::array({Rect(0.52f, 0.24f, 0.9f, 0.31f), Text("", 26, "MiddleLeft")})));
    // The run's splits beside the times: each checkpoint against the best run, and the sum of best.
    s.Add(Object("Splits", "Results",
                 ojson::array({Rect(0.02f, 0.22f, 0.36f, 0.74f),
                               Text("", 20, "UpperLeft", C4(0.85f, 0.9f, 0.95f)),
                               {{"type", "RunSummaryText"}, {"text", Ref("Splits")}}})));
    s.Button("RetryButton", "Results", Rect(0.04f, 0.05f, 0.27f, 0.17f), "Retry", 32,
             ojson::array({Listener("Results", "LevelSelection", "RestartLevel")}));
    // StartLevel is the method the menu's Play button calls too, again without an argument, so the
    // choice of the next level is made there.
    s.Button("NextButton", "Results", Rect(0.28f, 0.05f, 0.51f, 0.17f), "Next level", 32,
             ojson::array({Listener("Results", "LevelSelection", "StartLevel")}), C4(0.2f, 0.55f, 0.25f));
    s.Button("LevelsButton", "Results", Rect(0.52f, 0.05f, 0.75f, 0.17f), "Levels", 32,
             ojson::array({Listener("Results", "LevelSelection", "DisplayLevels")}));
    s.Button("BoardButton", "Results", Rect(0.76f, 0.05f, 0.96f, 0.17f), "Leaderboard", 28,
             ojson::array({Listener("Results", "LevelSelection", "ShowLeaderBoard")}));
    AddReminder(s);
    AddBoardScreen(s);
    return s.Dump("results");
}

// Gives the objects a level needs besides its own content: clock, loading screen, camera, HUD,
// pause menu and touch controls. They all hang under the one root Skeleton, directly or through a
// parent. The ids hero, respawn and finish are used here but not created, so the scene works only
// together with objects of those names.
std::string LevelSkeletonJson() {
    Scene s;
    s.Add(Object("Skeleton", "", ojson::array({{{"type", "SpawnerManager"}}})));
    ojson stopwatch = Template("stopwatch", "stopwatch", "Skeleton");
    s.Add(stopwatch);
    ojson transition = Transition();
    // Transition has no parent parameter because the menu and results scenes use it as a root, so
    // the key is added to the finished value.
    transition["parent"] = "Skeleton";
    s.Add(transition);
    s.Add(Template("display", "stopwatch_display", "Skeleton"));
    s.Add(Template("continue", "continue_panel", "Skeleton"));
    s.Add(Music("Skeleton"));
    // The level camera trails the hero with smoothing and a lead in its facing; the camera itself sits on a
    // child, 30 units in front of the play plane.
    s.Add(Object("CameraRig", "Skeleton",
                 ojson::array({{{"type", "BasicCameraTracker"},
                                {"player", {{"ref", "hero"}}},
                                {"smoothing", 0.04},
                                {"rotationSmoothing", 0.04}}})));
    // The camera frames the hero on top of the rig: it looks ahead, keeps his landing in view and never lets
    // him leave the middle of the picture.
    ojson camera = Object("MainCamera", "CameraRig",
                          ojson::array({{{"type", "Camera"}, {"m_FieldOfView", 60}},
                                        {{"type", "CameraLookAhead"}, {"m_Player", {{"ref", "hero"}}}}}));
    // Relative to the rig, so the camera keeps this offset while the rig follows the hero: 3 units
    // up and 30 in front of the plane. 30 is also the default cameraDistance of a LevelSource.
    camera["position"] = ojson::array({0, 3, -30});
    s.Add(camera);
    s.Add(Object("InstantRestart", "Skeleton", ojson::array({{{"type", "InstantRestart"}}})));
    // Sort order 10 puts the HUD over the touch controls at 5 and under the pause menu at 45.
    s.Add(Object("Hud", "Skeleton",
                 ojson::array({{{"type", "Canvas"}, {"m_SortOrder", 10}}, {{"type", "RectTransform"}}})));
    // Leaves the level at once through the finish object, without opening the pause menu.
    s.Button("MenuButton", "Hud", Rect(0.88f, 0.9f, 0.99f, 0.98f), "Menu", 24,
             ojson::array({Listener("finish", "FinishLevel", "resetScene")}));
    s.Button("PauseButton", "Hud", Rect(0.76f, 0.9f, 0.87f, 0.98f), "Pause", 24,
             ojson::array({Listener("PauseMenu", "PauseMenu", "Open")}));
    // Called before the loop below, which goes by id, so the pause menu's buttons keep their
    // navigation and can be used with keys or a controller.
    AddPauseMenu(s);
    // The movement keys and the jump key (also "Submit") must never move the focus onto the in-level menu
    // and pause buttons and click them: they are for the pointer only.
    for (ojson& o : s.objects) {
        // Button in Scene has no navigation setting, so these two are changed after they are made.
        // The ids are written out again here: a renamed HUD button would slip past this test and
        // become focusable.
        if (o["id"] != "MenuButton" && o["id"] != "PauseButton") continue;
        for (ojson& c : o["components"]) {
            if (c["type"] == "Button") c["m_Navigation"] = "None";
        }
    }
    // Comes after the loop because AddTouchButton already sets the navigation of its buttons to
    // None.
    AddTouchControls(s);
    AddReminder(s, "Skeleton");
    return s.Dump("level_skeleton");
}

}  // namespace velmar::levels
