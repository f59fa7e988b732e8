/*
 * Turns a JSON document into skeleton data, checking each value before it is stored. The text is
 * parsed into a Value tree, and a Reader walks that tree in dependency order: bones, slots, skins,
 * events, then animations, since each later part looks up names in the earlier ones. Small helpers
 * fetch typed members and take a "where" string, so an error names the place in the document. The
 * first bad value throws Malformed, which ends the whole read, and the caller gets a null pointer
 * and a message instead of partial data. Lengths are multiplied by the import scale as they are
 * read; angles, factors and weights are not.
 */
#include "engine/skeleton/SkeletonJson.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "engine/core/Value.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/Attachment.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/Skin.h"

namespace engine::spine {

namespace {

// Thrown inside Read only, caught there: a reader this deep reads best with one exit for errors.
struct Malformed {
    // Already complete with its place, as in "bone 3: not an object", and becomes the caller's
    // error text unchanged.
    std::string message;
};

// Marked noreturn so that functions which end in a call to it need no dummy return value.
[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw Malformed{where + ": " + what}; }

// An absent optional key gives a shared null Value. It is static because the function returns a
// reference, which must stay valid after the call.
const Value& Member(const Value& map, std::string_view key, const std::string& where, bool required = false) {
    const Value* v = map.Find(key);
    if (!v) {
        if (required) Fail(where, "\"" + std::string(key) + "\" is missing");
        static const Value none;
        return none;
    }
    return *v;
}

// Absent and null both give the fallback, while a value of the wrong type is an error. The
// fallback itself is not range-checked or scaled here; callers multiply the result by the scale,
// so defaults are scaled too.
float Number(const Value& map, std::string_view key, float fallback, const std::string& where) {
    const Value* v = map.Find(key);
    if (!v || v->IsNull()) return fallback;
    if (!v->IsNumber()) Fail(where, "\"" + std::string(key) + "\" is not a number");
    const double d = v->AsFloat();
    // The limit of 1e9 also keeps later casts to int within range, since a 32-bit int reaches
    // about 2.1e9.
    if (!std::isfinite(d) || std::fabs(d) > 1e9) Fail(where, "\"" + std::string(key) + "\" is out of range");
    return static_cast<float>(d);
}

// An absent optional key and an explicit null both read as an empty string, so a caller that must
// tell absent from empty has to ask Has() itself.
std::string Text(const Value& map, std::string_view key, const std::string& where, bool required = false) {
    const Value& v = Member(map, key, where, required);
    if (v.IsNull()) return {};
    if (!v.IsString()) Fail(where, "\"" + std::string(key) + "\" is not a string");
    return v.AsString();
}

// A missing array comes back as the null Value, which callers treat as a list of no items. Those
// that need content check the size themselves.
const Value& Array(const Value& map, std::string_view key, const std::string& where) {
    const Value& v = Member(map, key, where);
    if (!v.IsNull() && !v.IsArray()) Fail(where, "\"" + std::string(key) + "\" is not an array");
    // The length is limited here, before callers copy the items or reserve room for them.
    if (v.Size() > SkeletonJson::MAX_VERTICES * 8) Fail(where, "\"" + std::string(key) + "\" is too long");
    return v;
}

// The counterpart of Array for objects: missing or null passes and reads as no entries, any other
// type fails.
const Value& MapOf(const Value& map, std::string_view key, const std::string& where) {
    const Value& v = Member(map, key, where);
    if (!v.IsNull() && !v.IsMap()) Fail(where, "\"" + std::string(key) + "\" is not an object");
    return v;
}

// Limits counts of named things and of keys; the length limit in Array is a separate one, meant
// for number lists.
void CheckCount(std::size_t n, const std::string& where) {
    if (n > SkeletonJson::MAX_ITEMS) Fail(where, "more than " + std::to_string(SkeletonJson::MAX_ITEMS) + " entries");
}

// Converts a whole array or fails at its first bad item. The range check applies to the value as
// written, before the scale; callers that mix lengths with counts, indices or weights leave the
// scale at 1 and multiply the lengths themselves.
std::vector<float> Floats(const Value& array, const std::string& where, float scale = 1) {
    std::vector<float> out;
    out.reserve(array.Size());
    for (std::size_t i = 0; i < array.Size(); ++i) {
        const Value& v = array.At(i);
        const double d = v.AsFloat(NAN);
        if (!v.IsNumber() || !std::isfinite(d) || std::fabs(d) > 1e9)
            Fail(where, "item " + std::to_string(i) + " is not a finite number");
        out.push_back(static_cast<float>(d) * scale);
    }
    return out;
}

// Reads the two digits at i and i + 1 without a bounds check, so the caller must have checked the
// string's length. "8f" gives 8 * 16 + 15 = 143.
int HexByte(const std::string& s, std::size_t i, const std::string& where) {
    auto digit = [&](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        Fail(where, "\"" + s + "\" is not a hexadecimal colour");
    };
    return digit(s[i]) * 16 + digit(s[i + 1]);
}

// "rrggbbaa" or "rrggbb" (alpha 1).
Color ColorOf(const Value& map, std::string_view key, Color fallback, const std::string& where) {
    // An empty string takes the fallback just as an absent key does. As an example, "ff8000" gives
    // red 1, green 128 / 255 (about 0.502), blue 0 and alpha 1.
    const std::string s = Text(map, key, where);
    if (s.empty()) return fallback;
    // The length must be settled before HexByte indexes into the string.
    if (s.size() != 8 && s.size() != 6) Fail(where, "\"" + std::string(key) + "\" is not rrggbbaa or rrggbb");
    Color c(HexByte(s, 0, where) / 255.0f, HexByte(s, 2, where) / 255.0f, HexByte(s, 4, where) / 255.0f, 1);
    if (s.size() == 8) c.a = HexByte(s, 6, where) / 255.0f;
    return c;
}

// Reads the easing stored on one key. A key without a curve, or with null, gets the
// default-constructed Curve, the same result as "linear".
Curve CurveOf(const Value& key, const std::string& where) {
    Curve c;
    const Value& v = Member(key, "curve", where);
    if (v.IsNull()) return c;
    if (v.IsString()) {
        if (v.AsString() == "stepped") {
            c.type = CurveType::Stepped;
            return c;
        }
        if (v.AsString() == "linear") return c;
        Fail(where, "curve \"" + v.AsString() + "\" is not \"linear\", \"stepped\" or four numbers");
    }
    if (!v.IsArray() || v.Size() != 4) Fail(where, "a curve is \"linear\", \"stepped\" or [cx1, cy1, cx2, cy2]");
    const std::vector<float> p = Floats(v, where + " curve");
    // With both control x values in 0..1 the curve's time never runs backwards, so each time has
    // one progress value. The y values are left free, which lets a curve overshoot its end values.
    if (p[0] < 0 || p[0] > 1 || p[2] < 0 || p[2] > 1) Fail(where, "a Bézier curve's x values lie in 0..1");
    c.type = CurveType::Bezier;
    c.cx1 = p[0], c.cy1 = p[1], c.cx2 = p[2], c.cy2 = p[3];
    return c;
}

// Returns the key's time for the caller to pass back as `previous` for the next key. Equal times
// are accepted: 0, 0.5, 0.5 passes, while 0.5, 0.2 fails. A missing time reads as 0, so it is
// accepted only while the previous time is also 0.
float KeyTime(const Value& key, float previous, const std::string& where) {
    if (!key.IsMap()) Fail(where, "a key is not an object");
    const float t = Number(key, "time", 0, where);
    if (t < 0) Fail(where, "a key's time is negative");
    if (t < previous) Fail(where, "keys are not in time order");
    return t;
}

// Holds the state of one read: the atlas, the scale and the data being filled. The private methods
// add to data_ and look names up in it, so the order in which Read calls them is part of how they
// work.
class Reader {
public:
    Reader(const Atlas* atlas, float scale) : atlas_(atlas), scale_(scale) {}

