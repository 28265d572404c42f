#pragma once
// The menu's run settings: whether the best run's ghost is shown, and the assist's game speed (each press
// lowers it by 10 %, from 100 % down to 50 %, then back to 100 %). Each button's label says what is set.
#include "platform/component.hpp"
#include "platform/handle.hpp"

namespace velmar {

class AssistSettings : public Component {
public:
    void ToggleGhosts();
    void NextGameSpeed();

    void Reflect(FieldVisitor& v) override;
    void OnFirstStep() override;

    Ref<SceneObject> ghostText;  // holds the UiText: "Ghost: on" / "Ghost: off"
    Ref<SceneObject> speedText;  // holds the UiText: "Speed 100 %"

private:
    void Show();
};

}  // namespace velmar
