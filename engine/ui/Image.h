#pragma once
// engine::Image: a graphic that shows a sprite (or a plain colour without one), tinted by its
// colour. Simple stretches the sprite over the rectangle (preserveAspect fits it inside,
// centred); Sliced keeps the sprite's border at its size in pixels (scaled by the canvas's
// reference pixels per unit over the sprite's) and stretches the middle, shrinking the borders
// evenly when the rectangle is smaller than they are; fillCenter false leaves the middle out.
// Filled shows the fillAmount (0..1) part of the sprite, cut along fillMethod from fillOrigin:
// Horizontal and Vertical cut a strip; Radial90 sweeps a hand around a corner, Radial180 around
// the middle of an edge, Radial360 around the centre, clockwise or not (the cut stays made of
// quads, so it needs no triangle fan). Tiled repeats the sprite at its size from the lower-left
// corner, the last tiles cut; with a border the corners stay, the edges and the middle tile
// (sliced and tiled); a rectangle that would take more than 16384 tiles gets larger tiles.
// Template fields: "sprite" (a sprite asset name, see UIAssets), "imageType" ("Simple", "Sliced",
// "Tiled", "Filled"; not "type", which names the component), "preserveAspect", "fillCenter",
// "fillMethod" ("Horizontal", "Vertical", "Radial90", "Radial180", "Radial360"), "fillAmount",
// "fillOrigin" (0..3), "fillClockwise", plus Graphic's.
#include <memory>
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutInterfaces.h"

namespace engine {

class Sprite;

class Image : public Graphic, public ILayoutElement {
    ENGINE_TYPE(Image, Graphic)
public:
    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

    Sprite* sprite() const { return sprite_.get(); }
    void SetSprite(std::shared_ptr<Sprite> sprite);
    Type type() const { return type_; }
    void SetType(Type t);
    bool preserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool v);
    bool fillCenter() const { return fillCenter_; }
    void SetFillCenter(bool v);
    FillMethod fillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod m);
    float fillAmount() const { return fillAmount_; }
    // Clamped to 0..1.
    void SetFillAmount(float amount);
    bool fillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool v);
    // Where the fill starts: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; Radial90 the
    // corner 0 lower-left, 1 upper-left, 2 upper-right, 3 lower-right; Radial180 the edge 0
    // bottom, 1 left, 2 top, 3 right; Radial360 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int origin);
    // Sizes the rectangle to the sprite's pixels.
    void SetNativeSize();

    // Layout sizes: the sprite's size in local units (sliced and tiled: its borders) as the
    // preferred size; the borders as the min size of sliced and tiled images.
    float minWidth() override;
    float minHeight() override;
    float preferredWidth() override;
    float preferredHeight() override;

    const Texture2D* mainTexture() const override;
    void Serialize(Value& fields) const override;
    void Deserialize(const Value& fields) override;

protected:
    void OnPopulateMesh(VertexHelper& vh) override;

private:
    // Local units per pixel of the sprite (the canvas's reference pixels per unit over the
    // sprite's).
    float UnitsPerSpritePixel() const;
    void PopulateSimple(VertexHelper& vh) const;
    void PopulateSliced(VertexHelper& vh) const;
    void PopulateFilled(VertexHelper& vh) const;
    void PopulateRadial(VertexHelper& vh) const;
    void PopulateTiled(VertexHelper& vh) const;

    std::shared_ptr<Sprite> sprite_;
    std::string spriteName_;
    Type type_ = Type::Simple;
    bool preserveAspect_ = false;
    bool fillCenter_ = true;
    FillMethod fillMethod_ = FillMethod::Horizontal;
    float fillAmount_ = 1;
    int fillOrigin_ = 0;
    bool fillClockwise_ = true;
};

}  // namespace engine
