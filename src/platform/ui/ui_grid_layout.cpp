/*
 * Places the active children that have a RectTransform in equal cells, filling each row before the
 * next. Apply settles the column count first, derives the rows and the size of the whole block
 * from it, aligns that block in the padded rectangle and then writes every child's anchors, size
 * and position. Positions set on the children by other code are overwritten at the next Apply.
 */
#include "platform/ui/ui_grid_layout.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/registry.hpp"
#include "platform/scene.hpp"
#include "platform/ui/rect_transform.hpp"

namespace velmar {

// With a padded width of 320, cells of 100 and spacing 10, (320 + 10) / 110 gives 3 columns.
int UiGridLayout::ColumnCount() const {
    if (m_Columns > 0) return m_Columns;
    const RectTransform* rt = GetSceneObject().GetComponent<RectTransform>();
    if (!rt) return 1;
    const float width = rt->GetRect().width - m_PaddingLeft - m_PaddingRight;
    const float pitch = m_CellSize.x + m_Spacing.x;
    if (pitch <= 0.0f) return 1;
    // One more cell fits when the space left holds a cell without its trailing spacing.
    return std::max(1, static_cast<int>(std::floor((width + m_Spacing.x) / pitch)));
}

void UiGridLayout::Apply() {
    const RectTransform* own = GetSceneObject().GetComponent<RectTransform>();
    if (!own) return;
    std::vector<RectTransform*> cells;
    for (SceneObject* child : GetSceneObject().GetChildren()) {
        if (!child->IsActiveSelf() || child->IsDestroyed()) continue;
        if (RectTransform* rt = child->GetComponent<RectTransform>()) cells.push_back(rt);
    }
    // Without cells the column count below would be 0 and the row count would divide by it.
    if (cells.empty()) return;
    // Fewer cells than columns narrow the block, so alignment centres the cells that exist.
    const int columns = std::min(ColumnCount(), static_cast<int>(cells.size()));
    // Rounds up: 7 cells in 3 columns give (7 + 2) / 3 = 3 rows.
    const int rows = (static_cast<int>(cells.size()) + columns - 1) / columns;
    const UiRect rect = own->GetRect();
    const Vec2 block{
        static_cast<float>(columns) * m_CellSize.x + static_cast<float>(columns - 1) * m_Spacing.x,
        static_cast<float>(rows) * m_CellSize.y + static_cast<float>(rows - 1) * m_Spacing.y};
    const Vec2 room{rect.width - m_PaddingLeft - m_PaddingRight,
                    rect.height - m_PaddingTop - m_PaddingBottom};
    // The anchor value is read as row * 3 + column, so 5 means column 2, row 1. Each step moves
    // the block by half the free room.
    const int column = static_cast<int>(m_ChildAlignment) % 3;
    const int row = static_cast<int>(m_ChildAlignment) / 3;
    // Offsets from the top-left corner, x right and y down.
    const float startX = m_PaddingLeft + (room.x - block.x) * 0.5f * static_cast<float>(column);
    const float startY = m_PaddingTop + (room.y - block.y) * 0.5f * static_cast<float>(row);
    for (size_t i = 0; i < cells.size(); ++i) {
        RectTransform* c = cells[i];
        const int r = static_cast<int>(i) / columns, k = static_cast<int>(i) % columns;
        const float left = startX + static_cast<float>(k) * (m_CellSize.x + m_Spacing.x);
        const float top = startY + static_cast<float>(r) * (m_CellSize.y + m_Spacing.y);
        c->SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
        c->m_SizeDelta = m_CellSize;
        // Moves from the cell's corner to the child's pivot; y is negated because anchored
        // positions grow upward. A 100x100 cell at 0,0 with pivot 0.5,0.5 gets 50,-50.
        c->m_AnchoredPosition = {left + m_CellSize.x * c->m_Pivot.x,
                                 -(top + m_CellSize.y * (1.0f - c->m_Pivot.y))};
    }
}

void UiGridLayout::Reflect(FieldVisitor& v) {
    v.Field("m_CellSize", m_CellSize);
    v.Field("m_Spacing", m_Spacing);
    v.Field("m_PaddingLeft", m_PaddingLeft);
    v.Field("m_PaddingRight", m_PaddingRight);
    v.Field("m_PaddingTop", m_PaddingTop);
    v.Field("m_PaddingBottom", m_PaddingBottom);
    v.Field("m_Columns", m_Columns);
    v.Field("m_ChildAlignment", m_ChildAlignment);
}

VELMAR_REGISTER_COMPONENT(UiGridLayout);

}  // namespace velmar
