// The painter with arbitrary triangles: vertex positions, colours and uvs (any float, NaN and
// infinities included), indices in and out of range, a clip and a texture of either kind. It must
// never read or write outside the framebuffer or its texture.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/render/Framebuffer.h"
#include "engine/render/Painter.h"
#include "engine/render/Texture2D.h"
#include "fuzz/FuzzEngine.h"

namespace {

class Reader {
public:
    Reader(const std::uint8_t* d, std::size_t n) : d_(d), n_(n) {}
    template <class T>
    T Next() {
        T v{};
        if (n_ >= sizeof(T)) {
            std::memcpy(&v, d_, sizeof(T));
            d_ += sizeof(T), n_ -= sizeof(T);
        } else {
            n_ = 0;
        }
        return v;
    }
    bool empty() const { return n_ == 0; }

private:
    const std::uint8_t* d_;
    std::size_t n_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietEngineLog();
    Reader in(data, size);
    const auto kind = in.Next<std::uint8_t>();
    engine::Texture2D rgba(5, 3), alpha(4, 4, engine::TextureFormat::Alpha8);
    const engine::Texture2D* texture = kind % 3 == 0 ? nullptr : kind % 3 == 1 ? &rgba : &alpha;
    engine::PaintClip clip{in.Next<std::int8_t>(), in.Next<std::int8_t>(), in.Next<std::int8_t>(),
                           in.Next<std::int8_t>()};
    std::vector<engine::PaintVertex> vertices(in.Next<std::uint8_t>() % 16);
    for (auto& v : vertices) {
        v.x = in.Next<float>(), v.y = in.Next<float>();
        v.color = engine::Color32(in.Next<std::uint8_t>(), in.Next<std::uint8_t>(), in.Next<std::uint8_t>(),
                                  in.Next<std::uint8_t>());
        v.u = in.Next<float>(), v.v = in.Next<float>();
    }
    std::vector<int> indices;
    while (!in.empty() && indices.size() < 96) indices.push_back(in.Next<std::int8_t>());
    engine::Framebuffer fb(24, 20);
    engine::Painter painter(fb);
    painter.DrawTriangles(vertices.data(), vertices.size(), indices.data(), indices.size(), texture,
                          kind & 0x80 ? painter.FullClip() : clip);
    return 0;
}
