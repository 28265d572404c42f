/*
 * Works out the colour a graphic is drawn with: its own colour times the state tint, channel by
 * channel, so a white tint changes nothing and alphas multiply.
 */
#include "platform/ui/graphic.hpp"

#include "platform/scene.hpp"
#include "platform/ui/rect_transform.hpp"

namespace velmar {

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

RectTransform* Graphic::GetRectTransform() const { return GetSceneObject().GetComponent<RectTransform>(); }

Color Graphic::GetDrawColor() const { return Multiply(m_Color, m_StateTint); }

void Graphic::Reflect(FieldVisitor& v) {
    v.Field("m_Color", m_Color);
    v.Field("m_RaycastTarget", m_RaycastTarget);
}

}  // namespace velmar
