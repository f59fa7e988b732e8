#include "engine/render/Painter.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/render/Framebuffer.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

// ---- pixel arithmetic ------------------------------------------------------------------------

// round(x / 255) for 0 <= x <= 65535.
inline std::uint32_t Div255(std::uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

inline void Blend(std::uint8_t* d, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    if (a == 0) return;
    if (a == 255) {
        d[0] = static_cast<std::uint8_t>(r), d[1] = static_cast<std::uint8_t>(g), d[2] = static_cast<std::uint8_t>(b), d[3] = 255;
        return;
    }
    const std::uint32_t ia = 255 - a;
    d[0] = static_cast<std::uint8_t>(Div255(r * a + d[0] * ia));
    d[1] = static_cast<std::uint8_t>(Div255(g * a + d[1] * ia));
    d[2] = static_cast<std::uint8_t>(Div255(b * a + d[2] * ia));
    d[3] = static_cast<std::uint8_t>(a + Div255(d[3] * ia));
}

inline std::int64_t Fixed(double v) { return static_cast<std::int64_t>(std::floor(v * 65536.0)); }
inline int Clamp(std::int64_t v, int lo, int hi) { return static_cast<int>(std::clamp<std::int64_t>(v, lo, hi)); }
// The first pixel whose centre is at or right of the edge at x.
inline int FirstPixel(double x) { return static_cast<int>(std::ceil(x - 0.5)); }

// ---- texture cache ---------------------------------------------------------------------------

struct PaintTexture {
    int w = 0, h = 0;
    bool alphaOnly = false;
    bool opaque = true;
    int version = -1;
    std::vector<std::uint8_t> texels;  // RGBA, or A for alphaOnly; bottom row first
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
    if (p.alphaOnly) {
        p.texels = raw;
        p.opaque = false;
        return &p;
    }
    const std::size_t n = static_cast<std::size_t>(p.w) * p.h;
    p.texels.resize(n * 4);
    p.opaque = true;
    const int bpp = t->BytesPerPixel();
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* s = &raw[i * bpp];
        std::uint8_t* d = &p.texels[i * 4];
        d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = bpp == 4 ? s[3] : 255;
        p.opaque = p.opaque && d[3] == 255;
    }
    return &p;
}

// ---- one span of pixels ----------------------------------------------------------------------

struct Target {
    std::uint8_t* pixels;
    int width;
    std::uint8_t* Row(int y) const { return pixels + static_cast<std::size_t>(y) * width * 4; }
};

// A rectangle [x0, x1) x [y0, y1) of one colour with uv linear in x and y.
struct RectJob {
    int x0, x1, y0, y1;
    Color32 c;
    std::int64_t u0, du;  // texel x in 16.16 at the first pixel centre, and per pixel
    double vAt0, dv;      // texel y at the first row's centre, and per row
};

void FillSolid(const Target& t, const RectJob& j) {
    for (int y = j.y0; y < j.y1; ++y) {
        std::uint8_t* d = t.Row(y) + j.x0 * 4;
        for (int x = j.x0; x < j.x1; ++x, d += 4) Blend(d, j.c.r, j.c.g, j.c.b, j.c.a);
    }
}

int TexelRow(const RectJob& j, int y, int h) { return Clamp(static_cast<std::int64_t>(std::floor(j.vAt0 + (y - j.y0) * j.dv)), 0, h - 1); }

void FillTextured(const Target& t, const RectJob& j, const PaintTexture& tex) {
    const bool plain = j.c == Color32(255, 255, 255, 255);
    for (int y = j.y0; y < j.y1; ++y) {
        const std::uint8_t* row = tex.texels.data() + static_cast<std::size_t>(TexelRow(j, y, tex.h)) * tex.w * (tex.alphaOnly ? 1 : 4);
        std::uint8_t* d = t.Row(y) + j.x0 * 4;
        std::int64_t u = j.u0;
        if (tex.alphaOnly) {
            for (int x = j.x0; x < j.x1; ++x, d += 4, u += j.du) {
                const std::uint32_t cov = row[Clamp(u >> 16, 0, tex.w - 1)];
                if (cov) Blend(d, j.c.r, j.c.g, j.c.b, Div255(cov * j.c.a));
            }
        } else if (plain && tex.opaque) {
            for (int x = j.x0; x < j.x1; ++x, d += 4, u += j.du) {
                const std::uint8_t* s = row + Clamp(u >> 16, 0, tex.w - 1) * 4;
                d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
            }
        } else {
            for (int x = j.x0; x < j.x1; ++x, d += 4, u += j.du) {
                const std::uint8_t* s = row + Clamp(u >> 16, 0, tex.w - 1) * 4;
                Blend(d, Div255(s[0] * j.c.r), Div255(s[1] * j.c.g), Div255(s[2] * j.c.b), Div255(s[3] * j.c.a));
            }
        }
    }
}

