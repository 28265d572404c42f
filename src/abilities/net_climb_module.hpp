#pragma once
// Crawling over a Net in any direction with the full stick. Found, started, jumped off and released like a
// ladder; while the hero is not leaving through an allowed exit he is held on the net's rectangle (and in
// its plane) every step.
#include "abilities/climb_support.hpp"
#include "abilities/grounded_controller_ability_module.hpp"
#include "platform/layers.hpp"

namespace velmar {

class Net;

class NetClimbModule : public GroundedControllerAbilityModule {
public:
    void ResetState() override;
    void StartModuleImpl() override;
    void EndModuleImpl() override;
    void FixedUpdateModule() override;
    void PlaceMovingColPoint() override;
    bool IsApplicable() override;
    SpriteState GetSpriteState() const override;

    // The first net among the colliders within reach (triggers included), or null.
    Net* FindNet() const;
    void TryDisablingPlatforms();
    bool TryNetJump();
    double GetLastNetClimbTime() const { return m_LastNetClimbTime; }

    void Reflect(FieldVisitor& v) override;

    // Level data (the defaults find nothing and crawl nowhere).
    float m_NetReachRadius = 0.0f;
    // Crawling speed at full input (units/s).
    float m_Speed = 0.0f;
    LayerMask m_NetMask = 0;
    float m_NetClimbCoolDown = 0.0f;
    bool m_CanPassThroughOneWayPlatforms = false;
    bool m_CanExitTopOfNet = false;
    bool m_CanExitSidesOfNet = false;
    bool m_CanExitBottomOfNet = false;
    bool m_CanReleaseNetWithButton = false;
    bool m_CanJumpFromNet = false;
    float m_VerticalJumpVelocity = 0.0f;
    float m_HorizontalJumpVelocity = 0.0f;
    bool m_UseNormalVerticalJumpVelocity = false;

private:
    void LetGo();

    double m_LastNetClimbTime = 0.0;
    bool m_JumpReported = false;
    bool m_ReleaseTypeReported = false;
};

}  // namespace velmar
