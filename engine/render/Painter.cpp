#include "engine/render/Painter.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/render/Framebuffer.h"
#include "engine/render/Texture2D.h"

#include <xxhash.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define PAINTER_AVX2 1
#endif

namespace engine {

namespace {

// ---- pixel arithmetic ------------------------------------------------------------------------

// round(x / 255) for 0 <= x <= 65535.
inline std::uint32_t Div255(std::uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// 16.16 fixed point, held within 2^40 whatever a far-off triangle's planes give, so that
// stepping it across a row of pixels stays inside int64.
inline std::int64_t Fixed(double v) {
    const double f = std::floor(v * 65536.0);
    return f == f ? static_cast<std::int64_t>(std::clamp(f, -1e12, 1e12)) : 0;
}
inline int Clamp(std::int64_t v, int lo, int hi) { return static_cast<int>(std::clamp<std::int64_t>(v, lo, hi)); }
// The first pixel whose centre is at or right of the edge at x. Far-off coordinates are held
// well inside int (callers clip to the framebuffer afterwards); NaN never reaches here.
inline int FirstPixel(double x) { return static_cast<int>(std::ceil(std::clamp(x, -1e9, 1e9) - 0.5)); }

inline bool Finite(const PaintVertex& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.u) && std::isfinite(v.v);
}

// ---- texture cache ---------------------------------------------------------------------------

struct PaintTexture {
    int w = 0, h = 0;
    bool alphaOnly = false;
    bool opaque = true;
    int version = -1;
    std::vector<std::uint32_t> rgba;  // packed like framebuffer pixels; bottom row first
    std::vector<std::uint8_t> alpha;  // alphaOnly textures
};

constexpr std::size_t CACHE_LIMIT = 256;

std::unordered_map<std::int64_t, PaintTexture>& Cache() {
    static std::unordered_map<std::int64_t, PaintTexture> cache;
    return cache;
}

const PaintTexture* Converted(const Texture2D* t) {
    if (!t || t->width() == 0 || t->height() == 0) return nullptr;
    auto& cache = Cache();
    auto it = cache.find(t->GetInstanceID());
    if (it != cache.end() && it->second.version == t->applyCount() && it->second.w == t->width() &&
        it->second.h == t->height())
        return &it->second;
    if (it == cache.end() && cache.size() >= CACHE_LIMIT) cache.clear();
    PaintTexture& p = cache[t->GetInstanceID()];
    p.w = t->width(), p.h = t->height(), p.version = t->applyCount();
    p.alphaOnly = t->format() == TextureFormat::Alpha8;
    const auto& raw = t->GetRawTextureData();
    p.rgba.clear();
    p.alpha.clear();
    if (p.alphaOnly) {
        p.alpha = raw;
        p.opaque = false;
        return &p;
    }
    const std::size_t n = static_cast<std::size_t>(p.w) * p.h;
    p.rgba.resize(n);
    p.opaque = true;
    const int bpp = t->BytesPerPixel();
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* s = &raw[i * bpp];
        const std::uint32_t a = bpp == 4 ? s[3] : 255;
        p.rgba[i] = s[0] | (s[1] << 8) | (s[2] << 16) | (a << 24);
        p.opaque = p.opaque && a == 255;
    }
    return &p;
}

// ---- one span of pixels ----------------------------------------------------------------------

// Pixels as 32-bit words, red in the low byte (the framebuffer's RGBA bytes on a little-endian
// machine, which is every machine this engine builds for).
static_assert(std::endian::native == std::endian::little, "the painter packs RGBA bytes into little-endian words");

inline std::uint32_t Pack(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    return r | (g << 8) | (b << 16) | (a << 24);
}

// Two 8-bit lanes (bits 0-7 and 16-23) at once: round((s * a + d * (255 - a)) / 255) per lane,
// exactly what Div255 gives one channel.
inline std::uint32_t BlendLanes(std::uint32_t s, std::uint32_t d, std::uint32_t a) {
    std::uint32_t t = s * a + d * (255 - a) + 0x00800080u;
    return ((t + ((t >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// Straight-alpha source over; the alpha lane treats the source's alpha channel as 255, which
// gives a + dst alpha * (255 - a) / 255, rounded.
inline std::uint32_t Over(std::uint32_t src, std::uint32_t dst, std::uint32_t a) {
    if (a == 255) return src | 0xFF000000u;
    const std::uint32_t rb = BlendLanes(src & 0x00FF00FFu, dst & 0x00FF00FFu, a);
    const std::uint32_t ga = BlendLanes(((src >> 8) & 0xFFu) | 0x00FF0000u, (dst >> 8) & 0x00FF00FFu, a);
    return rb | (ga << 8);
}

// A pixel of the framebuffer's byte array, read and written whole (memcpy keeps it legal C++ and
// compiles to one load or store).
class Pixel {
public:
    explicit Pixel(std::uint8_t* p) : p_(p) {}
    std::uint32_t Get() const {
        std::uint32_t v;
        std::memcpy(&v, p_, 4);
        return v;
    }
    void Set(std::uint32_t v) const { std::memcpy(p_, &v, 4); }

private:
    std::uint8_t* p_;
};

struct Target {
    std::uint8_t* pixels;
    int width;
    PaintClip scissor;  // already inside the framebuffer
    bool repeat;
    PaintBlend blend;
    Pixel At(int x, int y) const { return Pixel(pixels + (static_cast<std::size_t>(y) * width + x) * 4); }
};

// The texel index along a side of n texels for texel coordinate i: clamped or wrapped.
inline int Address(std::int64_t i, int n, bool repeat) {
    if (!repeat) return Clamp(i, 0, n - 1);
    const std::int64_t m = i % n;
    return static_cast<int>(m < 0 ? m + n : m);
}

// dst + src * a / 255 rounded per colour channel, up to 255; dst alpha kept.
inline std::uint32_t AddScaled(std::uint32_t src, std::uint32_t dst, std::uint32_t a) {
    std::uint32_t out = dst & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t c = ((dst >> shift) & 0xFF) + Div255(((src >> shift) & 0xFF) * a);
        out |= std::min<std::uint32_t>(c, 255) << shift;
    }
    return out;
}

// Additive, Multiply and Screen: the result of the mode at full alpha, then Over by a.
inline void BlendMode(Pixel d, PaintBlend mode, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    if (a == 0) return;
    const std::uint32_t dst = d.Get();
    const std::uint32_t dr = dst & 0xFF, dg = (dst >> 8) & 0xFF, db = (dst >> 16) & 0xFF;
    std::uint32_t rr, rg, rb;
    switch (mode) {
        case PaintBlend::Additive:
            rr = std::min<std::uint32_t>(255, dr + r), rg = std::min<std::uint32_t>(255, dg + g),
            rb = std::min<std::uint32_t>(255, db + b);
            break;
        case PaintBlend::Multiply: rr = Div255(r * dr), rg = Div255(g * dg), rb = Div255(b * db); break;
        default:
            rr = 255 - Div255((255 - r) * (255 - dr)), rg = 255 - Div255((255 - g) * (255 - dg)),
            rb = 255 - Div255((255 - b) * (255 - db));
            break;
    }
    d.Set(Over(Pack(rr, rg, rb, 0), dst, a));
}

inline void Blend(Pixel d, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a, PaintBlend mode) {
    switch (mode) {
        case PaintBlend::Normal:
            if (a != 0) d.Set(Over(Pack(r, g, b, 0), d.Get(), a));
            return;
        case PaintBlend::Opaque: d.Set(Pack(r, g, b, 255)); return;
        case PaintBlend::AddScaled:
            if (a != 0) d.Set(AddScaled(Pack(r, g, b, 0), d.Get(), a));
            return;
        default: BlendMode(d, mode, r, g, b, a); return;
    }
}

// The modes the rectangle spans take (the others go through the scanline path).
inline bool SpanMode(PaintBlend mode) {
    return mode == PaintBlend::Normal || mode == PaintBlend::Opaque || mode == PaintBlend::AddScaled;
}

// A rectangle [x0, x1) x [y0, y1) of one colour with uv linear in x and y. The texel
// coordinates are worked out from the clipped rectangle's first pixel; the scissor then picks
// the pixels written, [sx0, sx1) x [sy0, sy1), stepping to them from there.
struct RectJob {
    int x0, x1, y0, y1;
    int sx0, sx1, sy0, sy1;
    Color32 c;
    std::int64_t u0, du;  // texel x in 16.16 at the first pixel centre, and per pixel
    double vAt0, dv;      // texel y at the first row's centre, and per row
};

// Blends n source pixels (straight alpha in their top byte) over dst. Same arithmetic as Over,
// eight pixels a step with AVX2, four with SSE2 (every x86-64); a step whose eight sources are
// all transparent is skipped and one whose sources are all opaque is copied.
#if defined(PAINTER_AVX2)
// Four pixels per 128-bit half as 16-bit lanes; a broadcast per pixel, the source's alpha lane 255.
__attribute__((target("avx2"), always_inline)) inline __m256i BlendWide(__m256i s, __m256i d) {
    const __m256i round = _mm256_set1_epi16(128), full = _mm256_set1_epi16(255);
    const __m256i alphaLane = _mm256_set_epi16(255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0);
    const __m256i colourLanes = _mm256_set_epi16(0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1);
    const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
    s = _mm256_or_si256(_mm256_and_si256(s, colourLanes), alphaLane);
    const __m256i t = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(s, a), _mm256_mullo_epi16(d, _mm256_sub_epi16(full, a))), round);
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}

__attribute__((target("avx2"))) int OverSpanAvx2(std::uint8_t* dst, const std::uint32_t* src, int n) {
    int i = 0;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaBytes = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i alpha = _mm256_and_si256(s, alphaBytes);
        if (_mm256_testz_si256(alpha, alpha)) continue;
        auto* out = reinterpret_cast<__m256i*>(dst + static_cast<std::size_t>(i) * 4);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, alphaBytes)) == -1) {
            _mm256_storeu_si256(out, s);
            continue;
        }
        const __m256i d = _mm256_loadu_si256(out);
        const __m256i lo = BlendWide(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero));
        const __m256i hi = BlendWide(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero));
        _mm256_storeu_si256(out, _mm256_packus_epi16(lo, hi));
    }
    return i;
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