    std::shared_ptr<SkeletonData> Read(const Value& doc) {
        if (!doc.IsMap()) Fail("skeleton", "the document is not an object");
        data_ = std::make_shared<SkeletonData>();
        const Value& info = MapOf(doc, "skeleton", "skeleton");
        data_->name = Text(info, "name", "skeleton");
        data_->width = Number(info, "width", 0, "skeleton") * scale_;
        data_->height = Number(info, "height", 0, "skeleton") * scale_;
        // Slots name bones, skins name slots, and animations name bones, slots, skins and events.
        // Moving a section ahead of one it refers to would make its lookups fail on valid
        // documents.
        ReadBones(Array(doc, "bones", "skeleton"));
        ReadSlots(Array(doc, "slots", "skeleton"));
        ReadSkins(Array(doc, "skins", "skeleton"));
        ReadEvents(MapOf(doc, "events", "skeleton"));
        const Value& animations = MapOf(doc, "animations", "skeleton");
        // Checked before the loop, so an oversized document is turned away before the first
        // animation is built.
        CheckCount(animations.Size(), "animations");
        for (std::size_t i = 0; i < animations.Size(); ++i) ReadAnimation(animations.KeyAt(i), animations.At(i));
        return data_;
    }

private:
    // Appends bones in document order and requires a parent to come before its children. Code that
    // walks the list from front to back therefore meets each parent first.
    void ReadBones(const Value& bones) {
        if (bones.Size() == 0) Fail("bones", "a skeleton needs at least one bone");
        CheckCount(bones.Size(), "bones");
        for (std::size_t i = 0; i < bones.Size(); ++i) {
            const Value& b = bones.At(i);
            std::string where = "bone " + std::to_string(i);
            if (!b.IsMap()) Fail(where, "not an object");
            auto bd = std::make_shared<BoneData>();
            // The index is the position in the bone list; weighted vertices refer to bones by this
            // number.
            bd->index = static_cast<int>(i);
            bd->name = Text(b, "name", where, true);
            where = "bone \"" + bd->name + "\"";
            // Names are the keys for parents, slots and timelines, so a duplicate would make those
            // references ambiguous.
            if (data_->FindBone(bd->name)) Fail(where, "a second bone of that name");
            const std::string parent = Text(b, "parent", where);
            if (!parent.empty()) {
                // Only bones already appended can be found, and this one is not yet among them.
                // That rules out cycles and self-parenting, and it means the first bone cannot
                // name a parent, so bone 0 is the single root.
                bd->parent = data_->FindBone(parent);
                if (!bd->parent) Fail(where, "parent \"" + parent + "\" is not a bone before it");
            } else if (i > 0) {
                Fail(where, "only the first bone has no parent");
            }
            // Only the length and the position are distances, so only they take the import scale.
            // At scale 0.01 an x of 250 becomes 2.5, while a rotation of 90 stays 90.
            bd->length = Number(b, "length", 0, where) * scale_;
            bd->x = Number(b, "x", 0, where) * scale_;
            bd->y = Number(b, "y", 0, where) * scale_;
            bd->rotation = Number(b, "rotation", 0, where);
            bd->scaleX = Number(b, "scaleX", 1, where);
            bd->scaleY = Number(b, "scaleY", 1, where);
            bd->shearX = Number(b, "shearX", 0, where);
            bd->shearY = Number(b, "shearY", 0, where);
            bd->inherit = InheritOf(Text(b, "inherit", where), where);
            data_->bones.push_back(std::move(bd));
        }
    }

