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

    void Reflect(FieldVisitor& v) override;

    // Level data: no stick is taken while moving up, so a jump that brushes a wall while the player pushes
    // into it (a jump beside a wall, an edge jump towards the ledge) keeps its rise and clings at its top.
    bool m_DisableWhenGoingUpwards = false;

private:
    // Run-time state: the wall last seen, and whether the last selection found the stick applicable.
    WallFrame m_Frame;
    bool m_Applies = false;
};

}  // namespace velmar
