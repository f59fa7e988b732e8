/*
 * Keeps a renderer's material list and answers texture and queue questions from its first entry.
 * Two parallel vectors carry the state: the materials, and a flag for each telling whether it is
 * already this renderer's own copy. Setting or loading a list clears the flags, and asking for own
 * materials copies the unflagged entries in place. The registration function at the end makes the
 * renderer and mesh types, and the mesh asset loader, known to the engine.
 */
#include "engine/render/Renderer.h"

#include "engine/assets/AssetTypes.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshFormat.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    materials_ = std::move(materials);
    // Must stay as long as materials_, since materials() indexes both with the same i.
    owned_.assign(materials_.size(), false);
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    SetSharedMaterials(material ? std::vector{std::move(material)} : std::vector<std::shared_ptr<Material>>{});
}

const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
    for (std::size_t i = 0; i < materials_.size(); ++i) {
        // Null slots stay null and unflagged; owned ones are skipped, so repeated calls return the
        // same instances.
        if (owned_[i] || !materials_[i]) continue;
        materials_[i] = Material::InstanceOf(*materials_[i]);
        owned_[i] = true;
    }
    return materials_;
}

Material* Renderer::material() {
    const auto& own = materials();
    return own.empty() ? nullptr : own.front().get();
}

std::shared_ptr<Texture2D> Renderer::RenderTexture() const {
    // Reads through sharedMaterial(), so asking for the texture never triggers the copying that
    // material() does.
    Material* first = sharedMaterial();
    return first ? first->mainTexture() : nullptr;
}

int Renderer::RenderQueue() const {
    Material* first = sharedMaterial();
    return first ? first->renderQueue : Material::GEOMETRY_QUEUE;
}

void Renderer::Serialize(Value& fields) const {
    Value list = Value::MakeArray();
    for (const auto& m : materials_) {
        // A null slot still writes an empty map, keeping later materials at their index.
        Value one = Value::MakeMap();
        if (m) m->Serialize(one);
        list.Push(std::move(one));
    }
    fields.Set("materials", std::move(list));
}

void Renderer::Deserialize(const Value& fields) {
    const Value* list = fields.Find("materials");
    // A missing list leaves the current materials alone, while an empty array clears them.
    if (!list || !list->IsArray()) return;
    std::vector<std::shared_ptr<Material>> made;
    for (std::size_t i = 0; i < list->Size(); ++i) {
        auto m = std::make_shared<Material>();
        m->Deserialize(list->At(i));
        made.push_back(std::move(m));
    }
    SetSharedMaterials(std::move(made));
}

void RegisterWorldRendererTypes() {
    RegisterType<Renderer>();
    RegisterType<MeshFilter>();
    RegisterType<MeshRenderer>();
    RegisterType<SpriteRenderer>();
    RegisterType<SkinnedMeshRenderer>();
    RegisterType<Mesh>();
    AssetTypes::Register("Mesh", [](std::string name, std::vector<std::uint8_t> bytes, std::string& error) {
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        auto mesh = MeshFormat::Parse(name, text, error);
        Mesh::Remember(mesh);
        return std::static_pointer_cast<Object>(mesh);
    });
}

}  // namespace engine