    // An absent mode means normal, but an unknown word is an error instead of falling back, so a
    // misspelling does not silently change how a bone follows its parent.
    static Inherit InheritOf(const std::string& s, const std::string& where) {
        static const std::pair<const char*, Inherit> names[] = {
            {"normal", Inherit::Normal},
            {"onlyTranslation", Inherit::OnlyTranslation},
            {"noRotationOrReflection", Inherit::NoRotationOrReflection},
            {"noScale", Inherit::NoScale},
            {"noScaleOrReflection", Inherit::NoScaleOrReflection}};
        if (s.empty()) return Inherit::Normal;
        for (const auto& [name, value] : names)
            if (s == name) return value;
        Fail(where,
             "inherit \"" + s +
                 "\" is not one of normal, onlyTranslation, noRotationOrReflection, noScale, noScaleOrReflection");
    }

    // Follows the same rule as InheritOf: absent means normal and an unknown word fails.
    static BlendMode BlendOf(const std::string& s, const std::string& where) {
        if (s.empty() || s == "normal") return BlendMode::Normal;
        if (s == "additive") return BlendMode::Additive;
        if (s == "multiply") return BlendMode::Multiply;
        if (s == "screen") return BlendMode::Screen;
        Fail(where, "blend \"" + s + "\" is not one of normal, additive, multiply, screen");
    }

    // Document order gives each slot its index, which skins, timelines and draw order keys use
    // from here on. The bones must already be in data_.
    void ReadSlots(const Value& slots) {
        CheckCount(slots.Size(), "slots");
        for (std::size_t i = 0; i < slots.Size(); ++i) {
            const Value& s = slots.At(i);
            std::string where = "slot " + std::to_string(i);
            if (!s.IsMap()) Fail(where, "not an object");
            auto sd = std::make_shared<SlotData>();
            sd->index = static_cast<int>(i);
            sd->name = Text(s, "name", where, true);
            where = "slot \"" + sd->name + "\"";
            if (data_->FindSlot(sd->name)) Fail(where, "a second slot of that name");
            const std::string bone = Text(s, "bone", where, true);
            sd->boneData = data_->FindBone(bone);
            if (!sd->boneData) Fail(where, "bone \"" + bone + "\" is not a bone");
            sd->color = ColorOf(s, "color", Color::white(), where);
            // Kept apart from the colour because the fallback is black: without this flag, an
            // absent dark colour and an explicit "000000" would look the same.
            sd->hasDarkColor = s.Has("dark");
            sd->darkColor = ColorOf(s, "dark", Color(0, 0, 0, 1), where);
            // Kept as a name and not checked against any skin, since the skins are read after the
            // slots.
            sd->attachmentName = Text(s, "attachment", where);
            sd->blendMode = BlendOf(Text(s, "blend", where), where);
            data_->slots.push_back(std::move(sd));
        }
    }

    // Builds each skin from a nested map of slot name, then attachment name, then attachment. Slot
    // names become indices here, so the slots must be complete first.
    void ReadSkins(const Value& skins) {
        CheckCount(skins.Size(), "skins");
        for (std::size_t i = 0; i < skins.Size(); ++i) {
            const Value& s = skins.At(i);
            std::string where = "skin " + std::to_string(i);
            if (!s.IsMap()) Fail(where, "not an object");
            auto skin = std::make_shared<Skin>(Text(s, "name", where, true));
            where = "skin \"" + skin->name() + "\"";
            if (data_->FindSkin(skin->name())) Fail(where, "a second skin of that name");
            const Value& slots = MapOf(s, "attachments", where);
            for (std::size_t j = 0; j < slots.Size(); ++j) {
                const std::string& slotName = slots.KeyAt(j);
                const int slot = data_->FindSlotIndex(slotName);
                if (slot < 0) Fail(where, "\"" + slotName + "\" is not a slot");
                const Value& attachments = slots.At(j);
                if (!attachments.IsMap()) Fail(where + " slot \"" + slotName + "\"", "not an object");
                CheckCount(attachments.Size(), where);
                for (std::size_t k = 0; k < attachments.Size(); ++k) {
                    const std::string& name = attachments.KeyAt(k);
                    skin->SetAttachment(
                        slot, name, ReadAttachment(name, attachments.At(k), where + " attachment \"" + name + "\""));
                }
            }
            // The default skin is also kept in the ordinary list, both sharing one object. Deform
            // timelines can therefore look it up by name like any other skin. The copy is taken
            // before the move below empties `skin`.
            if (skin->name() == "default") data_->defaultSkin = skin;
            data_->skins.push_back(std::move(skin));
        }
    }

