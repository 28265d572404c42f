#pragma once
// Wall stick: the character holds still against a wall while the player pushes into it, its capsule turned
// along the wall. It lets go as soon as the push stops, where the capsule can stand upright again.
#include "abilities/grounded_controller_ability_module.hpp"
#include "abilities/wall_frame.hpp"

namespace velmar {

class WallStickModule : public GroundedControllerAbilityModule {
public:
    void ResetState() override;
    void StartModuleImpl() override;
    void EndModuleImpl() override;
    void FixedUpdateModule() override;
    void PlaceMovingColPoint() override;
    bool IsApplicable() override;
    bool CanEnd() override;
    SpriteState GetSpriteState() const override { return "WallSlide"; }

    const WallFrame& GetWallFrame() const { return m_Frame; }

private:
    // Run-time state: the wall last seen, and whether the last selection found the stick applicable.
    WallFrame m_Frame;
    bool m_Applies = false;
};

}  // namespace velmar