void OverSpan(std::uint8_t* dst, const std::uint32_t* src, int n) {
    int i = 0;
#if defined(PAINTER_AVX2)
    if (HasAvx2()) i = OverSpanAvx2(dst, src, n);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), round = _mm_set1_epi16(128), full = _mm_set1_epi16(255);
    const __m128i alphaLane = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const __m128i colourLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    auto two = [&](__m128i s, __m128i d) {
        // s, d: two pixels as 16-bit lanes. a broadcast per pixel; the source's alpha lane is 255.
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
        s = _mm_or_si128(_mm_and_si128(s, colourLanes), alphaLane);
        __m128i t =
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, _mm_sub_epi16(full, a))), round);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + static_cast<std::size_t>(i) * 4));
        const __m128i lo = two(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = two(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + static_cast<std::size_t>(i) * 4), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) {
        const Pixel d(dst + static_cast<std::size_t>(i) * 4);
        const std::uint32_t a = src[i] >> 24;
        if (a) d.Set(Over(src[i] & 0x00FFFFFFu, d.Get(), a));
    }
}

// n source pixels onto dst in the target's blend mode.
void BlendSpan(const Target& t, std::uint8_t* dst, const std::uint32_t* src, int n) {
    if (t.blend == PaintBlend::Normal) {
        OverSpan(dst, src, n);
        return;
    }
    for (int i = 0; i < n; ++i) {
        const Pixel d(dst + static_cast<std::size_t>(i) * 4);
        const std::uint32_t a = src[i] >> 24;
        if (t.blend == PaintBlend::Opaque) {
            d.Set(src[i] | 0xFF000000u);
        } else if (a) {
            d.Set(AddScaled(src[i] & 0x00FFFFFFu, d.Get(), a));
        }
    }
}

