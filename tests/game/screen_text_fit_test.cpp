// Every text of the game's screens fits its box at each window shape the README names: the main menu, the
// level grid, the board screen, the results, a level's HUD with its continue panel, and the loading screen
// with each of its tips.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "game/build_list.hpp"
#include "game/game_prefs.hpp"
#include "game/level_timer.hpp"
#include "game/progress.hpp"
#include "game/scene_loader.hpp"
#include "game/scroll_snap_rect.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/prefs/memory_prefs_store.hpp"
#include "platform/scene_file.hpp"
#include "platform/services/local_adverts.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/ui/ui_text.hpp"

namespace velmar {
namespace {

struct Window {
    int width, height;
};
constexpr Window kWindows[] = {{1280, 720}, {2340, 1080}, {720, 1560}};
// Canvas units a line may stick out by (rounding of the glyph metrics).
constexpr float kSlack = 0.5f;

class ScreenTextFit : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        UseSceneFiles(engine, {.templateDirectory = std::string(VELMAR_CONTENT_DIR) + "/templates"});
        auto store = std::make_unique<MemoryPrefsStore>();
        prefs = store.get();
        engine.AddService<GamePrefs>(std::make_unique<GamePrefs>(std::move(store)));
        ui = &UseUi(engine);
        engine.AddService<AdvertService>(std::make_unique<LocalAdvertService>());
        engine.SetBuildList(GameBuildList(std::string(VELMAR_CONTENT_DIR) + "/scenes"));
        // The story was seen, level 1 finished once: the results have something to show.
        prefs->SetInt(prefkey::kFirstTime, 1);
        prefs->SetInt(prefkey::kLevelAt, 3);
    }

    void Load(int index) {
        ASSERT_TRUE(engine.LoadScene(index));
        engine.RunFrame(1.0 / 60.0);
    }
    void Show(const char* name) {
        SceneObject* o = engine.GetActiveScene().FindObject(name);
        ASSERT_NE(o, nullptr) << name;
        o->SetActive(true);
    }

    // Texts of the active scene that stick out of their boxes at this window shape, one line each.
    std::vector<std::string> Overflows(const Window& w, const std::string& screen) {
        ui->SetScreenSize(w.width, w.height);
        std::vector<std::string> out;
        for (const UiElement& el : ui->CollectElements()) {
            const auto* text = el.object->GetComponent<UiText>();
            if (!text || !text->IsActiveAndEnabled() || text->GetText().empty()) continue;
            if (el.clipped && !OverlapsClip(el)) continue;  // scrolled out of its view (another page)
            const float scale = el.canvas->GetScaleFactor();
            const float size = text->FittedFontSize(el.canvasRect, scale);
            const std::vector<UiTextLine> lines = text->Layout(el.canvasRect, scale);
            float widest = 0.0f;
            for (const UiTextLine& l : lines) widest = std::max(widest, l.width);
            const float height = size * text->m_LineSpacing * static_cast<float>(lines.size() - 1) + size;
            // Inside its box, and the box's lines on the screen (a box may be wider than a narrow window).
            const UiRect screenRect = el.canvas->GetRect();
            bool offScreen = false;
            for (const UiTextLine& l : lines) {
                offScreen = offScreen || l.left < screenRect.x - kSlack ||
                            l.left + l.width > screenRect.x + screenRect.width + kSlack;
            }
            if (widest > el.canvasRect.width + kSlack || height > el.canvasRect.height + kSlack ||
                offScreen) {
                out.push_back(screen + " " + std::to_string(w.width) + "x" + std::to_string(w.height) +
                              ": \"" + el.object->GetName() + "\" (" + text->GetText().substr(0, 40) +
                              ") needs " + std::to_string(widest) + " x " + std::to_string(height) + " in " +
                              std::to_string(el.canvasRect.width) + " x " +
                              std::to_string(el.canvasRect.height));
            }
        }
        return out;
    }

    static bool OverlapsClip(const UiElement& el) {
        const ScreenRect r = el.canvas->ToScreen(el.canvasRect);
        return r.x < el.clip.x + el.clip.width && el.clip.x < r.x + r.width &&
               r.y < el.clip.y + el.clip.height && el.clip.y < r.y + r.height;
    }

    Engine engine;
    MemoryPrefsStore* prefs = nullptr;
    UiSystem* ui = nullptr;
};

TEST_F(ScreenTextFit, EveryTextFitsItsBoxInEveryWindowShape) {
    std::vector<std::string> faults;
    const auto check = [&](const std::string& screen) {
        for (const Window& w : kWindows)
            for (std::string& f : Overflows(w, screen)) faults.push_back(std::move(f));
    };
    Load(0);
    check("main menu");
    // The controls line breaks between its phrases, never inside one.
    for (const Window& w : kWindows) {
        ui->SetScreenSize(w.width, w.height);
        for (const UiElement& el : ui->CollectElements()) {
            if (el.object->GetName() != "Controls") continue;
            const auto* text = el.object->GetComponent<UiText>();
            for (const UiTextLine& line : text->Layout(el.canvasRect, el.canvas->GetScaleFactor())) {
                const std::string first = line.text.substr(line.text.find_first_not_of(' '));
                const bool phrase = first.rfind("Move:", 0) == 0 || first.rfind("Jump:", 0) == 0 ||
                                    first.rfind("Down:", 0) == 0 || first.rfind("Menus:", 0) == 0;
                EXPECT_TRUE(phrase) << w.width << "x" << w.height
                                    << ": a line starts mid-phrase: " << line.text;
            }
        }
    }
    Show("LevelPanel");
    engine.GetActiveScene().FindObject("MainPanel")->SetActive(false);
    // Each page in turn, laid out by the pager for the window (it lays them out again when the view changes
    // size, at the next frame).
    engine.RunFrame(1.0 / 60.0);
    auto* pager = engine.GetActiveScene().FindComponent<ScrollSnapRect>();
    ASSERT_NE(pager, nullptr);
    for (const Window& w : kWindows) {
        ui->SetScreenSize(w.width, w.height);
        engine.RunFrame(1.0 / 60.0);
        for (int page = 0; page < pager->GetPageCount(); ++page) {
            pager->SetPage(page);
            engine.RunFrame(1.0 / 60.0);
            for (std::string& f : Overflows(w, "level grid page " + std::to_string(page + 1)))
                faults.push_back(std::move(f));
        }
    }
    pager->SetPage(0);
    engine.RunFrame(1.0 / 60.0);
    Show("BoardPanel");
    // Over the level pages, which are laid out for each window at the next frame.
    for (const Window& w : kWindows) {
        ui->SetScreenSize(w.width, w.height);
        engine.RunFrame(1.0 / 60.0);
        for (std::string& f : Overflows(w, "board screen")) faults.push_back(std::move(f));
    }

    Load(1);
    check("results");

    Load(2);
    Show("ContinuePanel");
    check("level HUD and continue panel");
    // The loading screen with each tip in turn.
    SceneLoader* loader = SceneLoader::sceneLoader.Get();
    ASSERT_NE(loader, nullptr);
    Show("Cover");
    for (const std::string& tip : loader->Tips) {
        engine.GetActiveScene().FindObject("TipText")->GetComponent<UiText>()->SetText(tip);
        check("loading screen");
    }
    for (const std::string& f : faults) ADD_FAILURE() << f;
}

}  // namespace
}  // namespace velmar
