/*
 * Changes two stored preferences from menu buttons and shows them as text. Each press reads the
 * current value, writes the next one through the setter and calls Show, which reads the store
 * again. The component keeps no copy of its own.
 */
#include "game/assist_settings.hpp"

#include <string>

#include "game/game_prefs.hpp"
#include "game/game_settings.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"
#include "platform/scene.hpp"
#include "platform/ui/ui_text.hpp"

namespace velmar {
namespace {

void SetLabel(const Ref<SceneObject>& holder, std::string text) {
    SceneObject* object = holder.Get();
    if (UiText* label = object ? object->GetComponentInChildren<UiText>(true) : nullptr)
        label->SetText(std::move(text));
}

}  // namespace

void AssistSettings::Reflect(FieldVisitor& v) {
    v.Field("ghostText", ghostText);
    v.Field("speedText", speedText);
}

void AssistSettings::OnFirstStep() { Show(); }

void AssistSettings::ToggleGhosts() {
    const PrefsStore* prefs = FindPrefs(GetEngine());
    // Without a store the ghost counts as hidden here, so the press asks for it to be shown.
    SetGhostsShown(GetEngine(), !(prefs && ReadGhostsShown(*prefs)));
    Show();
}

void AssistSettings::NextGameSpeed() {
    const PrefsStore* prefs = FindPrefs(GetEngine());
    const int now = prefs ? ReadGameSpeed(*prefs) : kMaxGameSpeed;
    // The test uses <= so that a stored value below the minimum also wraps to the maximum instead
    // of sinking further.
    SetGameSpeed(GetEngine(), now <= kMinGameSpeed ? kMaxGameSpeed : now - kGameSpeedStep);
    Show();
}

void AssistSettings::Show() {
    const PrefsStore* prefs = FindPrefs(GetEngine());
    SetLabel(ghostText, prefs && !ReadGhostsShown(*prefs) ? "Ghost: off" : "Ghost: on");
    SetLabel(speedText, "Speed " + std::to_string(prefs ? ReadGameSpeed(*prefs) : kMaxGameSpeed) + "\u00a0%");
}

VELMAR_REGISTER_COMPONENT(AssistSettings);
VELMAR_REGISTER_METHOD(AssistSettings, ToggleGhosts);
VELMAR_REGISTER_METHOD(AssistSettings, NextGameSpeed);

}  // namespace velmar
