#pragma once
// engine::Painter: the software rasteriser that paints textured, vertex-coloured triangles into
// a Framebuffer. Deterministic by construction: one thread, and every pixel decided by the
// rules below, so the same input gives the same pixels on every machine.
//   Coverage   a pixel is painted when its centre (x + 0.5, y + 0.5) lies inside the triangle;
//              a centre exactly on a left or bottom edge is inside, on a right or top edge
//              outside, so triangles that share an edge never paint a pixel twice.
//   Sampling   nearest texel: the texel whose cell holds the uv at the pixel centre (uv 0..1
//              spans the texture, v up), clamped to the edge. No filtering.
//   Colour     straight (not premultiplied) alpha. The source is texel * vertex colour per
//              channel, divided by 255 and rounded; vertex colours are interpolated in 16.16
//              fixed point. Blending: out = (src * a + dst * (255 - a)) / 255 rounded, out alpha
//              = a + dst alpha * (255 - a) / 255 rounded. Alpha 255 writes the source, 0 skips.
//   Modes      see PaintBlend.
//   Clipping   to a pixel rectangle [x0, x1) x [y0, y1) inside the framebuffer. A scissor
//              (SetScissor) limits the pixels written further without changing any pixel's
//              value: the pixels inside both come out exactly as without the scissor, which is
//              what lets a frame repaint only the rectangles that changed.
//   Addressing clamped to the edge texels, or repeating (SetRepeat: uv wraps around 0..1).
// Fast paths: a quad whose four vertices form an axis-aligned rectangle with one colour and an
// axis-aligned uv mapping is painted as rectangle spans (a solid fill, a texel copy, a glyph
// coverage blend or a general blend, eight pixels a step with AVX2 where the CPU has it, four
// with SSE2 otherwise); other triangles go through the scanline path.
// Texture pixels are converted once per texture version (Texture2D::applyCount) and cached.
// Main thread only.
#include <cstddef>
#include <cstdint>

#include "engine/render/Color32.h"

namespace engine {

class Framebuffer;
class Texture2D;

struct PaintVertex {     // no padding: drawings hash their vertices as bytes
    float x = 0, y = 0;  // framebuffer pixels from the lower-left corner
    Color32 color{};
    float u = 0, v = 0;
};

struct PaintClip {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// How a source pixel (straight alpha a) meets the framebuffer's. Normal is the blend above;
// Additive, Multiply and Screen move the destination towards a result by a: Additive towards
// d + s (saturating), Multiply towards s * d / 255, Screen towards 255 - (255 - s) * (255 - d)
// / 255, the destination's alpha getting what Normal gives it. AddScaled (the world's additive
// shader) adds s * a / 255 rounded per colour channel up to 255 and keeps the destination's
// alpha; Opaque writes the source with alpha 255 whatever its alpha. Normal, AddScaled and
// Opaque take the rectangle fast paths, the others the scanline path.
enum class PaintBlend { Normal = 0, Additive = 1, Multiply = 2, Screen = 3, AddScaled = 4, Opaque = 5 };

// What a recording painter was asked to draw: the pixels it would touch and a digest of the
// triangles, textures (and their versions), clips and modes.
struct PaintRecord {
    PaintClip bounds{};
    std::uint64_t digest = 0;
};

class Painter {
public:
    explicit Painter(Framebuffer& target);

    // Triangles by index; indices out of range drop their triangle. A null texture paints the
    // vertex colours alone. The clip is cut to the framebuffer.
    // Two-colour tinting: with darkColors (one per vertex, alpha unused) a texel's colour goes
    // from the dark colour at 0 to the vertex colour at 255: c = (vertex * t + dark * (255 - t))
    // / 255 rounded, per channel; alpha as above. A black dark colour gives the colours of
    // painting without it. In premultiplied terms: light * texel + dark * (texel alpha - texel).
    // Scanline path only.
    void DrawTriangles(const PaintVertex* vertices, std::size_t vertexCount, const int* indices, std::size_t indexCount,
                       const Texture2D* texture, PaintClip clip, PaintBlend blend = PaintBlend::Normal,
                       const Color32* darkColors = nullptr);
    // The whole framebuffer as a clip.
    PaintClip FullClip() const;

    // Writes go only inside this rectangle too (the whole framebuffer by default).
    void SetScissor(PaintClip scissor) { scissor_ = scissor; }
    void ResetScissor() { scissor_ = FullClip(); }
    // Texture coordinates wrap around instead of clamping to the edge texels.
    void SetRepeat(bool repeat) { repeat_ = repeat; }

    // While recording, draws paint nothing and add to the record instead (renderers that paint
    // themselves are asked what they would paint this way).
    void StartRecording();
    PaintRecord StopRecording();

    // Whether these triangles, drawn with this clip, write an opaque pixel on every pixel of
    // `area` (one axis-aligned quad of opaque colour and texture covering it): what lies below
    // them there never shows. Normal blending.
    bool CoversOpaque(const PaintVertex* vertices, std::size_t vertexCount, const int* indices, std::size_t indexCount,
                      const Texture2D* texture, PaintClip clip, PaintClip area) const;

    // Drops the converted textures (they are also dropped when a texture changes or dies).
    static void ClearTextureCache();

private:
    void Record(const PaintVertex* vertices, std::size_t vertexCount, const int* indices, std::size_t indexCount,
                const Texture2D* texture, const PaintClip& clip, PaintBlend blend, const Color32* darkColors);

    Framebuffer& target_;
    PaintClip scissor_;
    bool repeat_ = false;
    bool recording_ = false;
    bool recordedAny_ = false;
    PaintRecord record_;
};

}  // namespace engine