    const AtlasRegion* RegionOf(const std::string& path, const std::string& where) const {
        // Without an atlas the region stays null and the read goes on, so the skeleton can be
        // loaded with no textures. With an atlas, a missing region is an error.
        if (!atlas_) return nullptr;
        const AtlasRegion* r = atlas_->FindRegion(path);
        if (!r) Fail(where, "the atlas has no region \"" + path + "\"");
        return r;
    }

    // Unweighted: 2 x vertexCount floats. Weighted: per vertex a bone count and per bone
    // (bone index, x, y, weight).
    void ReadVertices(const Value& a, VertexAttachment& out, int vertexCount, const std::string& where) {
        // Fills the attachment's vertices, and its bones when weighted. The count is checked first
        // because it sizes what follows and is doubled below.
        if (vertexCount < 0 || static_cast<std::size_t>(vertexCount) > SkeletonJson::MAX_VERTICES)
            Fail(where, "the vertex count is out of range");
        const std::vector<float> v = Floats(Array(a, "vertices", where), where + " vertices");
        // Counts floats, not vertices, so 4 vertices give 8. It is the same for both layouts,
        // since a weighted vertex still ends up as one x, y pair.
        out.worldVerticesLength = vertexCount * 2;
        // The length alone tells the layouts apart. A weighted vertex takes at least 5 values (a
        // count and one bone's four), so for one or more vertices a weighted list is always longer
        // than 2 per vertex. An empty list with a count of 0 also ends here, and `bones` stays
        // empty.
        if (v.size() == static_cast<std::size_t>(vertexCount) * 2) {
            out.vertices.resize(v.size());
            for (std::size_t i = 0; i < v.size(); ++i) out.vertices[i] = v[i] * scale_;
            return;
        }
        // Splits the mixed list in two: counts and indices go to `bones`, and x, y, weight triples
        // to `vertices`. At scale 1 a vertex of 2, 0, 10, 0, 0.75, 1, -5, 0, 0.25 gives bones 2,
        // 0, 1 and vertices 10, 0, 0.75, -5, 0, 0.25.
        std::size_t i = 0;
        for (int n = 0; n < vertexCount; ++n) {
            if (i >= v.size()) Fail(where, "the weighted vertices end early");
            const float count = v[i++];
            // The count arrives as a float, so it must be shown whole and in 1..64 before it
            // drives the loop.
            if (count < 1 || count > 64 || count != std::floor(count))
                Fail(where, "a vertex's bone count is out of range");
            out.bones.push_back(static_cast<int>(count));
            for (int b = 0; b < static_cast<int>(count); ++b, i += 4) {
                // All four values of the entry must be present before any is read; i + 3 is the
                // weight.
                if (i + 3 >= v.size()) Fail(where, "the weighted vertices end early");
                const float bone = v[i];
                // Indices refer to the finished bone list, which is why bones are read before
                // skins. With 5 bones, 0 to 4 pass.
                if (bone < 0 || bone != std::floor(bone) || bone >= static_cast<float>(data_->bones.size()))
                    Fail(where, "a weighted vertex names a bone index out of range");
                out.bones.push_back(static_cast<int>(bone));
                out.vertices.push_back(v[i + 1] * scale_);
                out.vertices.push_back(v[i + 2] * scale_);
                // The weight is a share of influence, not a distance, so it is not scaled.
                out.vertices.push_back(v[i + 3]);
            }
        }
        // Leftover values mean that the count and the data disagree, so the vertices may have been
        // split at the wrong places.
        if (i != v.size()) Fail(where, "more vertex values than the vertex count needs");
    }

    int VertexCount(const Value& a, const std::string& where) {
        // The fallback of -1 sends a missing count into the same failure as a negative or
        // fractional one.
        const float n = Number(a, "vertexCount", -1, where);
        if (n < 0 || n != std::floor(n)) Fail(where, "\"vertexCount\" is missing or not a count");
        return static_cast<int>(n);
    }

