/*
 * Runs small simulated worlds to pin down how a character's ability modules are chosen, started,
 * stepped, ended, locked and built from templates. The selection tests compare a textual trace:
 * scripted modules write events to a raw list through a global pointer, Step moves them into the
 * log, and a bar closes the step. A flag set between steps is seen by the selection before the
 * move; one set in the controller's after-move hook is seen by the selection after it. The
 * remaining tests check state directly, for unlock volumes, level-start locks, input lookup,
 * missing parts and a scene loaded from JSON.
 */
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "abilities/ability_module_manager.hpp"
#include "abilities/ability_test_rig.hpp"
#include "abilities/ability_unlock.hpp"
#include "abilities/test_modules.hpp"
#include "character/grounded_character_controller.hpp"
#include "input/player_input.hpp"
#include "platform/log.hpp"
#include "platform/physics/collider.hpp"
#include "platform/scene_file.hpp"

namespace velmar {
namespace {

// A hero standing on a floor with two scripted modules: "A" (priority 1, first slot) and "B" (priority 2).
struct SelectionWorld {
    // Declared first, so it is destroyed last, after the strings and pointers below that belong to
    // the observation side.
    AbilityRig rig;
    HeroParts hero;
    // Borrowed pointers to this hero's own modules; the manager's character owns them, and they
    // are valid only while the rig lives.
    ScriptedTestModule* a = nullptr;
    ScriptedTestModule* b = nullptr;
    std::vector<std::string> log;
    bool logApplicableCalls = false;

    SelectionWorld() {
        rig.AddBox("Floor", Vec3(0.0f, -0.5f, 0.0f), Vec3(40.0f, 1.0f, 2.0f));
        auto* ta = rig.AddModuleTemplate<ScriptedTestModule>("A", 1);
        auto* tb = rig.AddModuleTemplate<ScriptedTestModule>("B", 2);
        hero = rig.AddHero(Vec3::Zero(), {ta, tb});
        // The templates ta and tb are not what runs. The manager holds separate instances for this
        // hero, so flags must be set on these. The unchecked cast relies on both templates having
        // been added as ScriptedTestModule above.
        a = static_cast<ScriptedTestModule*>(hero.manager->GetModuleWithName("A"));
        b = static_cast<ScriptedTestModule*>(hero.manager->GetModuleWithName("B"));
        // Connected last, so events from building the hero stay out of raw. The pointer refers to
        // a member of this object, so a copied or moved world would leave it aimed at the wrong
        // list.
        ModuleEventLog() = &raw;
    }
    // The body of a destructor runs before any member is destroyed, so modules torn down later
    // with the rig cannot write into a list that is already gone.
    ~SelectionWorld() { ModuleEventLog() = nullptr; }

    // One fixed step; the step's events (without the applicability questions unless asked) then "|".
    void Step() {
        // Whatever was raised between steps goes into the log ahead of this step's events, inside
        // the same segment before the bar.
        Flush();
        rig.Step();
        Flush();
        log.push_back("|");
    }
    // Moves the events so far into the log.
    void Flush() {
        for (const std::string& e : raw) {
            // The filter applies while events are moved, and raw is cleared either way, so
            // questions dropped here cannot be brought back by setting the flag later.
            if (logApplicableCalls || e.find("applicable?") == std::string::npos) log.push_back(e);
        }
        raw.clear();
    }
    AbilityUnlockList List(std::vector<AbilityUnlockItem> items) {
        return AbilityUnlockList{std::move(items)};
    }