// A row of source pixels for OverSpan, reused between calls.
std::vector<std::uint32_t>& SpanBuffer(int n) {
    static std::vector<std::uint32_t> buffer;
    if (buffer.size() < static_cast<std::size_t>(n)) buffer.resize(static_cast<std::size_t>(n));
    return buffer;
}

void FillSolid(const Target& t, const RectJob& j) {
    if (j.c.a == 0 && t.blend != PaintBlend::Opaque) return;
    const int n = j.sx1 - j.sx0;
    const std::uint32_t src = Pack(j.c.r, j.c.g, j.c.b, j.c.a);
    auto& row = SpanBuffer(n);
    std::fill(row.begin(), row.begin() + n, src);
    for (int y = j.sy0; y < j.sy1; ++y) {
        std::uint8_t* d = t.pixels + (static_cast<std::size_t>(y) * t.width + j.sx0) * 4;
        if (j.c.a == 255 && t.blend != PaintBlend::AddScaled) {
            std::memcpy(d, row.data(), static_cast<std::size_t>(n) * 4);
        } else {
            BlendSpan(t, d, row.data(), n);
        }
    }
}

int TexelRow(const RectJob& j, int y, int h, bool repeat) {
    const double v = std::floor(j.vAt0 + (y - j.y0) * j.dv);
    if (v != v) return 0;
    return Address(static_cast<std::int64_t>(std::clamp(v, -1e15, 1e15)), h, repeat);
}

