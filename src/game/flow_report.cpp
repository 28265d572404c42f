/*
 * Watches the level clock, the finish lines and the respawn component, and turns what it sees into
 * report totals and trace lines. Observe runs at every notification and again at frame end, so its
 * counting must stand being repeated. The end of a run passes through a chain of flags: a finish
 * is seen, the results scene loads, one notification follows there, and the next frame end
 * declares the run over.
 */
#include "game/flow_report.hpp"

#include <charconv>
#include <cstdio>

#include "character/character_controller_base.hpp"
#include "game/finish_level.hpp"
#include "game/level_timer.hpp"
#include "game/respawn_player.hpp"
#include "input/player_input.hpp"

namespace velmar {

// The level time and the finish are kept once seen, because the objects they come from may be gone
// when Fill runs.
void FlowRunReporter::Observe(Engine& engine) {
    if (LevelTimer* timer = LevelTimer::levelTime.Get()) {
        m_LevelTime = timer->time;
        m_HasLevelTime = true;
    }
    for (const Ref<FinishLevel>& ref : m_Finishes) {
        if (const FinishLevel* finish = ref.Get(); finish && finish->HasFinished()) m_Finished = true;
    }
    // Dead from the kill (input and controller off) or the fall (the panel) until the continue or a reload.
    bool dead = false;
    Scene& scene = engine.GetActiveScene();
    // A respawn component belonging to a scene other than the active one is ignored, so it cannot
    // make the hero count as dead.
    if (RespawnPlayer* respawn = RespawnPlayer::respawn.Get(); respawn && &respawn->GetScene() == &scene) {
        SceneObject* hero = respawn->Player.Get();
        if (hero != m_HeroObject.Get()) {
            m_HeroObject = hero;
            m_HeroInput = hero ? hero->GetComponent<PlayerInput>() : nullptr;
            m_HeroController = hero ? hero->GetComponent<CharacterControllerBase>() : nullptr;
        }
        const PlayerInput* input = m_HeroInput.Get();
        const CharacterControllerBase* controller = m_HeroController.Get();
        // A missing component counts as enabled, so a hero without a PlayerInput is not taken for
        // dead.
        const bool controlled = (!input || input->IsEnabled()) && (!controller || controller->IsEnabled());
        dead = respawn->IsContinuePanelShown() || (hero && !controlled);
    }
    // Counts only the change from alive to dead: alive, dead, dead, alive, dead makes two deaths,
    // however often Observe runs in between.
    if (dead && !m_Dead) ++m_Deaths;
    m_Dead = dead;
}

namespace {

void AppendNumber(std::string& out, float v) {
    char buf[32];
    // This to_chars form writes the shortest text that reads back as the same float, with a point
    // whatever the locale; 32 characters are ample.
    out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

void AppendNumbers(std::string& out, std::initializer_list<float> values) {
    out += '[';
    bool first = true;
    for (float v : values) {
        if (!first) out += ',';
        first = false;
        AppendNumber(out, v);
    }
    out += ']';
}

// A JSON string: the quotes, backslashes and control characters a name might hold are escaped.
void AppendString(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
            out += buf;
        } else {
            out += c;
        }
    }
    out += '"';
}

}  // namespace

void FlowRunReporter::FormatTraceLine(const Engine& engine, std::string& line) {
    line.clear();
    // The longest prefix is 54 characters, with a 20-digit step, so it fits. The hash is written
    // as a string because many JSON readers hold numbers as doubles, which are exact only up to
    // 2^53.
    char buf[64];
    std::snprintf(buf, sizeof buf, "{\"step\":%llu,\"hash\":\"%016llx\"",
                  static_cast<unsigned long long>(engine.GetClock().GetStepCount()),
                  static_cast<unsigned long long>(m_Hero.GetHash()));
    line += buf;
    // Without a hero to describe, the line has just step, hash and level_time, so readers must
    // accept the other fields being absent.
    if (m_Hero.DescribeHero(m_TraceHero)) {
        const HeroStepState& h = m_TraceHero;
        line += ",\"position\":";
        AppendNumbers(line, {h.position.x, h.position.y, h.position.z});
        line += ",\"velocity\":";
        AppendNumbers(line, {h.velocity.x, h.velocity.y});
        line += ",\"rotation\":";
        AppendNumbers(line, {h.rotation.x, h.rotation.y, h.rotation.z, h.rotation.w});
        line += h.grounded ? ",\"grounded\":true" : ",\"grounded\":false";
        line += ",\"sprite_state\":";
        AppendString(line, h.spriteState);
        line += ",\"running_module\":";
        AppendString(line, h.runningModule);
        line += h.squished ? ",\"squished\":true" : ",\"squished\":false";
        line += ",\"ground\":";
        if (h.groundObject.empty()) {
            line += "null";
        } else {
            AppendString(line, h.groundObject);
        }
    }
    line += ",\"level_time\":";
    if (const LevelTimer* timer = LevelTimer::levelTime.Get()) {
        AppendNumber(line, timer->time);
    } else {
        line += "null";
    }
    line += '}';
}

bool FlowRunReporter::FinishTrace(std::string& error) {
    if (!m_Trace) return true;
    const bool ok = m_Trace->Commit(error);
    // Dropped whether or not the commit worked: OnNotify then writes no more, and a second call
    // returns true.
    m_Trace.reset();
    return ok;
}

void FlowRunReporter::OnNotify(Engine& engine) {
    // The hero's reporter goes first, since the trace line below takes its hash and state from it.
    m_Hero.OnNotify(engine);
    Observe(engine);
    if (m_Trace) {
        FormatTraceLine(engine, m_TraceLine);
        m_TraceLine += '\n';
        m_Trace->Write(m_TraceLine);
    }
    // The results scene's first-step hooks ran at the start of this step.
    if (m_AtResults) m_ResultsStored = true;
}

void FlowRunReporter::OnFrameEnd(Engine& engine) {
    Observe(engine);
    if (m_ResultsStored) m_Over = true;
}

void FlowRunReporter::OnSceneLoaded(Engine& engine, Scene& scene) {
    m_Hero.OnSceneLoaded(engine, scene);
    // Looked up once: a level's finish lines are part of its scene file.
    m_Finishes.clear();
    for (FinishLevel* finish : scene.FindComponents<FinishLevel>(true)) m_Finishes.emplace_back(finish);
    // Emptied so that Observe looks up the new hero's components; clearing m_Dead lets a death in
    // the new scene count afresh.
    m_HeroObject.Reset();
    m_Dead = false;
    // m_Finished outlives scene loads, so a results scene opened without a finish does not end the
    // run.
    m_AtResults = m_Finished && scene.GetBuildIndex() == kResultsScene;
}

void FlowRunReporter::Fill(RunReport& report) const {
    m_Hero.Fill(report);
    if (m_HasLevelTime) report.levelTime = m_LevelTime;
    report.finished = m_Finished;
    report.dead = m_Dead;
    report.deaths = m_Deaths;
}

}  // namespace velmar