// Four vertices in quad order (lower-left, upper-left, upper-right, lower-right or any rotation
// of an axis-aligned rectangle), one colour, u depending on x only and v on y only.
bool PaintRectQuad(const Target& t, const PaintVertex* q[4], const PaintTexture* tex, const PaintClip& clip) {
    for (int k = 1; k < 4; ++k)
        if (!(q[k]->color == q[0]->color)) return false;
    const PaintVertex& a = *q[0];
    const PaintVertex& c = *q[2];
    const PaintVertex& b = *q[1];
    const PaintVertex& d = *q[3];
    // Opposite corners a, c; b and d share one coordinate with each.
    const bool bVertical = b.x == a.x && b.y == c.y && d.x == c.x && d.y == a.y;
    const bool bHorizontal = b.y == a.y && b.x == c.x && d.y == c.y && d.x == a.x;
    if (!bVertical && !bHorizontal) return false;
    if (bVertical && !(b.u == a.u && b.v == c.v && d.u == c.u && d.v == a.v)) return false;
    if (bHorizontal && !(b.v == a.v && b.u == c.u && d.v == c.v && d.u == a.u)) return false;
    if (a.x == c.x || a.y == c.y) return true;  // no area: nothing to paint
    const PaintVertex& lo = a.x < c.x ? a : c;
    const PaintVertex& hi = a.x < c.x ? c : a;
    const PaintVertex& bottom = a.y < c.y ? a : c;
    const PaintVertex& top = a.y < c.y ? c : a;
    RectJob j{};
    j.x0 = std::max(FirstPixel(lo.x), clip.x0), j.x1 = std::min(FirstPixel(hi.x), clip.x1);
    j.y0 = std::max(FirstPixel(bottom.y), clip.y0), j.y1 = std::min(FirstPixel(top.y), clip.y1);
    if (j.x0 >= j.x1 || j.y0 >= j.y1) return true;
    j.c = a.color;
    if (tex) {
        const double du = (static_cast<double>(hi.u) - lo.u) / (static_cast<double>(hi.x) - lo.x) * tex->w;
        const double dv = (static_cast<double>(top.v) - bottom.v) / (static_cast<double>(top.y) - bottom.y) * tex->h;
        j.u0 = Fixed(lo.u * static_cast<double>(tex->w) + (j.x0 + 0.5 - lo.x) * du);
        j.du = Fixed(du);
        j.vAt0 = bottom.v * static_cast<double>(tex->h) + (j.y0 + 0.5 - bottom.y) * dv;
        j.dv = dv;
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

void PaintTriangle(const Target& t, const PaintVertex& v0, const PaintVertex& v1, const PaintVertex& v2,
                   const PaintTexture* tex, const PaintClip& clip) {
    const double det = (static_cast<double>(v1.x) - v0.x) * (static_cast<double>(v2.y) - v0.y) -
                       (static_cast<double>(v2.x) - v0.x) * (static_cast<double>(v1.y) - v0.y);
    if (!(std::fabs(det) > 1e-12)) return;
    const PaintVertex* s[3] = {&v0, &v1, &v2};
    std::sort(s, s + 3, [](const PaintVertex* a, const PaintVertex* b) { return a->y < b->y || (a->y == b->y && a->x < b->x); });
    const double tw = tex ? tex->w : 0, th = tex ? tex->h : 0;
    const Plane pr = MakePlane(v0, v1, v2, v0.color.r, v1.color.r, v2.color.r, det);
    const Plane pg = MakePlane(v0, v1, v2, v0.color.g, v1.color.g, v2.color.g, det);
    const Plane pb = MakePlane(v0, v1, v2, v0.color.b, v1.color.b, v2.color.b, det);
    const Plane pa = MakePlane(v0, v1, v2, v0.color.a, v1.color.a, v2.color.a, det);
    const Plane pu = MakePlane(v0, v1, v2, v0.u * tw, v1.u * tw, v2.u * tw, det);
    const Plane pv = MakePlane(v0, v1, v2, v0.v * th, v1.v * th, v2.v * th, det);
    const int yStart = std::max(FirstPixel(s[0]->y), clip.y0), yEnd = std::min(FirstPixel(s[2]->y), clip.y1);
    for (int y = yStart; y < yEnd; ++y) {
        const double yc = y + 0.5;
        double xa = EdgeX(*s[0], *s[2], yc);
        double xb = yc < s[1]->y ? EdgeX(*s[0], *s[1], yc) : EdgeX(*s[1], *s[2], yc);
        if (xa > xb) std::swap(xa, xb);
        const int x0 = std::max(FirstPixel(xa), clip.x0), x1 = std::min(FirstPixel(xb), clip.x1);
        if (x0 >= x1) continue;
        const double cx = x0 + 0.5 - v0.x, cy = yc - v0.y;
        auto start = [&](const Plane& p) { return Fixed(p.at0 + p.dx * cx + p.dy * cy); };
        std::int64_t r = start(pr), g = start(pg), b = start(pb), a = start(pa), u = start(pu), v = start(pv);
        const std::int64_t dr = Fixed(pr.dx), dg = Fixed(pg.dx), db = Fixed(pb.dx), da = Fixed(pa.dx), du = Fixed(pu.dx),
                           dv = Fixed(pv.dx);
        std::uint8_t* d = t.Row(y) + x0 * 4;
        for (int x = x0; x < x1; ++x, d += 4, r += dr, g += dg, b += db, a += da, u += du, v += dv) {
            std::uint32_t cr = Clamp(r >> 16, 0, 255), cg = Clamp(g >> 16, 0, 255), cb = Clamp(b >> 16, 0, 255),
                          ca = Clamp(a >> 16, 0, 255);
            if (tex) {
                const std::size_t texel = static_cast<std::size_t>(Clamp(v >> 16, 0, tex->h - 1)) * tex->w + Clamp(u >> 16, 0, tex->w - 1);
                if (tex->alphaOnly) {
                    ca = Div255(tex->texels[texel] * ca);
                } else {
                    const std::uint8_t* s4 = &tex->texels[texel * 4];
                    cr = Div255(s4[0] * cr), cg = Div255(s4[1] * cg), cb = Div255(s4[2] * cb), ca = Div255(s4[3] * ca);
                }
            }
            Blend(d, cr, cg, cb, ca);
        }
    }
}

}  // namespace

Painter::Painter(Framebuffer& target) : target_(target) {}

PaintClip Painter::FullClip() const { return {0, 0, target_.width(), target_.height()}; }

void Painter::DrawTriangles(const PaintVertex* vertices, std::size_t vertexCount, const int* indices,
                            std::size_t indexCount, const Texture2D* texture, PaintClip clip) {
    clip.x0 = std::max(clip.x0, 0), clip.y0 = std::max(clip.y0, 0);
    clip.x1 = std::min(clip.x1, target_.width()), clip.y1 = std::min(clip.y1, target_.height());
    if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1 || !vertices || !indices) return;
    const PaintTexture* tex = Converted(texture);
    const Target t{target_.data(), target_.width()};
    auto valid = [&](int i) { return i >= 0 && static_cast<std::size_t>(i) < vertexCount; };
    for (std::size_t i = 0; i + 2 < indexCount;) {
        const int* x = indices + i;
        // Two triangles (a, b, c), (c, d, a): one quad, maybe a rectangle.
        if (i + 5 < indexCount && x[3] == x[2] && x[5] == x[0] && valid(x[0]) && valid(x[1]) && valid(x[2]) &&
            valid(x[4])) {
            const PaintVertex* q[4] = {&vertices[x[0]], &vertices[x[1]], &vertices[x[2]], &vertices[x[4]]};
            if (PaintRectQuad(t, q, tex, clip)) {
                i += 6;
                continue;
            }
        }
        if (valid(x[0]) && valid(x[1]) && valid(x[2]))
            PaintTriangle(t, vertices[x[0]], vertices[x[1]], vertices[x[2]], tex, clip);
        i += 3;
    }
}

void Painter::ClearTextureCache() { Cache().clear(); }

}  // namespace engine