// Every row samples the same texel columns: work them out once, for the scissored pixels.
void TexelColumns(const RectJob& j, int w, bool repeat, std::vector<int>& cols) {
    cols.resize(static_cast<std::size_t>(j.sx1 - j.sx0));
    std::int64_t u = j.u0 + static_cast<std::int64_t>(j.sx0 - j.x0) * j.du;
    for (auto& c : cols) c = Address(u >> 16, w, repeat), u += j.du;
}

// One row of source pixels: texels (times the colour unless it is opaque white) or glyph
// coverage (the colour with coverage times its alpha).
void SourceRow(const RectJob& j, const PaintTexture& tex, std::size_t rowStart, const std::vector<int>& cols,
               std::uint32_t* out) {
    const int n = j.sx1 - j.sx0;
    if (tex.alphaOnly) {
        const std::uint8_t* row = tex.alpha.data() + rowStart;
        const std::uint32_t tint = Pack(j.c.r, j.c.g, j.c.b, 0);
        for (int i = 0; i < n; ++i) out[i] = tint | (Div255(row[cols[i]] * j.c.a) << 24);
        return;
    }
    const std::uint32_t* row = tex.rgba.data() + rowStart;
    if (j.c == Color32(255, 255, 255, 255)) {
        for (int i = 0; i < n; ++i) out[i] = row[cols[i]];
        return;
    }
    for (int i = 0; i < n; ++i) {
        const std::uint32_t s = row[cols[i]];
        out[i] = Pack(Div255((s & 0xFF) * j.c.r), Div255(((s >> 8) & 0xFF) * j.c.g), Div255(((s >> 16) & 0xFF) * j.c.b),
                      Div255((s >> 24) * j.c.a));
    }
}

void FillTextured(const Target& t, const RectJob& j, const PaintTexture& tex) {
    static std::vector<int> cols;
    TexelColumns(j, tex.w, t.repeat, cols);
    const int n = j.sx1 - j.sx0;
    auto& src = SpanBuffer(n);
    const bool copy =
        !tex.alphaOnly && tex.opaque && j.c == Color32(255, 255, 255, 255) && t.blend != PaintBlend::AddScaled;
    std::size_t lastRow = SIZE_MAX;
    for (int y = j.sy0; y < j.sy1; ++y) {
        const std::size_t rowStart = static_cast<std::size_t>(TexelRow(j, y, tex.h, t.repeat)) * tex.w;
        // Stretched images repeat texel rows: the source row is made once for each.
        if (rowStart != lastRow) SourceRow(j, tex, rowStart, cols, src.data());
        lastRow = rowStart;
        std::uint8_t* d = t.pixels + (static_cast<std::size_t>(y) * t.width + j.sx0) * 4;
        if (copy) {
            std::memcpy(d, src.data(), static_cast<std::size_t>(n) * 4);
        } else {
            BlendSpan(t, d, src.data(), n);
        }
    }
}

enum class QuadShape { NotRect, Empty, Rect };

