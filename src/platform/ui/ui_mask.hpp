#pragma once
// Clips the drawing and the pointer hits of this object's children to its rectangle (a scroll view's
// viewport).
#include "platform/component.hpp"

namespace velmar {

class UiMask : public Component {
public:
    void Reflect(FieldVisitor& v) override { v.Field("m_ShowMaskGraphic", m_ShowMaskGraphic); }

    // Whether the mask object's own graphic is drawn (it still clips either way).
    bool m_ShowMaskGraphic = true;
};

}  // namespace velmar