    // Chooses the attachment class by "type", with an absent type meaning region. An unknown type
    // fails the whole read instead of being skipped.
    std::shared_ptr<Attachment> ReadAttachment(const std::string& name, const Value& a, const std::string& where) {
        if (!a.IsMap()) Fail(where, "not an object");
        const std::string type = Text(a, "type", where).empty() ? "region" : Text(a, "type", where);
        if (type == "region") {
            auto r = std::make_shared<RegionAttachment>(name);
            // The path names the atlas region and defaults to the attachment's name, so it is
            // needed only when the two differ.
            r->path = Text(a, "path", where).empty() ? name : Text(a, "path", where);
            r->x = Number(a, "x", 0, where) * scale_, r->y = Number(a, "y", 0, where) * scale_;
            r->rotation = Number(a, "rotation", 0, where);
            r->scaleX = Number(a, "scaleX", 1, where), r->scaleY = Number(a, "scaleY", 1, where);
            // The default of 32 is in the document's units and is scaled as well: at scale 0.5 a
            // region without a size becomes 16 by 16.
            r->width = Number(a, "width", 32, where) * scale_, r->height = Number(a, "height", 32, where) * scale_;
            r->color = ColorOf(a, "color", Color::white(), where);
            r->region = RegionOf(r->path, where);
            // Called last, once position, size, scale and region are all set.
            r->UpdateOffsets();
            return r;
        }
        if (type == "mesh") return ReadMesh(name, a, where);
        if (type == "boundingbox") {
            auto b = std::make_shared<BoundingBoxAttachment>(name);
            ReadVertices(a, *b, VertexCount(a, where), where);
            return b;
        }
        if (type == "clipping") {
            auto c = std::make_shared<ClippingAttachment>(name);
            ReadVertices(a, *c, VertexCount(a, where), where);
            // The length is in floats, so 6 stands for three x, y pairs, the fewest that enclose
            // an area.
            if (c->worldVerticesLength < 6) Fail(where, "a clipping polygon needs three vertices");
            const std::string end = Text(a, "end", where);
            if (!end.empty()) {
                // The end slot is optional, but one that is named has to exist among the slots
                // read earlier.
                c->endSlot = data_->FindSlot(end);
                if (!c->endSlot) Fail(where, "end slot \"" + end + "\" is not a slot");
            }
            return c;
        }
        if (type == "point") {
            auto p = std::make_shared<PointAttachment>(name);
            p->x = Number(a, "x", 0, where) * scale_, p->y = Number(a, "y", 0, where) * scale_;
            p->rotation = Number(a, "rotation", 0, where);
            return p;
        }
        Fail(where, "type \"" + type + "\" is not one of region, mesh, boundingbox, clipping, point");
    }

    // Reads the uvs first because they define how many vertices there are; the vertices and
    // triangles are then checked against that number.
    std::shared_ptr<Attachment> ReadMesh(const std::string& name, const Value& a, const std::string& where) {
        auto m = std::make_shared<MeshAttachment>(name);
        m->path = Text(a, "path", where).empty() ? name : Text(a, "path", where);
        m->color = ColorOf(a, "color", Color::white(), where);
        m->regionUVs = Floats(Array(a, "uvs", where), where + " uvs");
        if (m->regionUVs.size() % 2 != 0 || m->regionUVs.size() < 6)
            Fail(where, "a mesh needs uv pairs for three vertices or more");
        // A mesh carries no count field of its own. 8 uv values mean 4 vertices, so the vertex
        // list must hold 8 floats or be weighted data for 4 vertices.
        const int vertexCount = static_cast<int>(m->regionUVs.size() / 2);
        ReadVertices(a, *m, vertexCount, where);
        const std::vector<float> t = Floats(Array(a, "triangles", where), where + " triangles");
        if (t.empty() || t.size() % 3 != 0) Fail(where, "triangles come in threes");
        // Indices arrive as floats, so each is checked to be whole and inside the vertex list
        // before the cast. With 4 vertices, 0 to 3 pass, while 4 and 1.5 fail.
        for (float i : t) {
            if (i < 0 || i >= static_cast<float>(vertexCount) || i != std::floor(i))
                Fail(where, "a triangle index is out of range");
            m->triangles.push_back(static_cast<int>(i));
        }
        // Converts a count of vertices into a count of floats, as worldVerticesLength does: a hull
        // of 4 is stored as 8.
        m->hullLength = static_cast<int>(Number(a, "hull", 0, where)) * 2;
        m->region = RegionOf(m->path, where);
        // Needs both the region and regionUVs, so it follows them.
        m->UpdateUVs();
        return m;
    }

    // Stores the default payload of each event by name. Event keys in animations later copy these
    // values wherever they give none of their own.
    void ReadEvents(const Value& events) {
        CheckCount(events.Size(), "events");
        for (std::size_t i = 0; i < events.Size(); ++i) {
            const std::string where = "event \"" + events.KeyAt(i) + "\"";
            const Value& e = events.At(i);
            if (!e.IsMap()) Fail(where, "not an object");
            auto ed = std::make_shared<EventData>();
            ed->name = events.KeyAt(i);
            ed->intValue = static_cast<int>(Number(e, "int", 0, where));
            ed->floatValue = Number(e, "float", 0, where);
            ed->stringValue = Text(e, "string", where);
            data_->events.push_back(std::move(ed));
        }
    }

    // ---- animations ----

    template <int N, class T>
    void ReadCurveKeys(const Value& keys, T& timeline, const char* const names[N], const float defaults[N], float scale,
                       const std::string& where) {
        // Appends one key of N numbers per item. An absent member takes its entry in `defaults`,
        // and the scale multiplies the result either way, so a non-zero default belongs with a
        // scale of 1, as the bone scale timelines use it.
        if (!keys.IsArray()) Fail(where, "keys are not an array");
        CheckCount(keys.Size(), where);
        float previous = 0;
        for (std::size_t i = 0; i < keys.Size(); ++i) {
            const Value& k = keys.At(i);
            CurveKey<N> key;
            key.time = previous = KeyTime(k, previous, where);
            for (int j = 0; j < N; ++j) key.values[j] = Number(k, names[j], defaults[j], where) * scale;
            key.curve = CurveOf(k, where);
            timeline.keys.push_back(key);
        }
    }