// Four vertices in quad order (lower-left, upper-left, upper-right, lower-right or any rotation
// of an axis-aligned rectangle), one colour, u depending on x only and v on y only: the pixel
// rectangle and texel mapping it paints, cut to the clip.
QuadShape RectOfQuad(const PaintVertex* const q[4], const PaintTexture* tex, const PaintClip& clip, RectJob& j) {
    for (int k = 1; k < 4; ++k)
        if (!(q[k]->color == q[0]->color)) return QuadShape::NotRect;
    const PaintVertex& a = *q[0];
    const PaintVertex& c = *q[2];
    const PaintVertex& b = *q[1];
    const PaintVertex& d = *q[3];
    // Opposite corners a, c; b and d share one coordinate with each.
    const bool bVertical = b.x == a.x && b.y == c.y && d.x == c.x && d.y == a.y;
    const bool bHorizontal = b.y == a.y && b.x == c.x && d.y == c.y && d.x == a.x;
    if (!bVertical && !bHorizontal) return QuadShape::NotRect;
    if (bVertical && !(b.u == a.u && b.v == c.v && d.u == c.u && d.v == a.v)) return QuadShape::NotRect;
    if (bHorizontal && !(b.v == a.v && b.u == c.u && d.v == c.v && d.u == a.u)) return QuadShape::NotRect;
    if (a.x == c.x || a.y == c.y) return QuadShape::Empty;  // no area: nothing to paint
    const PaintVertex& lo = a.x < c.x ? a : c;
    const PaintVertex& hi = a.x < c.x ? c : a;
    const PaintVertex& bottom = a.y < c.y ? a : c;
    const PaintVertex& top = a.y < c.y ? c : a;
    j = RectJob{};
    j.x0 = std::max(FirstPixel(lo.x), clip.x0), j.x1 = std::min(FirstPixel(hi.x), clip.x1);
    j.y0 = std::max(FirstPixel(bottom.y), clip.y0), j.y1 = std::min(FirstPixel(top.y), clip.y1);
    if (j.x0 >= j.x1 || j.y0 >= j.y1) return QuadShape::Empty;
    j.c = a.color;
    if (tex) {
        const double du = (static_cast<double>(hi.u) - lo.u) / (static_cast<double>(hi.x) - lo.x) * tex->w;
        const double dv = (static_cast<double>(top.v) - bottom.v) / (static_cast<double>(top.y) - bottom.y) * tex->h;
        j.u0 = Fixed(lo.u * static_cast<double>(tex->w) + (j.x0 + 0.5 - lo.x) * du);
        j.du = Fixed(du);
        j.vAt0 = bottom.v * static_cast<double>(tex->h) + (j.y0 + 0.5 - bottom.y) * dv;
        j.dv = dv;
    }
    return QuadShape::Rect;
}

bool PaintRectQuad(const Target& t, const PaintVertex* const q[4], const PaintTexture* tex, const PaintClip& clip) {
    RectJob j;
    const QuadShape shape = RectOfQuad(q, tex, clip, j);
    if (shape != QuadShape::Rect) return shape == QuadShape::Empty;
    j.sx0 = std::max(j.x0, t.scissor.x0), j.sx1 = std::min(j.x1, t.scissor.x1);
    j.sy0 = std::max(j.y0, t.scissor.y0), j.sy1 = std::min(j.y1, t.scissor.y1);
    if (j.sx0 >= j.sx1 || j.sy0 >= j.sy1) return true;
    if (tex) {
        FillTextured(t, j, *tex);
    } else {
        FillSolid(t, j);
    }
    return true;
}

// ---- general triangles -----------------------------------------------------------------------

struct Plane {
    double dx = 0, dy = 0, at0 = 0;  // value = at0 + dx * (x - x0) + dy * (y - y0)
};

Plane MakePlane(const PaintVertex& p0, const PaintVertex& p1, const PaintVertex& p2, double a0, double a1, double a2,
                double det) {
    const double e1x = p1.x - p0.x, e1y = p1.y - p0.y, e2x = p2.x - p0.x, e2y = p2.y - p0.y;
    Plane p;
    p.dx = ((a1 - a0) * e2y - (a2 - a0) * e1y) / det;
    p.dy = ((a2 - a0) * e1x - (a1 - a0) * e2x) / det;
    p.at0 = a0;
    return p;
}

// x where the edge from a to b (a lower) crosses y.
inline double EdgeX(const PaintVertex& a, const PaintVertex& b, double y) {
    return a.x + (y - a.y) * (static_cast<double>(b.x) - a.x) / (static_cast<double>(b.y) - a.y);
}

