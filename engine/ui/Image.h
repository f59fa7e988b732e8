#pragma once
// engine::Image: a graphic that shows a sprite (or a plain colour without one), tinted by its
// colour. Simple stretches the sprite over the rectangle (preserveAspect fits it inside,
// centred); Sliced keeps the sprite's border at its size in pixels (scaled by the canvas's
// reference pixels per unit over the sprite's) and stretches the middle, shrinking the borders
// evenly when the rectangle is smaller than they are; fillCenter false leaves the middle out.
// Tiled and Filled are accepted and drawn as Simple.
// Template fields: "sprite" (a sprite asset name, see UIAssets), "imageType" ("Simple", "Sliced",
// "Tiled", "Filled"; not "type", which names the component), "preserveAspect", "fillCenter",
// plus Graphic's.
#include <memory>
#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

class Sprite;

class Image : public Graphic {
    ENGINE_TYPE(Image, Graphic)
public:
    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };

    Sprite* sprite() const { return sprite_.get(); }
    void SetSprite(std::shared_ptr<Sprite> sprite);
    Type type() const { return type_; }
    void SetType(Type t);
    bool preserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool v);
    bool fillCenter() const { return fillCenter_; }
    void SetFillCenter(bool v);
    // Sizes the rectangle to the sprite's pixels.
    void SetNativeSize();

    const Texture2D* mainTexture() const override;
    void Serialize(Value& fields) const override;
    void Deserialize(const Value& fields) override;

protected:
    void OnPopulateMesh(VertexHelper& vh) override;

private:
    void PopulateSimple(VertexHelper& vh) const;
    void PopulateSliced(VertexHelper& vh) const;

    std::shared_ptr<Sprite> sprite_;
    std::string spriteName_;
    Type type_ = Type::Simple;
    bool preserveAspect_ = false;
    bool fillCenter_ = true;
};

}  // namespace engine