    std::vector<std::string> raw;
};

TEST(AbilitySelection, Table) {
    struct Case {
        const char* name;
        std::function<void(SelectionWorld&)> run;
        // The whole log must match, so an extra, missing or reordered event fails the case, not
        // just a wrong winner.
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"the higher priority runs; the other gets its inactive update",
         [](SelectionWorld& w) {
             // B wins with priority 2 against 1. The trace also fixes the order inside a step: the
             // winner starts, the others get their inactive update, then the winner steps.
             w.a->m_Applicable = w.b->m_Applicable = true;
             w.Step();
         },
         {"B:start", "A:inactive", "B:step", "|"}},
        {"equal priorities: the earlier slot wins",
         [](SelectionWorld& w) {
             // Changed on the live module after the hero was built, so selection has to read the
             // current value. With both at 1, B in the second slot cannot displace A: a later slot
             // needs a strictly higher priority.
             w.b->m_Priority = 1;
             w.a->m_Applicable = w.b->m_Applicable = true;
             w.Step();
         },
         {"A:start", "B:inactive", "A:step", "|"}},
        {"the lowest priority is never selected",
         [](SelectionWorld& w) {
             // A module wins by beating the best priority so far, and INT_MIN is greater than no
             // other int. A therefore stays idle although it applies and has no rival.
             w.a->m_Priority = INT_MIN;
             w.a->m_Applicable = true;
             w.Step();
         },
         {"A:inactive", "B:inactive", "|"}},
        {"a module only asked when it could win, in slot order",
         [](SelectionWorld& w) {
             // Has to be set before the step, because the questions are filtered out when the
             // events are flushed.
             w.logApplicableCalls = true;
             w.b->m_Priority = 0;
             w.a->m_Applicable = w.b->m_Applicable = true;
             w.Step();
         },
         // Pre-move walk: A applies (p 1), B (p 0) is not asked; post-move: A asked as current, then walk.
         {"A:applicable?", "A:start", "B:inactive", "A:step", "A:applicable?", "A:applicable?", "|"}},
        {"a module that stops applying ends, and its inactive update comes in the same step",
         [](SelectionWorld& w) {
             w.a->m_Applicable = w.b->m_Applicable = true;
             w.Step();
             // B withdraws between steps. The next selection ends B before it starts A, so the two
             // uses never overlap, and B gets its inactive update in the very step that ended it.
             w.b->m_Applicable = false;
             w.Step();
         },
         {"B:start", "A:inactive", "B:step", "|", "B:end", "A:start", "B:inactive", "A:step", "|"}},
        {"a module that cannot end runs on until it can",
         [](SelectionWorld& w) {
             w.b->m_Applicable = true;
             w.Step();
             w.b->m_Applicable = false;
             // Not applying is not enough to end a running module; it must also agree to end. The
             // second step therefore shows B:step with no B:end, and the third ends B before it
             // could step again.
             w.b->m_CanEnd = false;
             w.Step();
             w.b->m_CanEnd = true;
             w.Step();
         },
         {"B:start", "A:inactive", "B:step", "|", "A:inactive", "B:step", "|", "B:end", "A:inactive",
          "B:inactive", "|"}},
        {"locked by a list: ends at the next selection; unlocked: selected again",
         [](SelectionWorld& w) {
             w.a->m_Applicable = w.b->m_Applicable = true;
             w.Step();
             // The flag in a list entry is the lock itself: true locks, false unlocks. B still
             // applies during the second step, so the lock alone hands the turn to A; once
             // unlocked, B takes it back through its higher priority.
             w.hero.manager->ApplyAbilityUnlockList(w.List({{"B", true}}));
             w.Step();
             w.hero.manager->ApplyAbilityUnlockList(w.List({{"B", false}}));
             w.Step();
         },
         {"B:start", "A:inactive", "B:step", "|", "B:end", "A:start", "B:inactive", "A:step", "|", "A:end",
          "B:start", "A:inactive", "B:step", "|"}},
        {"a locked module that cannot end keeps running",
         [](SelectionWorld& w) {
             w.b->m_Applicable = true;
             // Refusing to end does not prevent a start, and it outranks the lock: B keeps
             // stepping after the list has locked it.
             w.b->m_CanEnd = false;
             w.Step();
             w.hero.manager->ApplyAbilityUnlockList(w.List({{"B", true}}));
             w.Step();
         },
         {"B:start", "A:inactive", "B:step", "|", "A:inactive", "B:step", "|"}},
        {"force exit ends the running module and starts none; selection starts afresh",
         [](SelectionWorld& w) {
             w.b->m_Applicable = true;
             w.Step();
             w.hero.manager->ForceExitModules();
             w.hero.manager->ForceExitModules();  // nothing running: nothing happens
             // Moves B:end into the log before the marker is written. Without this, B:end would
             // still sit in raw and appear after "exit", hiding that the exit takes effect at once
             // rather than in the next step.
             w.Flush();
             w.log.push_back("exit");
             w.Step();
         },
         {"B:start", "A:inactive", "B:step", "|", "B:end", "exit", "B:start", "A:inactive", "B:step", "|"}},
        {"a module that ends itself in its step is dropped; its next use starts normally",
         [](SelectionWorld& w) {
             w.b->m_Applicable = true;
             // B finishes by itself during its second step, so the trace has no B:end for that
             // use. The third step selects nobody.
             w.b->m_EndSelfAfterSteps = 2;
             w.Step();
             w.Step();
             w.Step();
             // Made applicable again for a second use, which must open with a normal B:start
             // rather than carry on from the first.
             w.b->m_Applicable = true;
             w.Step();
         },
         {"B:start", "A:inactive", "B:step", "|", "A:inactive", "B:step", "|", "A:inactive", "B:inactive",
          "|", "B:start", "A:inactive", "B:step", "|"}},
        {"started by the after-move selection: active and holding its point when the next step begins",
         [](SelectionWorld& w) {
             SceneObject* bar = w.rig.AddBox("Bar", Vec3(0.0f, 3.0f, 0.0f), Vec3(2.0f, 0.1f, 1.0f));
             w.b->m_HoldObject = bar;
             // The hook fires after the step's movement but before the selection that follows it,
             // so B is chosen too late to move the hero in this step.
             w.hero.controller->m_AfterMove = [&w] { w.b->m_Applicable = true; };
             w.Step();
             EXPECT_EQ(w.hero.manager->GetCurrentModule(), w.b);
             EXPECT_TRUE(w.b->GetIsActive());
             // Guards the index below. An ASSERT returns from this lambda only, so the log
             // comparison in the loop still runs for the case.
             ASSERT_EQ(w.hero.solver->GetColPointCount(), 1);
             EXPECT_EQ(w.hero.solver->GetColPoints()[0].m_Parent.Get(), bar);
             w.hero.controller->m_AfterMove = nullptr;
             w.Step();
         },
         // Step 1: default movement (no module), then the after-move selection starts B and B places its
         // point; step 2: B is confirmed, steps and places again.
         {"A:inactive", "B:inactive", "B:start", "B:place", "|", "A:inactive", "B:step", "B:place", "|"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each row keeps priorities, locks and hooks from leaking into the next.
        // The old one is destroyed at the end of the iteration, before the next constructor
        // connects its own list.
        SelectionWorld w;
        c.run(w);
        EXPECT_EQ(w.log, c.expected);
    }
}

TEST(AbilitySelection, UnlockResetsAnIdleModuleButNotTheRunningOne) {
    SelectionWorld w;
    w.b->m_Applicable = true;
    w.b->m_CanEnd = false;
    w.Step();
    w.Step();
    ASSERT_EQ(w.b->m_StepsThisUse, 2);
    // Counts are compared with a baseline, as building the character already resets its modules.
    const int resetsB = w.b->m_ResetCount;
    const int resetsA = w.a->m_ResetCount;
    // The running module keeps its state: a hero on a zipline does not freeze when it is unlocked.
    w.hero.manager->ApplyAbilityUnlockList(w.List({{"B", false}, {"A", false}}));
    // The direct call must follow the same rule as the list: a running module is left alone, with
    // its two steps still counted.
    w.b->SetLocked(false);
    EXPECT_TRUE(w.b->GetIsActive());
    EXPECT_EQ(w.hero.manager->GetCurrentModule(), w.b);
    EXPECT_EQ(w.b->m_StepsThisUse, 2);
    EXPECT_EQ(w.b->m_ResetCount, resetsB);
    // An idle module is reset by every unlock, also one that was never locked.
    EXPECT_EQ(w.a->m_ResetCount, resetsA + 1);
    // A second unlock resets A again: the list took the count to resetsA + 1, this call takes it
    // to resetsA + 2.
    w.a->SetLocked(false);
    EXPECT_EQ(w.a->m_ResetCount, resetsA + 2);
}

TEST(AbilitySelection, UnknownNameInAListIsReportedAndTheRestApplied) {
    SelectionWorld w;
    // The unknown name stands first, so finding A locked afterwards proves that the list is
    // processed past the failure.
    w.hero.manager->ApplyAbilityUnlockList(w.List({{"Jetpack", true}, {"A", true}}));
    EXPECT_TRUE(Log::Contains(
        "Trying to unlock module with name Jetpack but this ability cannot be found on the character"));
    EXPECT_TRUE(w.a->IsLocked());
    EXPECT_EQ(w.hero.manager->GetModuleWithName("a"), nullptr);  // exact, case-sensitive
}

// Dash started at a given point of the step, then what the next step does with it.
struct DashWorld {
    AbilityRig rig;
    HeroParts hero;
    DashTestModule* dash = nullptr;
    ScriptedTestModule* blocker = nullptr;

    explicit DashWorld(Vec3 feet) {
        rig.AddBox("Floor", Vec3(0.0f, -0.5f, 0.0f), Vec3(40.0f, 1.0f, 2.0f));
        auto* td = rig.AddModuleTemplate<DashTestModule>("Dash", 1);
        // Outranks the dash, 5 against 1, but stays out of the way until a test makes it
        // applicable.
        auto* tb = rig.AddModuleTemplate<ScriptedTestModule>("Blocker", 5);
        hero = rig.AddHero(feet, {td, tb});
        dash = static_cast<DashTestModule*>(hero.manager->GetModuleWithName("Dash"));
        blocker = static_cast<ScriptedTestModule*>(hero.manager->GetModuleWithName("Blocker"));
    }
};

TEST(AbilityActOnce, StartedByTheAfterMoveSelectionActsInTheNextStep) {
    DashWorld w(Vec3::Zero());
    w.rig.Step(2);
    // Raising the wish after the move means this step can start the dash but has no movement left
    // in which to perform it.
    w.hero.controller->m_AfterMove = [&w] { w.dash->m_Wanted = true; };
    w.rig.Step();
    // Read after the step, so it is the number of the step that started the dash; acting one step
    // later must record startStep + 1.
    const uint64_t startStep = w.rig.engine.GetClock().GetStepCount();
    // Removed so that the next step does not raise the wish again.
    w.hero.controller->m_AfterMove = nullptr;
    ASSERT_EQ(w.hero.manager->GetCurrentModule(), w.dash);
    EXPECT_EQ(w.dash->m_Charges, 1);  // started, nothing spent yet
    const float x0 = w.hero.object->GetPosition().x;
    w.rig.Step();
    EXPECT_EQ(w.dash->m_ActedAtStep, startStep + 1);
    EXPECT_EQ(w.dash->m_Charges, 0);
    // The displacement is one step at dash speed, with 0.02 as the step time. A dash that moved in
    // both steps, or twice in one, would miss this value.
    EXPECT_NEAR(w.hero.object->GetPosition().x - x0, w.dash->m_DashSpeed * 0.02f, 1e-4f);
}

TEST(AbilityActOnce, StartedBeforeTheMoveActsInTheSameStep) {
    DashWorld w(Vec3::Zero());
    w.rig.Step(2);
    // Set before the step, so the selection ahead of the move finds it, and starting, acting and
    // spending the charge share one step number.
    w.dash->m_Wanted = true;
    w.rig.Step();
    EXPECT_EQ(w.dash->m_ActedAtStep, w.rig.engine.GetClock().GetStepCount());
    EXPECT_EQ(w.dash->m_Charges, 0);
}

TEST(AbilityActOnce, DroppedByTheNextSelectionSpendsNothing) {
    DashWorld w(Vec3::Zero());
    w.rig.Step(2);
    w.hero.controller->m_AfterMove = [&w] { w.dash->m_Wanted = true; };
    w.rig.Step();
    w.hero.controller->m_AfterMove = nullptr;
    ASSERT_EQ(w.hero.manager->GetCurrentModule(), w.dash);
    w.blocker->m_Applicable = true;  // preempts the dash before it ever steps
    w.rig.Step();
    EXPECT_EQ(w.hero.manager->GetCurrentModule(), w.blocker);
    EXPECT_EQ(w.dash->m_Charges, 1);
    // Zero means the dash has not acted: several steps have been counted by now, so a real action
    // would have stored a higher number.
    EXPECT_EQ(w.dash->m_ActedAtStep, 0u);
    // With the blocker withdrawn, the wish that survived the preemption can be served.
    w.blocker->m_Applicable = false;
    w.rig.Step(2);
    EXPECT_EQ(w.dash->m_Charges, 0);  // the dash was still wanted: it runs and spends now
}

TEST(AbilityTemplates, EachCharacterGetsItsOwnModulesAndTheTemplateIsUntouched) {
    AbilityRig rig;
    rig.AddBox("Floor", Vec3(0.0f, -0.5f, 0.0f), Vec3(40.0f, 1.0f, 2.0f));
    auto* dashTemplate = rig.AddModuleTemplate<DashTestModule>("Dash", 1);
    // Set on the template before the heroes exist, so both copies have to pick it up.
    dashTemplate->m_MaxCharges = 2;
    HeroParts first = rig.AddHero(Vec3(-5.0f, 0.0f, 0.0f), {dashTemplate, nullptr});
    HeroParts second = rig.AddHero(Vec3(5.0f, 0.0f, 0.0f), {dashTemplate});
    auto* d1 = static_cast<DashTestModule*>(first.manager->GetModuleWithName("Dash"));
    auto* d2 = static_cast<DashTestModule*>(second.manager->GetModuleWithName("Dash"));
    // Casting a null pointer gives null, so a missing module stops the test here instead of
    // crashing further down.
    ASSERT_NE(d1, nullptr);
    ASSERT_NE(d2, nullptr);
    EXPECT_NE(d1, d2);
    EXPECT_EQ(first.manager->GetModules().size(), 1u);  // the empty slot is skipped
    EXPECT_EQ(d1->GetSceneObject().GetParent(), first.manager->GetModuleParent());
    EXPECT_EQ(first.manager->GetModuleParent()->GetName(), "Modules");
    EXPECT_EQ(first.manager->GetModuleParent()->GetParent(), first.object);
    EXPECT_EQ(d1->GetCharacterController(), first.controller);
    EXPECT_EQ(d1->m_Charges, 2);  // level data copied, per-use state reset for this character
    rig.Step(2);
    d1->m_Wanted = true;
    rig.Step();
    EXPECT_EQ(d1->m_Charges, 1);
    EXPECT_EQ(d2->m_Charges, 2);
    // Still zero although m_MaxCharges is 2: charges are filled when a character's copy is reset,
    // and the template goes through no such reset. Only the first hero's count went from 2 to 1.
    EXPECT_EQ(dashTemplate->m_Charges, 0);
    EXPECT_FALSE(dashTemplate->GetIsActive());
    EXPECT_FALSE(d2->GetIsActive());
}

TEST(AbilityTemplates, ATemplateWithSeveralModulesYieldsTheReferencedOne) {
    AbilityRig rig;
    rig.AddBox("Floor", Vec3(0.0f, -0.5f, 0.0f), Vec3(40.0f, 1.0f, 2.0f));
    SceneObject* both = rig.GetScene().CreateObject("Both", nullptr, false);
    auto* scripted = both->AddComponent<ScriptedTestModule>();
    scripted->m_ModuleName = "Scripted";
    auto* dash = both->AddComponent<DashTestModule>();
    dash->m_ModuleName = "Dash";
    // The slots name the dash first, the reverse of the order in which the components were added.
    // The names checked below therefore follow the slots and the referenced component, not the
    // first module found on the object.
    HeroParts hero = rig.AddHero(Vec3::Zero(), {dash, scripted});
    ASSERT_EQ(hero.manager->GetModules().size(), 2u);
    EXPECT_EQ(hero.manager->GetModules()[0]->GetName(), "Dash");
    EXPECT_EQ(hero.manager->GetModules()[1]->GetName(), "Scripted");
}

TEST(AbilityTemplates, ModulesAreNotFoundBeforeInitialisation) {
    AbilityRig rig;
    SceneObject* o = rig.GetScene().CreateObject("Loose");
    // No controller has set this manager up, so it holds no modules. Lookup, the running query and
    // a forced exit must all cope with that.
    auto* manager = o->AddComponent<AbilityModuleManager>();
    EXPECT_EQ(manager->GetModuleWithName(""), nullptr);
    EXPECT_FALSE(manager->IsAbilityModuleRunning());
    manager->ForceExitModules();
    SceneObject* m = rig.GetScene().CreateObject("Module");
    auto* module = m->AddComponent<ScriptedTestModule>();
    module->m_ModuleName = "Lonely";
    // A missing controller is reported by module name and leaves the module usable: asking for its
    // collider then gives null.
    module->InitModule(nullptr);
    EXPECT_TRUE(Log::Contains("Character controller not found for Lonely!"));
    EXPECT_EQ(module->GetControlledCollider(), nullptr);
}

TEST(LevelStartAbilityLock, LocksAtTheFirstStepAndReportsAMissingCharacterOrManager) {
    {
        SelectionWorld w;
        SceneObject* o = w.rig.GetScene().CreateObject("LevelLock", nullptr, false);
        auto* lock = o->AddComponent<LevelStartAbilityLock>();
        lock->m_Character = w.hero.controller;
        lock->m_List = w.List({{"B", true}});
        // Activated only after the character and the list are set, so the component does not begin
        // work half configured.
        o->SetActive(true);
        w.b->m_Applicable = true;
        w.Step();
        EXPECT_TRUE(w.b->IsLocked());
        // B applies and would win this very first step. No current module shows that the lock was
        // in place before selection could start it.
        EXPECT_EQ(w.hero.manager->GetCurrentModule(), nullptr);
    }
    {
        AbilityRig rig;
        rig.AddBox("Floor", Vec3(0.0f, -0.5f, 0.0f), Vec3(40.0f, 1.0f, 2.0f));
        HeroParts bare = rig.AddHero(Vec3::Zero(), {}, HeroOptions{.withManager = false});
        SceneObject* o = rig.GetScene().CreateObject("LevelLock");
        auto* lock = o->AddComponent<LevelStartAbilityLock>();
        // Called directly rather than through a step, first without a character and then with one
        // that lacks a manager. Each call must stop with its own single message.
        lock->Apply();
        lock->m_Character = bare.controller;
        lock->Apply();
        EXPECT_EQ(Log::Count("LevelStartAbilityLock on \"LevelLock\": m_Character is not set"), 1);
        EXPECT_EQ(Log::Count("LevelStartAbilityLock on \"LevelLock\": character \"Hero\" has no "
                             "AbilityModuleManager"),
                  1);
    }
}

}  // namespace
}  // namespace velmar

namespace velmar {
namespace {

TEST(AbilityUnlockTrigger, WalkingIntoTheVolumeAppliesTheListOnce) {
    for (const bool disableAfter : {true, false}) {
        SCOPED_TRACE(disableAfter ? "disabled after triggering" : "stays armed");
        SelectionWorld w;
        SceneObject* volume = w.rig.GetScene().CreateObject("Unlock", nullptr, false);
        // Placed away from the hero at the origin, so entering it takes actual walking.
        volume->SetPosition(Vec3(1.5f, 1.0f, 0.0f));
        ColliderDesc desc;
        desc.shape = ColliderShape::Box;
        desc.size = Vec3(0.5f, 2.0f, 2.0f);
        desc.isTrigger = true;
        AddCollider(*volume, desc);
        auto* trigger = volume->AddComponent<AbilityUnlockTrigger>();
        trigger->m_List = w.List({{"B", true}, {"A", false}});
        trigger->m_DisableAfterTriggering = disableAfter;
        volume->SetActive(true);
        // A collider without a manager entering does nothing.
        SceneObject* crate = w.rig.GetScene().CreateObject("Crate");
        crate->SetPosition(Vec3(1.5f, 3.0f, 0.0f));
        ColliderDesc crateDesc;
        crateDesc.shape = ColliderShape::Sphere;
        crateDesc.radius = 0.2f;
        // A kinematic body is not pulled by gravity, so the crate stays where the test puts it.
        crateDesc.body = BodyType::Kinematic;
        AddCollider(*crate, crateDesc);
        w.rig.Step();
        // Moved to the volume's centre after a step spent above it, so that it enters rather than
        // starts inside. B staying unlocked shows that a body with no ability manager is ignored.
        crate->SetPosition(Vec3(1.5f, 1.0f, 0.0f));
        w.rig.Step(2);
        EXPECT_FALSE(w.b->IsLocked());

        w.hero.controller->m_WalkSpeed = 3.0f;
        const int resetsA = w.a->m_ResetCount;
        // At speed 3 and 0.02 per step the hero covers 0.06 a step, so the volume's centre at 1.5
        // is 25 steps away and 40 steps leave a margin. The loop stops at the first lock; the
        // limit keeps a failure from running forever.
        for (int i = 0; i < 40 && !w.b->IsLocked(); ++i) w.rig.Step();
        EXPECT_TRUE(w.b->IsLocked());
        // A was never locked, yet its unlock entry resets it, which makes the count a measure of
        // how often the list was applied: exactly once by now.
        EXPECT_EQ(w.a->m_ResetCount, resetsA + 1);
        EXPECT_EQ(volume->IsActiveSelf(), !disableAfter);
    }
}

}  // namespace
}  // namespace velmar

namespace velmar {
namespace {

TEST(AbilityModuleInputs, LookedUpThroughTheCharactersInputEveryTime) {
    SelectionWorld w;
    EXPECT_FALSE(w.a->DoesInputExist("Jump"));
    EXPECT_EQ(w.a->GetButtonInput("Jump"), nullptr);
    // Two lookups, two messages: a failed search is reported each time, not just the first.
    EXPECT_EQ(Log::Count("Player input not found for A!"), 2);

    auto* input = w.hero.object->AddComponent<PlayerInput>();
    input->EnsureJumpAndMoveInputsAreSet();
    input->SetCharacterControllerBase(w.hero.controller);
    // The module was set up before this input existed and has already failed to find it.
    // Succeeding now requires that neither the input nor the earlier failure is remembered.
    EXPECT_TRUE(w.a->DoesInputExist("Jump"));
    EXPECT_FALSE(w.a->DoesInputExist("jump"));
    EXPECT_NE(w.a->GetButtonInput("Jump"), nullptr);
    EXPECT_NE(w.a->GetDirInput("Move"), nullptr);
    EXPECT_EQ(w.a->GetDirInput("Jump"), nullptr);  // the input writes its own error for a mistyped name
}

TEST(GroundedControllerAbilityModule, SeesTheGroundedControllerAndTheCapsuleCollider) {
    AbilityRig rig;
    SceneObject* t = rig.GetScene().CreateObject("GroundedTemplate", nullptr, false);
    auto* tmpl = t->AddComponent<GroundedTestModule>();
    tmpl->m_ModuleName = "Grounded";
    {
        // The rig's walker is not a grounded controller: only the collider is seen.
        HeroParts hero = rig.AddHero(Vec3::Zero(), {tmpl});
        auto* m = static_cast<GroundedTestModule*>(hero.manager->GetModuleWithName("Grounded"));
        // A controller of another kind gives null here instead of a wrong cast, so code in such a
        // module has to check before using it.
        EXPECT_EQ(m->GetGroundedController(), nullptr);
        EXPECT_EQ(m->GetCapsuleCollider(), hero.collider);
        EXPECT_EQ(m->GetCharacterController(), hero.controller);
    }
    {
        SceneObject* o = rig.GetScene().CreateObject("GroundedHero", nullptr, false);
        o->SetPosition(HeroMiddleAbove(Vec3(5.0f, 0.0f, 0.0f)));
        auto* collider = o->AddComponent<ControlledCapsuleCollider>();
        collider->ApplyLayerDefaults();
        auto* manager = o->AddComponent<AbilityModuleManager>();
        manager->m_AbilitySlots.push_back({tmpl, false});
        auto* controller = o->AddComponent<GroundedCharacterController>();
        controller->m_ControlledCollider = collider;
        controller->m_AbilityManager = manager;
        // Activation comes after the slot, the collider and the manager are linked. It builds the
        // modules at once: the lookup below succeeds without a step.
        o->SetActive(true);
        auto* m = static_cast<GroundedTestModule*>(manager->GetModuleWithName("Grounded"));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->GetGroundedController(), controller);
        EXPECT_EQ(m->GetCapsuleCollider(), collider);
    }
}

}  // namespace
}  // namespace velmar

