#include "game/level_name_text.hpp"

#include "game/game_prefs.hpp"
#include "game/progress.hpp"
#include "game/ui_bridge.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"

namespace velmar {

void LevelNameText::Reflect(FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("names", names);
    v.Field("text", text);
    v.Field("levelJustFinished", levelJustFinished);
}

void LevelNameText::OnCreate() {
    const PrefsStore* prefs = FindPrefs(GetEngine());
    // "levelAt" is a build index: level N is scene N + 1; after a finish it points at the next level.
    const int levelAt = prefs && prefs->HasKey(prefkey::kLevelAt) ? prefs->GetInt(prefkey::kLevelAt) : 2;
    const int level = levelAt - (levelJustFinished ? 2 : 1);
    const bool known = level >= 1 && static_cast<size_t>(level) <= names.size();
    SetObjectText(text.Get(), known ? names[static_cast<size_t>(level - 1)] : std::string());
}

VELMAR_REGISTER_COMPONENT(LevelNameText);

}  // namespace velmar