    // Makes one timeline per bone and kind. The four kinds share one key reader and differ in
    // member names, defaults and scale.
    void ReadBoneTimelines(const Value& bones, std::vector<std::unique_ptr<Timeline>>& out, const std::string& where) {
        for (std::size_t i = 0; i < bones.Size(); ++i) {
            const std::string& boneName = bones.KeyAt(i);
            const int bone = data_->FindBoneIndex(boneName);
            const std::string at = where + " bone \"" + boneName + "\"";
            if (bone < 0) Fail(at, "not a bone");
            const Value& kinds = bones.At(i);
            if (!kinds.IsMap()) Fail(at, "not an object");
            for (std::size_t j = 0; j < kinds.Size(); ++j) {
                const std::string& kind = kinds.KeyAt(j);
                // Rotation has a single number but shares the two-value key type, so its second
                // value is read under a placeholder name and is 0 when absent.
                static const char* const one[] = {"value", "unused"};
                static const char* const xy[] = {"x", "y"};
                // An omitted axis has to leave the bone unchanged: that is 0 for rotate, translate
                // and shear, but 1 for scale, where 0 would collapse the bone.
                static const float zero[] = {0, 0}, unit[] = {1, 1};
                const std::string kat = at + " " + kind;
                std::unique_ptr<BoneTimeline> t;
                if (kind == "rotate") {
                    t = std::make_unique<BoneTimeline>(TimelineType::Rotate, bone);
                    ReadCurveKeys<2>(kinds.At(j), *t, one, zero, 1, kat);
                } else if (kind == "translate") {
                    t = std::make_unique<BoneTimeline>(TimelineType::Translate, bone);
                    // Translation is the only one of the four kinds measured in lengths, so it
                    // alone passes the import scale.
                    ReadCurveKeys<2>(kinds.At(j), *t, xy, zero, scale_, kat);
                } else if (kind == "scale") {
                    t = std::make_unique<BoneTimeline>(TimelineType::Scale, bone);
                    ReadCurveKeys<2>(kinds.At(j), *t, xy, unit, 1, kat);
                } else if (kind == "shear") {
                    t = std::make_unique<BoneTimeline>(TimelineType::Shear, bone);
                    ReadCurveKeys<2>(kinds.At(j), *t, xy, zero, 1, kat);
                } else {
                    Fail(kat, "not one of rotate, translate, scale, shear");
                }
                // A kind with an empty key list is dropped, so no bone timeline without keys
                // enters the animation.
                if (!t->keys.empty()) out.push_back(std::move(t));
            }
        }
    }

    // Handles the two slot kinds separately because their keys differ: attachment keys hold a name
    // and no curve, while colour keys hold seven numbers and a curve.
    void ReadSlotTimelines(const Value& slots, std::vector<std::unique_ptr<Timeline>>& out, const std::string& where) {
        for (std::size_t i = 0; i < slots.Size(); ++i) {
            const std::string& slotName = slots.KeyAt(i);
            const int slot = data_->FindSlotIndex(slotName);
            const std::string at = where + " slot \"" + slotName + "\"";
            if (slot < 0) Fail(at, "not a slot");
            const Value& kinds = slots.At(i);
            if (!kinds.IsMap()) Fail(at, "not an object");
            for (std::size_t j = 0; j < kinds.Size(); ++j) {
                const std::string& kind = kinds.KeyAt(j);
                const Value& keys = kinds.At(j);
                const std::string kat = at + " " + kind;
                if (!keys.IsArray()) Fail(kat, "keys are not an array");
                CheckCount(keys.Size(), kat);
                if (kind == "attachment") {
                    auto t = std::make_unique<AttachmentTimeline>(slot);
                    float previous = 0;
                    for (std::size_t k = 0; k < keys.Size(); ++k) {
                        AttachmentTimeline::Key key;
                        key.time = previous = KeyTime(keys.At(k), previous, kat);
                        // A key without a name is accepted and stores an empty string.
                        key.name = Text(keys.At(k), "name", kat);
                        t->keys.push_back(std::move(key));
                    }
                    if (!t->keys.empty()) out.push_back(std::move(t));
                } else if (kind == "color") {
                    auto t = std::make_unique<ColorTimeline>(slot);
                    float previous = 0;
                    for (std::size_t k = 0; k < keys.Size(); ++k) {
                        const Value& kv = keys.At(k);
                        CurveKey<7> key;
                        key.time = previous = KeyTime(kv, previous, kat);
                        const Color c = ColorOf(kv, "color", Color::white(), kat);
                        const Color d = ColorOf(kv, "dark", Color(0, 0, 0, 1), kat);
                        // One key with a dark colour marks the whole timeline; the other keys then
                        // contribute black from the fallback above.
                        t->hasDark = t->hasDark || kv.Has("dark");
                        // The order is light red, green, blue, alpha, then dark red, green, blue.
                        // The dark colour's alpha is not stored.
                        const float values[7] = {c.r, c.g, c.b, c.a, d.r, d.g, d.b};
                        std::copy(values, values + 7, key.values);
                        key.curve = CurveOf(kv, kat);
                        t->keys.push_back(key);
                    }
                    if (!t->keys.empty()) out.push_back(std::move(t));
                } else {
                    Fail(kat, "not one of attachment, color");
                }
            }
        }
    }

