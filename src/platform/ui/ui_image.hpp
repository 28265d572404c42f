#pragma once
// A coloured rectangle, optionally showing a named sprite; Filled images show only a part (health and
// progress bars, countdown rings drawn as bars).
#include <span>
#include <string>
#include <string_view>

#include "platform/render/render_types.hpp"
#include "platform/ui/graphic.hpp"

namespace velmar {

enum class UiImageType : uint8_t { Simple, Filled };
enum class UiFillMethod : uint8_t { Horizontal, Vertical };
std::span<const std::string_view> EnumNames(UiImageType);
std::span<const std::string_view> EnumNames(UiFillMethod);

class UiImage : public Graphic {
public:
    const std::string& GetSprite() const { return m_Sprite; }
    void SetSprite(std::string name) { m_Sprite = std::move(name); }
    // Resizes the rectangle to the sprite's natural size; false (and no change) without a known sprite.
    bool SetNativeSize();
    void SetFillAmount(float amount);
    float GetFillAmount() const { return m_FillAmount; }

    // The part of `rect` that is drawn, with its texture coordinates (exposed for tests).
    UiRect FilledRect(const UiRect& rect, UvRect& uv) const;
    void Draw(UiDrawContext& context, const UiRect& rect) const override;
    void Reflect(FieldVisitor& v) override;

    std::string m_Sprite;  // name in the UI system's sprite table; empty: plain colour
    UiImageType m_Type = UiImageType::Simple;
    UiFillMethod m_FillMethod = UiFillMethod::Horizontal;
    // 0 fills from the left (or bottom), 1 from the right (or top).
    int m_FillOrigin = 0;
    float m_FillAmount = 1.0f;
    // Keep the sprite's proportions inside the rectangle, centred.
    bool m_PreserveAspect = false;
};

}  // namespace velmar
