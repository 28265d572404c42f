#pragma once
// Arranges this object's active children in a grid of equal cells, row by row from the top-left (level
// buttons on a page, rows of icons). It sets each child's anchors to the parent's top-left and its position
// and size; a child's own pivot is kept.
#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/ui/ui_text.hpp"

namespace velmar {

class UiGridLayout : public Component {
public:
    // Lays the children out now (also done when created, when enabled and after every frame).
    void Apply();
    // Columns used for the current rectangle.
    int ColumnCount() const;

    void OnCreate() override { Apply(); }
    void OnEnable() override { Apply(); }
    void OnLateFrame() override { Apply(); }
    void Reflect(FieldVisitor& v) override;

    Vec2 m_CellSize{100.0f, 100.0f};
    Vec2 m_Spacing{0.0f, 0.0f};
    float m_PaddingLeft = 0.0f;
    float m_PaddingRight = 0.0f;
    float m_PaddingTop = 0.0f;
    float m_PaddingBottom = 0.0f;
    // 0: as many as fit the width (at least one).
    int m_Columns = 0;
    // Where the block of cells sits inside the padded rectangle.
    UiTextAnchor m_ChildAlignment = UiTextAnchor::UpperLeft;
};

}  // namespace velmar
