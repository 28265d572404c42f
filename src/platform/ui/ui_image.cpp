/*
 * Draws a rectangle in the graphic's colour, with a sprite from the UI system's table when one is
 * named. Draw looks the sprite up on every call, fits the rectangle to its proportions if asked,
 * cuts it to the filled part and sends the result to the draw list in screen coordinates.
 */
#include "platform/ui/ui_image.hpp"

#include <algorithm>

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/registry.hpp"
#include "platform/render/draw_list.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/sprite_table.hpp"
#include "platform/ui/ui_system.hpp"

namespace velmar {

namespace {
// The names stand in the order of the enumerators, which serve as their indexes.
constexpr std::string_view kTypeNames[] = {"Simple", "Filled"};
constexpr std::string_view kFillNames[] = {"Horizontal", "Vertical"};
}  // namespace

std::span<const std::string_view> EnumNames(UiImageType) { return kTypeNames; }
std::span<const std::string_view> EnumNames(UiFillMethod) { return kFillNames; }

bool UiImage::SetNativeSize() {
    const UiSystem* ui = UiSystem::Find(GetEngine());
    const UiSprite* sprite = ui ? ui->GetSprites().Find(m_Sprite) : nullptr;
    RectTransform* rt = GetRectTransform();
    if (!sprite || !rt) return false;
    rt->SetSize(sprite->size);
    return true;
}

void UiImage::SetFillAmount(float amount) { m_FillAmount = std::clamp(amount, 0.0f, 1.0f); }

// `uv` comes in as the whole sprite and leaves cut by the same fraction as the rectangle, so the
// picture is cropped and not squeezed. At 0.25 a 200 wide rectangle becomes 50 wide with u 0 to
// 0.25, or from the right starts 150 further on with u 0.75 to 1.
UiRect UiImage::FilledRect(const UiRect& rect, UvRect& uv) const {
    if (m_Type != UiImageType::Filled) return rect;
    // Clamped again because m_FillAmount is public and can be set without SetFillAmount.
    const float f = std::clamp(m_FillAmount, 0.0f, 1.0f);
    UiRect r = rect;
    if (m_FillMethod == UiFillMethod::Horizontal) {
        r.width = rect.width * f;
        const float du = (uv.u1 - uv.u0) * f;
        if (m_FillOrigin == 0) {
            uv.u1 = uv.u0 + du;
        } else {
            r.x = rect.x + rect.width - r.width;
            uv.u0 = uv.u1 - du;
        }
    } else {
        r.height = rect.height * f;
        // Texture v0 is the picture's top row; canvas y grows upward.
        const float dv = (uv.v1 - uv.v0) * f;
        // Filling from the bottom keeps the picture's lower rows, so v1 stays and v0 moves.
        if (m_FillOrigin == 0) {
            uv.v0 = uv.v1 - dv;
        } else {
            r.y = rect.y + rect.height - r.height;
            uv.v1 = uv.v0 + dv;
        }
    }
    return r;
}

void UiImage::Draw(UiDrawContext& context, const UiRect& rect) const {
    TextureId texture = kNoTexture;
    UvRect uv;
    UiRect r = rect;
    if (!m_Sprite.empty()) {
        if (const UiSprite* sprite = context.sprites.Find(m_Sprite)) {
            texture = sprite->texture;
            uv = sprite->uv;
            if (m_PreserveAspect && sprite->size.x > 0.0f && sprite->size.y > 0.0f && r.width > 0.0f &&
                r.height > 0.0f) {
                // The smaller ratio makes both sides fit: a 64x64 sprite in 200x100 scales by
                // 1.5625 to 100x100, 50 in from the left.
                const float scale = std::min(r.width / sprite->size.x, r.height / sprite->size.y);
                const Vec2 size = sprite->size * scale;
                r = {r.x + (r.width - size.x) * 0.5f, r.y + (r.height - size.y) * 0.5f, size.x, size.y};
            }
        } else {
            // An unknown sprite is logged once and still drawn as a plain coloured rectangle.
            Log::ErrorOnce("ui-sprite:" + m_Sprite, "UiImage on \"" + GetSceneObject().GetName() +
                                                        "\": unknown sprite \"" + m_Sprite + "\"");
        }
    }
    // Comes after the proportions are fitted, so the fraction is of the visible picture.
    r = FilledRect(r, uv);
    if (r.width <= 0.0f || r.height <= 0.0f) return;
    const Color c = GetDrawColor();
    if (c.a <= 0.0f) return;
    context.list.AddUiRect(context.canvas.ToScreen(r), c, texture, uv);
}

void UiImage::Reflect(FieldVisitor& v) {
    Graphic::Reflect(v);
    v.Field("m_Sprite", m_Sprite);
    v.Field("m_Type", m_Type);
    v.Field("m_FillMethod", m_FillMethod);
    v.Field("m_FillOrigin", m_FillOrigin);
    v.Field("m_FillAmount", m_FillAmount);
    v.Field("m_PreserveAspect", m_PreserveAspect);
}

VELMAR_REGISTER_COMPONENT(UiImage);

}  // namespace velmar
