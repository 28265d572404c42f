#pragma once
// Base of everything a canvas draws (images, texts). A graphic with m_RaycastTarget takes pointer presses
// over its rectangle; the topmost one wins.
#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/ui/ui_types.hpp"

namespace velmar {

class Canvas;
class DrawList;
class RectTransform;
class SpriteTable;

struct UiDrawContext {
    DrawList& list;
    const Canvas& canvas;
    const SpriteTable& sprites;
};

class Graphic : public Component {
public:
    RectTransform* GetRectTransform() const;
    // The colour drawn: m_Color tinted by the state of the button or toggle that targets this graphic.
    Color GetDrawColor() const;
    void SetStateTint(Color tint) { m_StateTint = tint; }
    Color GetStateTint() const { return m_StateTint; }

    // Emits this graphic's draws for its rectangle (canvas units).
    virtual void Draw(UiDrawContext& context, const UiRect& rect) const = 0;

    void Reflect(FieldVisitor& v) override;

    Color m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_RaycastTarget = true;

private:
    Color m_StateTint{1.0f, 1.0f, 1.0f, 1.0f};
};

Color Multiply(Color a, Color b);

}  // namespace velmar
