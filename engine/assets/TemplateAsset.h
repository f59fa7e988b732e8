#pragma once
// TemplateAsset: an object template (prefab) as it comes out of a bundle: the JSON text of a tree
// of scene objects. The scene code parses it when it instantiates the template; the asset itself
// only carries the text, so loading a bundle never depends on the component types known.
// It is a TextAsset, so code that only wants the text can ask for one.
#include "engine/assets/TextAsset.h"

namespace engine {

class TemplateAsset : public TextAsset {
public:
    static constexpr const char* TYPE_NAME = "TemplateAsset";

    using TextAsset::TextAsset;

    const char* TypeName() const override { return TYPE_NAME; }
};

}  // namespace engine