// kTintBlack: d0..d2 are the corners' dark colours, which the texel's colour leaves showing
// (c = light * texel + dark * (255 - texel), per channel).
template <bool kTintBlack>
void PaintTriangle(const Target& t, const PaintVertex& v0, const PaintVertex& v1, const PaintVertex& v2,
                   const PaintTexture* tex, const PaintClip& clip, const Color32* d0 = nullptr,
                   const Color32* d1 = nullptr, const Color32* d2 = nullptr) {
    const double det = (static_cast<double>(v1.x) - v0.x) * (static_cast<double>(v2.y) - v0.y) -
                       (static_cast<double>(v2.x) - v0.x) * (static_cast<double>(v1.y) - v0.y);
    if (!(std::fabs(det) > 1e-12)) return;
    const PaintVertex* s[3] = {&v0, &v1, &v2};
    std::sort(s, s + 3,
              [](const PaintVertex* a, const PaintVertex* b) { return a->y < b->y || (a->y == b->y && a->x < b->x); });
    const double tw = tex ? tex->w : 0, th = tex ? tex->h : 0;
    const Plane pr = MakePlane(v0, v1, v2, v0.color.r, v1.color.r, v2.color.r, det);
    const Plane pg = MakePlane(v0, v1, v2, v0.color.g, v1.color.g, v2.color.g, det);
    const Plane pb = MakePlane(v0, v1, v2, v0.color.b, v1.color.b, v2.color.b, det);
    const Plane pa = MakePlane(v0, v1, v2, v0.color.a, v1.color.a, v2.color.a, det);
    const Plane pu = MakePlane(v0, v1, v2, v0.u * tw, v1.u * tw, v2.u * tw, det);
    const Plane pv = MakePlane(v0, v1, v2, v0.v * th, v1.v * th, v2.v * th, det);
    Plane kr, kg, kb;
    if constexpr (kTintBlack) {
        kr = MakePlane(v0, v1, v2, d0->r, d1->r, d2->r, det);
        kg = MakePlane(v0, v1, v2, d0->g, d1->g, d2->g, det);
        kb = MakePlane(v0, v1, v2, d0->b, d1->b, d2->b, det);
    }
    // Rows and each row's first pixel come from the clip; the scissor only skips pixels.
    const int yStart = std::max({FirstPixel(s[0]->y), clip.y0, t.scissor.y0});
    const int yEnd = std::min({FirstPixel(s[2]->y), clip.y1, t.scissor.y1});
    for (int y = yStart; y < yEnd; ++y) {
        const double yc = y + 0.5;
        double xa = EdgeX(*s[0], *s[2], yc);
        double xb = yc < s[1]->y ? EdgeX(*s[0], *s[1], yc) : EdgeX(*s[1], *s[2], yc);
        if (xa > xb) std::swap(xa, xb);
        const int x0 = std::max(FirstPixel(xa), clip.x0), x1 = std::min(FirstPixel(xb), clip.x1);
        const int sx0 = std::max(x0, t.scissor.x0), sx1 = std::min(x1, t.scissor.x1);
        if (sx0 >= sx1) continue;
        const double cx = x0 + 0.5 - v0.x, cy = yc - v0.y;
        const std::int64_t skip = sx0 - x0;
        auto start = [&](const Plane& p) { return Fixed(p.at0 + p.dx * cx + p.dy * cy) + skip * Fixed(p.dx); };
        std::int64_t r = start(pr), g = start(pg), b = start(pb), a = start(pa), u = start(pu), v = start(pv);
        const std::int64_t dr = Fixed(pr.dx), dg = Fixed(pg.dx), db = Fixed(pb.dx), da = Fixed(pa.dx),
                           du = Fixed(pu.dx), dv = Fixed(pv.dx);
        [[maybe_unused]] std::int64_t kr0 = 0, kg0 = 0, kb0 = 0, dkr = 0, dkg = 0, dkb = 0;
        if constexpr (kTintBlack) {
            kr0 = start(kr), kg0 = start(kg), kb0 = start(kb);
            dkr = Fixed(kr.dx), dkg = Fixed(kg.dx), dkb = Fixed(kb.dx);
        }
        for (int x = sx0; x < sx1; ++x, r += dr, g += dg, b += db, a += da, u += du, v += dv) {
            std::uint32_t cr = Clamp(r >> 16, 0, 255), cg = Clamp(g >> 16, 0, 255), cb = Clamp(b >> 16, 0, 255),
                          ca = Clamp(a >> 16, 0, 255);
            if (tex) {
                const std::size_t texel = static_cast<std::size_t>(Address(v >> 16, tex->h, t.repeat)) * tex->w +
                                          Address(u >> 16, tex->w, t.repeat);
                if (tex->alphaOnly) {
                    ca = Div255(tex->alpha[texel] * ca);
                } else if constexpr (kTintBlack) {
                    const std::uint32_t s4 = tex->rgba[texel];
                    const std::uint32_t sr = s4 & 0xFF, sg = (s4 >> 8) & 0xFF, sb = (s4 >> 16) & 0xFF;
                    cr = Div255(sr * cr + (255 - sr) * Clamp(kr0 >> 16, 0, 255));
                    cg = Div255(sg * cg + (255 - sg) * Clamp(kg0 >> 16, 0, 255));
                    cb = Div255(sb * cb + (255 - sb) * Clamp(kb0 >> 16, 0, 255));
                    ca = Div255((s4 >> 24) * ca);
                } else {
                    const std::uint32_t s4 = tex->rgba[texel];
                    cr = Div255((s4 & 0xFF) * cr), cg = Div255(((s4 >> 8) & 0xFF) * cg),
                    cb = Div255(((s4 >> 16) & 0xFF) * cb), ca = Div255((s4 >> 24) * ca);
                }
            }
            if constexpr (kTintBlack) kr0 += dkr, kg0 += dkg, kb0 += dkb;
            Blend(t.At(x, y), cr, cg, cb, ca, t.blend);
        }
    }
}

}  // namespace