    // Walks skin, slot and attachment names down to the attachment object whose vertices the keys
    // move. This needs the skins to be complete.
    void ReadDeform(const Value& skins, std::vector<std::unique_ptr<Timeline>>& out, const std::string& where) {
        for (std::size_t i = 0; i < skins.Size(); ++i) {
            const std::string at = where + " deform skin \"" + skins.KeyAt(i) + "\"";
            const Skin* skin = data_->FindSkin(skins.KeyAt(i));
            if (!skin) Fail(at, "not a skin");
            const Value& slots = skins.At(i);
            if (!slots.IsMap()) Fail(at, "not an object");
            for (std::size_t j = 0; j < slots.Size(); ++j) {
                const int slot = data_->FindSlotIndex(slots.KeyAt(j));
                const std::string sat = at + " slot \"" + slots.KeyAt(j) + "\"";
                if (slot < 0) Fail(sat, "not a slot");
                const Value& attachments = slots.At(j);
                if (!attachments.IsMap()) Fail(sat, "not an object");
                for (std::size_t k = 0; k < attachments.Size(); ++k) {
                    const std::string aat = sat + " attachment \"" + attachments.KeyAt(k) + "\"";
                    // The cast gives null both for a null pointer and for an attachment without
                    // vertices, such as a region or a point, so one test covers the two cases.
                    auto* va = dynamic_cast<VertexAttachment*>(skin->GetAttachment(slot, attachments.KeyAt(k)));
                    if (!va) Fail(aat, "not a mesh, bounding box or clipping attachment of that skin and slot");
                    out.push_back(ReadDeformKeys(attachments.At(k), slot, *va, aat));
                }
            }
        }
    }

    // Expands each key to the attachment's full deform length, so all keys of a timeline have
    // offsets of equal size.
    std::unique_ptr<Timeline> ReadDeformKeys(const Value& keys, int slot, const VertexAttachment& va,
                                             const std::string& where) {
        if (!keys.IsArray() || keys.Size() == 0) Fail(where, "keys are not a non-empty array");
        CheckCount(keys.Size(), where);
        // The timeline is given the attachment's address and does not take ownership. The
        // attachment belongs to the skin in the same skeleton data and must live as long as the
        // timeline uses it.
        auto t = std::make_unique<DeformTimeline>(slot, &va);
        const std::size_t length = static_cast<std::size_t>(va.DeformLength());
        float previous = 0;
        for (std::size_t i = 0; i < keys.Size(); ++i) {
            const Value& kv = keys.At(i);
            DeformTimeline::Key key;
            key.time = previous = KeyTime(kv, previous, where);
            key.curve = CurveOf(kv, where);
            // Starts from zeros because a key may list only the part that moves. With a length of
            // 8, an offset of 2 and 4 values, entries 2 to 5 are filled and 0, 1, 6 and 7 stay 0.
            // A key without vertices is all zeros.
            key.offsets.assign(length, 0.0f);
            // A position in the float list, not a distance, so it is not scaled, unlike the vertex
            // values below.
            const float offset = Number(kv, "offset", 0, where);
            const std::vector<float> v = Floats(Array(kv, "vertices", where), where + " vertices", scale_);
            // Guards the copy below, which does no bounds check of its own. A range that ends
            // exactly at the length is allowed.
            if (offset < 0 || offset != std::floor(offset) || static_cast<std::size_t>(offset) + v.size() > length)
                Fail(where, "the offsets run past the attachment's vertices");
            std::copy(v.begin(), v.end(), key.offsets.begin() + static_cast<std::ptrdiff_t>(offset));
            t->keys.push_back(std::move(key));
        }
        return t;
    }

    // Each key lists slots (in setup order) moved by an offset; the others keep their order in
    // the places left.
    std::unique_ptr<Timeline> ReadDrawOrder(const Value& keys, const std::string& where) {
        // Stores the full slot order for each key, worked out from its moves. With 4 slots and
        // slot 2 moved by -2, place 0 gets slot 2, the unmoved slots are 0, 1, 3, and the result
        // is 2, 0, 1, 3.
        if (!keys.IsArray()) Fail(where, "keys are not an array");
        CheckCount(keys.Size(), where);
        auto t = std::make_unique<DrawOrderTimeline>();
        const int n = static_cast<int>(data_->slots.size());
        float previous = 0;
        for (std::size_t i = 0; i < keys.Size(); ++i) {
            const Value& kv = keys.At(i);
            DrawOrderTimeline::Key key;
            key.time = previous = KeyTime(kv, previous, where);
            const Value& offsets = Array(kv, "offsets", where);
            // A key that moves nothing keeps an empty order instead of a written-out list.
            if (offsets.Size() > 0) {
                // -1 marks a place not yet taken; it serves the collision check and the fill
                // below.
                std::vector<int> order(static_cast<std::size_t>(n), -1), unchanged;
                int original = 0;
                for (std::size_t j = 0; j < offsets.Size(); ++j) {
                    const Value& o = offsets.At(j);
                    if (!o.IsMap()) Fail(where, "an offset is not an object");
                    const int slot = data_->FindSlotIndex(Text(o, "slot", where, true));
                    if (slot < 0) Fail(where, "\"" + Text(o, "slot", where) + "\" is not a slot");
                    // `original` is one past the last slot handled, so this also rejects a slot
                    // listed twice. The loop below relies on it: it counts up to `slot` and would
                    // run past a smaller one.
                    if (slot < original) Fail(where, "offsets are not in slot order");
                    while (original != slot) unchanged.push_back(original++);
                    const float off = Number(o, "offset", 0, where);
                    // The target is counted from the slot's setup position, not from where earlier
                    // moves in the key have shifted it.
                    const float to = static_cast<float>(original) + off;
                    if (off != std::floor(off) || to < 0 || to >= static_cast<float>(n) ||
                        order[static_cast<std::size_t>(to)] != -1)
                        Fail(where, "an offset moves a slot out of the order or onto another");
                    order[static_cast<std::size_t>(to)] = original++;
                }
                while (original < n) unchanged.push_back(original++);
                // Each move takes one place and removes one slot from `unchanged`, so the free
                // places and remaining slots match in number. Filling from the back while popping
                // from the back keeps the slots' relative order.
                for (int j = n - 1; j >= 0; --j)
                    if (order[static_cast<std::size_t>(j)] == -1) {
                        order[static_cast<std::size_t>(j)] = unchanged.back();
                        unchanged.pop_back();
                    }
                key.order = std::move(order);
            }
            t->keys.push_back(std::move(key));
        }
        return t;
    }

