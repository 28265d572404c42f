// The unlit passes: the sky, sprites, lines, 3D text, particles and the UI, streamed as textured quads.
#include <algorithm>
#include <cmath>

#include "platform/render/camera_math.hpp"
#include "platform/render/gl_renderer_impl.hpp"

namespace velmar {

using gl::Byte;
using gl::Column;
using gl::UnlitVertex;

// The sky after the opaque meshes, at the far plane: only pixels they left uncovered shade it.
void GlRenderer::Impl::SkyPass(const DrawList& list) {
    // Culling stays off after this pass; the triangle and the quads that follow are drawn
    // whichever way they wind.
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glUseProgram(sky.id);
    glUniform3f(sky.top, list.environment.skyTop.r, list.environment.skyTop.g, list.environment.skyTop.b);
    glUniform3f(sky.horizon, list.environment.skyHorizon.r, list.environment.skyHorizon.g,
                list.environment.skyHorizon.b);
    // The array carries no attributes, since the shader works from the vertex index, but a core
    // profile still demands a bound vertex array for a draw.
    glBindVertexArray(skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    glDepthMask(GL_TRUE);
}

// The world's backdrop over the sky, far to near, at the far plane: it fills only pixels the level left.
void GlRenderer::Impl::BackdropPass(const DrawList& list) {
    if (list.backdrops.empty()) return;
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(backdrop.id);
    glUniform1i(backdrop.tex, 0);
    // Zero stands for no texture yet. The first change of texture then flushes an empty list,
    // which does nothing.
    GLuint current = 0;
    for (const BackdropDraw& b : list.backdrops) {
        const GLuint tex = TextureOr(b.texture, whiteTex);
        // Neighbours that share a texture go out in one draw. The list is not regrouped by
        // texture, because blending depends on its far to near order.
        if (tex != current) {
            FlushUnlit(current);
            current = tex;
        }
        // The z of 0 is a placeholder: the backdrop shader ignores it and writes the far plane.
        Quad({b.x0, b.y0, 0}, {b.x1, b.y0, 0}, {b.x1, b.y1, 0}, {b.x0, b.y1, 0}, b.uv, b.tint);
    }
    FlushUnlit(current);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

// Binds the unlit program and sets all its uniforms. Call it before the first FlushUnlit of a
// pass, since the flush draws with whatever program is bound. An alphaCut of 0 keeps faint
// fragments, and a fogAmount of 0 turns fog off.
void GlRenderer::Impl::UseUnlit(const Mat4& vp, float alphaCut, float fogAmount, const DrawList& list) {
    glUseProgram(unlit.id);
    glUniformMatrix4fv(unlit.viewProj, 1, GL_FALSE, vp.m);
    glUniform1i(unlit.tex, 0);
    glUniform1f(unlit.alphaCut, alphaCut);
    glUniform1f(unlit.fogAmount, fogAmount);
    glUniform3f(unlit.cameraPos, cameraPos.x, cameraPos.y, cameraPos.z);
    const Environment& e = list.environment;
    glUniform3f(unlit.fogColor, e.fogColor.r, e.fogColor.g, e.fogColor.b);
    glUniform2f(unlit.fogRange, e.fogStart, e.fogEnd);
}

// Only appends to verts; nothing is drawn until FlushUnlit. Texture, blending and scissor
// therefore apply as they stand at the flush, not at this call.
void GlRenderer::Impl::Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, UvRect uv, Color color) {
    const uint8_t r = Byte(color.r), g = Byte(color.g), bl = Byte(color.b), al = Byte(color.a);
    // a: bottom-left, b: bottom-right, c: top-right, d: top-left; uv v0 is the top row of the picture.
    const UnlitVertex va{a.x, a.y, a.z, uv.u0, uv.v1, r, g, bl, al};
    const UnlitVertex vb{b.x, b.y, b.z, uv.u1, uv.v1, r, g, bl, al};
    const UnlitVertex vc{c.x, c.y, c.z, uv.u1, uv.v0, r, g, bl, al};
    const UnlitVertex vd{d.x, d.y, d.z, uv.u0, uv.v0, r, g, bl, al};
    // Two triangles, abc and acd, share the diagonal from a to c, so a quad costs six vertices and
    // needs no index buffer.
    verts.insert(verts.end(), {va, vb, vc, va, vc, vd});
}

// Draws what has gathered in verts with the bound program and empties it. An empty list returns at
// once, so callers may flush freely on a change of state.
void GlRenderer::Impl::FlushUnlit(GLuint texture, GLenum mode) {
    if (verts.empty()) return;
    glBindVertexArray(unlitVao);
    glBindBuffer(GL_ARRAY_BUFFER, unlitVbo);
    // A full upload gives the buffer new storage, so an earlier draw still reading the old
    // contents need not be waited for.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(UnlitVertex)), verts.data(),
                 GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glDrawArrays(mode, 0, static_cast<GLsizei>(verts.size()));
    ++stats.drawCalls;
    // Clearing keeps the vector's capacity, so later batches seldom allocate.
    verts.clear();
}

// Sprites over the opaque meshes and the sky, blended.
void GlRenderer::Impl::SpritePass(const DrawList& list) {
    // These states are set ahead of the early return because the line, text and particle passes
    // rely on them and do not enable blending themselves.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (list.sprites.empty()) return;
    order.resize(list.sprites.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    // Back to front within each sort order, so translucent edges blend over what is behind them.
    std::vector<float> depth(order.size());
    // Depth is measured along the view direction at the sprite's origin, and worked out once so
    // that the sort only compares numbers.
    for (uint32_t i = 0; i < order.size(); ++i) {
        depth[i] = Dot(Column(list.sprites[i].transform, 3) - cameraPos, cameraForward);
    }
    // The sort order outranks depth: a sprite of order 1 is drawn after one of order 0 even when
    // it is farther away. The stable sort keeps equal sprites in list order, so they do not swap
    // between frames.
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const SpriteDraw& sa = list.sprites[a];
        const SpriteDraw& sb = list.sprites[b];
        if (sa.sortOrder != sb.sortOrder) return sa.sortOrder < sb.sortOrder;
        return depth[a] > depth[b];
    });
    // Fragments with alpha under 0.1 are discarded, so the empty parts of a picture leave no depth
    // behind.
    UseUnlit(viewProj, 0.1f, 1.0f, list);
    GLuint current = 0;
    for (uint32_t i : order) {
        const SpriteDraw& s = list.sprites[i];
        const GLuint tex = TextureOr(s.texture, whiteTex);
        if (tex != current) {
            FlushUnlit(current);
            current = tex;
        }
        // The pivot is a fraction of the size: with width 2 and pivot 0.25 the sprite spans -0.5
        // to 1.5.
        const float x0 = -s.pivot.x * s.size.x, x1 = (1.0f - s.pivot.x) * s.size.x;
        const float y0 = -s.pivot.y * s.size.y, y1 = (1.0f - s.pivot.y) * s.size.y;
        UvRect uv = s.uv;
        // Only the texture coordinates swap, so the picture mirrors inside the same rectangle and
        // an off-centre pivot does not move it.
        if (s.flipX) std::swap(uv.u0, uv.u1);
        Vec3 a, b, c, d;
        if (s.billboard) {
            const Vec3 o = Column(s.transform, 3);
            // A billboard keeps only the position and scale of its transform. The axis lengths
            // drop the rotation, and the sign of a mirrored axis with it.
            const float sx = Column(s.transform, 0).Length(), sy = Column(s.transform, 1).Length();
            const Vec3 r = cameraRight * sx, u = cameraUp * sy;
            a = o + r * x0 + u * y0;
            b = o + r * x1 + u * y0;
            c = o + r * x1 + u * y1;
            d = o + r * x0 + u * y1;
        } else {
            a = s.transform.TransformPoint({x0, y0, 0});
            b = s.transform.TransformPoint({x1, y0, 0});
            c = s.transform.TransformPoint({x1, y1, 0});
            d = s.transform.TransformPoint({x0, y1, 0});
        }
        Quad(a, b, c, d, uv, s.tint);
        ++stats.sprites;
    }
    FlushUnlit(current);
}

// Lines, texts and particles blend over the meshes without writing depth.
void GlRenderer::Impl::LinePass(const DrawList& list) {
    // Depth writes stay off on return; ParticlePass turns them back on.
    glDepthMask(GL_FALSE);
    UseUnlit(viewProj, 0.0f, 1.0f, list);
    for (const LineDraw& l : list.lines) {
        const Vec3* p = &list.linePoints[l.firstPoint];
        const uint32_t n = l.pointCount;
        const float half = l.width * 0.5f;
        // A ribbon facing the camera, with joins shared between segments.
        Vec3 prevL, prevR;
        for (uint32_t i = 0; i < n; ++i) {
            // Inner points take the direction between their two neighbours, end points that of
            // their single segment. For (0,0), (1,0), (1,1) the middle direction is the diagonal,
            // so both segments meet in the same pair of edge points and leave no gap.
            const Vec3 dir = (p[std::min(i + 1, n - 1)] - p[i > 0 ? i - 1 : 0]).Normalized();
            Vec3 side = Cross(dir, p[i] - cameraPos).Normalized();
            // A line running straight at the camera, or neighbours that coincide, gives no
            // sideways direction; the camera's up vector stands in for it.
            if (side.SqrLength() == 0.0f) side = cameraUp;
            const Vec3 left = p[i] + side * half, right = p[i] - side * half;
            // The first point only sets the starting edge, so n points make n - 1 quads and a
            // single point draws nothing.
            if (i > 0) {
                Quad(prevR, right, left, prevL, {}, l.color);
                ++stats.lineSegments;
            }
            prevL = left;
            prevR = right;
        }
    }
    FlushUnlit(whiteTex);
}

GLuint GlRenderer::Impl::FontTexture(GlRenderer& owner) {
    // The flag is set before the attempt, so an invalid font is tried once and not again in each
    // frame. Callers then get 0 and leave their text out.
    if (!fontTried) {
        fontTried = true;
        const Font& f = Font::Default();
        if (f.IsValid()) fontTexture = owner.CreateTexture(f.Atlas(), TextureFilter::Linear);
    }
    return TextureOr(fontTexture, 0);
}

void GlRenderer::Impl::TextPass(const DrawList& list) {
    const GLuint fontTex = FontTexture(*owner);
    if (!fontTex) return;
    glDepthMask(GL_FALSE);
    UseUnlit(viewProj, 0.0f, 1.0f, list);
    const Font& font = Font::Default();
    for (const TextDraw& t : list.texts) {
        // glyphs is a shared scratch list that the next text overwrites, so its quads must be
        // built before moving on.
        font.Layout(t.text, t.size, t.align, glyphs);
        if (glyphs.empty()) continue;
        const Vec2 extent = font.Measure(t.text, t.size);
        const float offsetX =
            t.align == TextAlign::Left ? 0.0f : (t.align == TextAlign::Center ? -extent.x * 0.5f : -extent.x);
        // The block is centred vertically on the transform's origin. With a height of 2 the offset
        // is 1, and a glyph laid out from 0 to 1 lands between 0 and 1 above the origin.
        const float offsetY = extent.y * 0.5f;
        const Vec3 o = Column(t.transform, 3);
        const Vec3 r = t.billboard ? cameraRight * Column(t.transform, 0).Length() : Column(t.transform, 0);
        const Vec3 u = t.billboard ? cameraUp * Column(t.transform, 1).Length() : Column(t.transform, 1);
        for (const Font::PlacedGlyph& g : glyphs) {
            const float gx0 = g.x0 + offsetX, gx1 = g.x1 + offsetX;
            const float gy0 = offsetY - g.y1, gy1 = offsetY - g.y0;  // layout y grows down
            Quad(o + r * gx0 + u * gy0, o + r * gx1 + u * gy0, o + r * gx1 + u * gy1, o + r * gx0 + u * gy1,
                 g.uv, t.color);
            ++stats.textGlyphs;
        }
    }
    FlushUnlit(fontTex);
}

void GlRenderer::Impl::ParticlePass(const DrawList& list) {
    glDepthMask(GL_FALSE);
    UseUnlit(viewProj, 0.0f, 1.0f, list);
    for (const ParticleBatch& b : list.particleBatches) {
        // Additive blending adds to what is there instead of covering it, so the order of such
        // particles does not matter.
        glBlendFunc(GL_SRC_ALPHA, b.blend == BlendMode::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        const GLuint tex = TextureOr(b.texture ? b.texture : dotTexture, whiteTex);
        for (uint32_t k = 0; k < b.count; ++k) {
            const ParticleDraw& pd = list.particles[b.first + k];
            const float h = pd.size * 0.5f;
            const float ang = pd.rotation * kDegToRad;
            // The half size is folded into the turned axes, so the corners are plain sums. At 90
            // degrees r points along the camera's up and u along its left, a counter-clockwise
            // turn.
            const Vec3 r = (cameraRight * std::cos(ang) + cameraUp * std::sin(ang)) * h;
            const Vec3 u = (cameraUp * std::cos(ang) - cameraRight * std::sin(ang)) * h;
            const Vec3 o = pd.position;
            Quad(o - r - u, o + r - u, o + r + u, o - r + u, {}, pd.color);
            ++stats.particles;
        }
        // Flushed per batch, because the next one may change the blend function as well as the
        // texture.
        FlushUnlit(tex);
    }
    // UiPass sets no blend function of its own and would inherit an additive one.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_TRUE);
}

void GlRenderer::Impl::UiPass(const DrawList& list, int width, int height) {
    if (list.ui.empty()) return;
    const Font& font = Font::Default();
    UseUnlit(PixelProjection(width, height), 0.0f, 0.0f, list);
    // Without a depth test the list order alone decides what lies on top.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    GLuint current = 0;
    bool clip = false;
    ScreenRect clipRect;
    // Rounds the rectangle outwards to whole pixels and flips it, as scissor rows count from the
    // bottom. In a window 720 high, y 10.5 with height 20 covers rows 10 to 31 from the top,
    // giving a scissor y of 689 and a height of 21. Negative sizes are held at 0 because GL
    // rejects them.
    const auto applyClip = [&](bool on, ScreenRect rect) {
        if (on) {
            glEnable(GL_SCISSOR_TEST);
            const int x0 = static_cast<int>(std::floor(rect.x));
            const int y1 = static_cast<int>(std::ceil(rect.y + rect.height));
            const int w = std::max(0, static_cast<int>(std::ceil(rect.x + rect.width)) - x0);
            const int h = std::max(0, y1 - static_cast<int>(std::floor(rect.y)));
            glScissor(x0, height - y1, w, h);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
    };
    for (const UiDraw& d : list.ui) {
        const GLuint tex =
            d.kind == UiDraw::Kind::Text ? FontTexture(*owner) : TextureOr(d.texture, whiteTex);
        if (d.kind == UiDraw::Kind::Text && tex == 0) continue;
        if (tex != current || d.clip != clip || (d.clip && !(d.clipRect == clipRect))) {
            // Pending quads belong to the old texture and clip, so they must be drawn before
            // either changes.
            FlushUnlit(current);
            current = tex;
            if (d.clip != clip || (d.clip && !(d.clipRect == clipRect))) {
                clip = d.clip;
                clipRect = d.clipRect;
                applyClip(clip, clipRect);
            }
        }
        if (d.kind == UiDraw::Kind::Triangles) {
            // Indices are expanded into plain vertices, because the flush draws without an index
            // buffer. They count from the start of uiVertices, not from this draw.
            for (uint32_t k = 0; k < d.indexCount; ++k) {
                const UiVertex& v = list.uiVertices[list.uiIndices[d.firstIndex + k]];
                verts.push_back({v.position.x, v.position.y, 0.0f, v.uv.x, v.uv.y, Byte(v.color.r),
                                 Byte(v.color.g), Byte(v.color.b), Byte(v.color.a)});
            }
        } else if (d.kind == UiDraw::Kind::Rect) {
            const ScreenRect& r = d.rect;
            // Pixel space has y down: the quad's "bottom" corners are at y + height.
            Quad({r.x, r.y + r.height, 0}, {r.x + r.width, r.y + r.height, 0}, {r.x + r.width, r.y, 0},
                 {r.x, r.y, 0}, d.uv, d.color);
        } else {
            font.Layout(d.text, d.fontSize, TextAlign::Left, glyphs);
            for (const Font::PlacedGlyph& g : glyphs) {
                const float x0 = d.rect.x + g.x0, x1 = d.rect.x + g.x1;
                const float y0 = d.rect.y + g.y0, y1 = d.rect.y + g.y1;
                Quad({x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}, {x0, y0, 0}, g.uv, d.color);
                ++stats.textGlyphs;
            }
        }
        // Counts list entries, whatever number of quads or triangles they hold.
        ++stats.uiQuads;
    }
    // The last batch still needs its scissor, so it is drawn before the state is restored.
    FlushUnlit(current);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

}  // namespace velmar