namespace velmar {
namespace {

TEST(AbilityModuleManager, SlotsAndUnlockListsLoadFromASceneFile) {
    Log::SetEchoToStderr(false);
    // This test uses a bare engine instead of the rig, so it empties the log itself; otherwise
    // errors left by earlier tests would fail the final check.
    Log::Clear();
    Engine engine;
    const std::string text = R"({"name": "modules", "objects": [
      {"id": "DashTemplate", "name": "DashTemplate", "active": false,
       "components": [{"type": "DashTestModule", "m_ModuleName": "Dash", "m_Priority": 3, "m_MaxCharges": 2}]},
      {"id": "Hero", "name": "Hero", "position": [0, 1, 0],
       "components": [{"type": "ControlledCapsuleCollider"},
                      {"type": "AbilityModuleManager", "m_AbilitySlots": [
                         {"m_AbilityModuleTemplate": {"ref": "DashTemplate", "component": "DashTestModule"}},
                         {"m_AbilityModuleTemplate": null}]},
                      {"type": "TestWalker",
                       "m_ControlledCollider": {"ref": "Hero", "component": "ControlledCapsuleCollider"},
                       "m_AbilityManager": {"ref": "Hero", "component": "AbilityModuleManager"}}]},
      {"id": "Lock", "name": "Lock", "components": [{"type": "LevelStartAbilityLock",
        "m_Character": {"ref": "Hero", "component": "TestWalker"},
        "m_List": {"m_List": [{"m_AbilityName": "Dash", "m_Lock": true}]}}]}]})";
    const std::string path = ::testing::TempDir() + "ability_modules_scene.json";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the scene is loaded from it.
    std::ofstream(path) << text;
    UseSceneFiles(engine);
    ASSERT_TRUE(engine.LoadSceneFile(path));
    auto* manager = engine.GetActiveScene().FindComponent<AbilityModuleManager>();
    ASSERT_NE(manager, nullptr);
    // The file lists two slots, one of them null, and the null one yields no module.
    ASSERT_EQ(manager->GetModules().size(), 1u);
    auto* dash = static_cast<DashTestModule*>(manager->GetModuleWithName("Dash"));
    ASSERT_NE(dash, nullptr);
    EXPECT_EQ(dash->m_Priority, 3);
    // The file sets m_MaxCharges but no m_Charges, so 2 here shows that the copy was reset after
    // its level data was read.
    EXPECT_EQ(dash->m_Charges, 2);
    // One step is enough, because the lock object applies its list at its first step.
    engine.RunFixedStep();
    EXPECT_TRUE(dash->IsLocked());
    // An empty slot counts as valid data, so loading and stepping this scene must log no error; a
    // failure prints the offending line.
    for (const LogLine& line : Log::Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

}  // namespace
}  // namespace velmar