    // Builds the event timeline, copying into each key the payload it will fire with. Events must
    // be read before the animations for the lookup to work.
    std::unique_ptr<Timeline> ReadEventKeys(const Value& keys, const std::string& where) {
        if (!keys.IsArray()) Fail(where, "keys are not an array");
        CheckCount(keys.Size(), where);
        auto t = std::make_unique<EventTimeline>();
        float previous = 0;
        for (std::size_t i = 0; i < keys.Size(); ++i) {
            const Value& kv = keys.At(i);
            Event e;
            e.time = previous = KeyTime(kv, previous, where);
            const std::string name = Text(kv, "name", where, true);
            e.data = data_->FindEvent(name);
            if (!e.data) Fail(where, "\"" + name + "\" is not an event");
            // A number missing from the key falls back to the event's default: with a default of
            // 5, a key without "int" carries 5 and one with 0 carries 0.
            e.intValue = static_cast<int>(Number(kv, "int", static_cast<float>(e.data->intValue), where));
            e.floatValue = Number(kv, "float", e.data->floatValue, where);
            // Text returns an empty string for an absent key, so Has decides. An explicit "" in
            // the key then replaces the default instead of being taken for absent.
            e.stringValue = kv.Has("string") ? Text(kv, "string", where) : e.data->stringValue;
            t->events.push_back(std::move(e));
        }
        return t;
    }

    // Gathers the timelines of all kinds into one list in a fixed order: bones, slots, deform,
    // draw order, events. The animation is added only after all its parts have been read.
    void ReadAnimation(const std::string& name, const Value& a) {
        const std::string where = "animation \"" + name + "\"";
        if (!a.IsMap()) Fail(where, "not an object");
        if (data_->FindAnimation(name)) Fail(where, "a second animation of that name");
        std::vector<std::unique_ptr<Timeline>> timelines;
        ReadBoneTimelines(MapOf(a, "bones", where), timelines, where);
        ReadSlotTimelines(MapOf(a, "slots", where), timelines, where);
        ReadDeform(MapOf(a, "deform", where), timelines, where);
        if (a.Has("drawOrder")) timelines.push_back(ReadDrawOrder(a.Get("drawOrder"), where + " drawOrder"));
        if (a.Has("events")) timelines.push_back(ReadEventKeys(a.Get("events"), where + " events"));
        float duration = 0;
        for (const auto& t : timelines) duration = std::max(duration, t->Duration());
        // A stated duration can lengthen the animation past its last key but not cut it short.
        // With timelines ending at 1.5, a stated 2 gives 2 and a stated 1 still gives 1.5.
        if (a.Has("duration")) duration = std::max(duration, Number(a, "duration", 0, where));
        data_->animations.push_back(std::make_shared<Animation>(name, std::move(timelines), duration));
    }

    // Borrowed from the caller and may be null, which RegionOf takes to mean no regions.
    const Atlas* atlas_;
    float scale_;
    // Created at the start of Read and shared with the caller on success. If a check throws, the
    // reader is destroyed and its partly filled data goes with it.
    std::shared_ptr<SkeletonData> data_;
};

}  // namespace

// The entry point: returns the finished data, or null with the reason in `error`. On success
// `error` is left as it was, so test the returned pointer and not the string.
std::shared_ptr<SkeletonData> SkeletonJson::Read(std::string_view json, const Atlas* atlas, float scale,
                                                 std::string& error) {
    // A zero scale would collapse all lengths and a negative one would mirror them, so both are
    // refused before parsing, along with infinities and NaN.
    if (!std::isfinite(scale) || scale <= 0) {
        error = "the scale is not a positive number";
        return nullptr;
    }
    Value doc;
    std::string why;
    if (!Value::ParseJson(json, doc, &why)) {
        error = "not JSON: " + why;
        return nullptr;
    }
    try {
        // The reader is a temporary used for one document, so no state carries over from one read
        // to the next.
        return Reader(atlas, scale).Read(doc);
    } catch (const Malformed& m) {
        error = m.message;
        return nullptr;
    }
}

}  // namespace engine::spine