Painter::Painter(Framebuffer& target) : target_(target), scissor_(FullClip()) {}

PaintClip Painter::FullClip() const { return {0, 0, target_.width(), target_.height()}; }

void Painter::DrawTriangles(const PaintVertex* vertices, std::size_t vertexCount, const int* indices,
                            std::size_t indexCount, const Texture2D* texture, PaintClip clip, PaintBlend blend,
                            const Color32* darkColors) {
    clip.x0 = std::max(clip.x0, 0), clip.y0 = std::max(clip.y0, 0);
    clip.x1 = std::min(clip.x1, target_.width()), clip.y1 = std::min(clip.y1, target_.height());
    if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1 || !vertices || !indices) return;
    PaintClip scissor = scissor_;
    scissor.x0 = std::max(scissor.x0, 0), scissor.y0 = std::max(scissor.y0, 0);
    scissor.x1 = std::min(scissor.x1, target_.width()), scissor.y1 = std::min(scissor.y1, target_.height());
    if (scissor.x0 >= scissor.x1 || scissor.y0 >= scissor.y1) return;
    if (recording_) {
        Record(vertices, vertexCount, indices, indexCount, texture, clip, blend, darkColors);
        return;
    }
    const PaintTexture* tex = Converted(texture);
    const Target t{target_.data(), target_.width(), scissor, repeat_, blend};
    // Indices out of range and vertices that are not finite numbers drop their triangle.
    auto valid = [&](int i) { return i >= 0 && static_cast<std::size_t>(i) < vertexCount && Finite(vertices[i]); };
    if (darkColors) {
        for (std::size_t i = 0; i + 2 < indexCount; i += 3) {
            const int* x = indices + i;
            if (valid(x[0]) && valid(x[1]) && valid(x[2]))
                PaintTriangle<true>(t, vertices[x[0]], vertices[x[1]], vertices[x[2]], tex, clip, &darkColors[x[0]],
                                    &darkColors[x[1]], &darkColors[x[2]]);
        }
        return;
    }
    for (std::size_t i = 0; i + 2 < indexCount;) {
        const int* x = indices + i;
        // Two triangles (a, b, c), (c, d, a): one quad, maybe a rectangle.
        if (SpanMode(blend) && i + 5 < indexCount && x[3] == x[2] && x[5] == x[0] && valid(x[0]) && valid(x[1]) &&
            valid(x[2]) && valid(x[4])) {
            const PaintVertex* q[4] = {&vertices[x[0]], &vertices[x[1]], &vertices[x[2]], &vertices[x[4]]};
            if (PaintRectQuad(t, q, tex, clip)) {
                i += 6;
                continue;
            }
        }
        if (valid(x[0]) && valid(x[1]) && valid(x[2]))
            PaintTriangle<false>(t, vertices[x[0]], vertices[x[1]], vertices[x[2]], tex, clip);
        i += 3;
    }
}

bool Painter::CoversOpaque(const PaintVertex* vertices, std::size_t vertexCount, const int* indices,
                           std::size_t indexCount, const Texture2D* texture, PaintClip clip, PaintClip area) const {
    if (!vertices || !indices || indexCount != 6 || area.x0 >= area.x1 || area.y0 >= area.y1) return false;
    const int* x = indices;
    if (x[3] != x[2] || x[5] != x[0]) return false;
    for (int k : {0, 1, 2, 4})
        if (x[k] < 0 || static_cast<std::size_t>(x[k]) >= vertexCount || !Finite(vertices[x[k]])) return false;
    const PaintTexture* tex = texture ? Converted(texture) : nullptr;
    if (texture && (!tex || tex->alphaOnly || !tex->opaque)) return false;
    const PaintVertex* q[4] = {&vertices[x[0]], &vertices[x[1]], &vertices[x[2]], &vertices[x[4]]};
    clip.x0 = std::max(clip.x0, 0), clip.y0 = std::max(clip.y0, 0);
    clip.x1 = std::min(clip.x1, target_.width()), clip.y1 = std::min(clip.y1, target_.height());
    RectJob j;
    if (RectOfQuad(q, tex, clip, j) != QuadShape::Rect || j.c.a != 255) return false;
    return j.x0 <= area.x0 && j.y0 <= area.y0 && j.x1 >= area.x1 && j.y1 >= area.y1;
}

void Painter::StartRecording() {
    recording_ = true;
    recordedAny_ = false;
    record_ = PaintRecord{};
}

PaintRecord Painter::StopRecording() {
    recording_ = false;
    return record_;
}

void Painter::Record(const PaintVertex* vertices, std::size_t vertexCount, const int* indices, std::size_t indexCount,
                     const Texture2D* texture, const PaintClip& clip, PaintBlend blend, const Color32* darkColors) {
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (std::size_t i = 0; i < indexCount; ++i) {
        const int k = indices[i];
        if (k < 0 || static_cast<std::size_t>(k) >= vertexCount || !Finite(vertices[k])) continue;
        x0 = std::min(x0, vertices[k].x), y0 = std::min(y0, vertices[k].y);
        x1 = std::max(x1, vertices[k].x), y1 = std::max(y1, vertices[k].y);
    }
    std::uint64_t h = XXH3_64bits_withSeed(vertices, vertexCount * sizeof(PaintVertex), record_.digest);
    h = XXH3_64bits_withSeed(indices, indexCount * sizeof(int), h);
    if (darkColors) h = XXH3_64bits_withSeed(darkColors, vertexCount * sizeof(Color32), h ^ 0x7469);
    const std::int64_t state[] = {texture ? texture->GetInstanceID() : 0,
                                  texture ? texture->applyCount() : 0,
                                  clip.x0,
                                  clip.y0,
                                  clip.x1,
                                  clip.y1,
                                  static_cast<std::int64_t>(blend),
                                  repeat_};
    record_.digest = XXH3_64bits_withSeed(state, sizeof state, h);
    if (!(x0 <= x1 && y0 <= y1)) return;
    auto pixel = [](float v) { return static_cast<int>(std::clamp(std::floor(v), -1e9f, 1e9f)); };
    PaintClip b{std::max(pixel(x0) - 1, clip.x0), std::max(pixel(y0) - 1, clip.y0), std::min(pixel(x1) + 2, clip.x1),
                std::min(pixel(y1) + 2, clip.y1)};
    if (b.x0 >= b.x1 || b.y0 >= b.y1) return;
    if (recordedAny_) {
        b = {std::min(b.x0, record_.bounds.x0), std::min(b.y0, record_.bounds.y0), std::max(b.x1, record_.bounds.x1),
             std::max(b.y1, record_.bounds.y1)};
    }
    record_.bounds = b;
    recordedAny_ = true;
}

void Painter::ClearTextureCache() { Cache().clear(); }

}  // namespace engine
