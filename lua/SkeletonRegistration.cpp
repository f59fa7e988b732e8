// native.Spine.*: the skeletal-animation runtime for Lua: skeleton data and its parts (bones,
// slots, skins, attachments, animations, events), skeleton instances, animation states with
// their track entries and listeners, the world renderer, the canvas graphic, bone followers,
// skeleton and animation-reference assets, and the Inherit, BlendMode, MixBlend, MixDirection
// and AttachmentType enumerations. Runtime objects travel as handles that read as nil once
// their owner let them go. Listeners set from Lua replace the one before; a Lua error inside
// one is logged and the animation state carries on.
#include <memory>
#include <string>
#include <vector>

#include "binding/Callbacks.h"
#include "binding/Class.h"
#include "binding/Enum.h"
#include "engine/runtime/Debug.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/AnimationReferenceAsset.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/AnimationStateData.h"
#include "engine/skeleton/Attachment.h"
#include "engine/skeleton/Bone.h"
#include "engine/skeleton/BoneFollower.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonDataAsset.h"
#include "engine/skeleton/SkeletonGraphic.h"
#include "engine/skeleton/SkeletonSubmeshGraphic.h"
#include "engine/skeleton/Skin.h"
#include "engine/skeleton/Slot.h"
#include "engine/ui/Graphic.h"
#include "lua/ShellRegistration.h"

namespace {

namespace sp = engine::spine;

// Copies the bare pointers out of a list of owners, in the same order and with the same length.
// The result owns nothing and is a snapshot: the source list must stay alive for the pointers to
// hold, and later changes to that list do not show in it.
template <class T>
std::vector<T*> Raw(const std::vector<std::shared_ptr<T>>& list) {
    std::vector<T*> out;
    out.reserve(list.size());
    for (const auto& p : list) out.push_back(p.get());
    return out;
}

// ---- listeners -------------------------------------------------------------------------------

using LuaEntryListener = std::function<void(sp::TrackEntry*)>;
using LuaEventListener = std::function<void(sp::TrackEntry*, std::shared_ptr<sp::Event>)>;

// Adapts a Lua function, which takes a pointer, to the listener type, which takes a reference. An
// empty function gives an empty listener; wrapped, it would throw std::bad_function_call each time
// and fill the log. The kind pointer is stored without copying the text, so it must outlive the
// listener, as the string literals passed by Listeners do.
sp::TrackEntry::Listener Wrap(LuaEntryListener fn, const char* kind) {
    if (!fn) return nullptr;
    // The closure owns the Lua function from here on, so the function lives as long as the
    // listener is stored and goes when another one is assigned over it.
    return [fn = std::move(fn), kind](sp::TrackEntry& e) {
        // The exception must stop here, because the caller is the animation state in the middle of
        // its own work. Only types derived from std::exception are caught.
        try {
            fn(&e);
        } catch (const std::exception& ex) {
            engine::Debug::LogError(std::string("Spine ") + kind + " listener: " + ex.what());
        }
    };
}

// Does what Wrap does for the one listener with a second argument. The event arrives as a const
// reference that is lent for the call, so it needs handling of its own before Lua gets it.
sp::TrackEntry::EventListener WrapEvent(LuaEventListener fn) {
    if (!fn) return nullptr;
    return [fn = std::move(fn)](sp::TrackEntry& e, const sp::Event& ev) {
        try {
            // A copy: the script may keep it after the animation is gone.
            fn(&e, std::make_shared<sp::Event>(ev));
        } catch (const std::exception& ex) {
            engine::Debug::LogError(std::string("Spine Event listener: ") + ex.what());
        }
    };
}

// Start, Interrupt, End, Complete, Dispose (write) and Event, on a track entry or a state.
template <class C, class T>
C& Listeners(C& c) {
    // Setters only, so Lua can replace a listener but cannot read one back. T must have the
    // members start, interrupt, end, complete, dispose and event, with types that accept the
    // results of Wrap and WrapEvent. The text given to Wrap repeats the property name, so an error
    // in a Complete listener is logged as "Spine Complete listener: " and the reason.
    return c.WriteProperty("Start", [](T& t, LuaEntryListener fn) { t.start = Wrap(std::move(fn), "Start"); })
        .WriteProperty("Interrupt", [](T& t, LuaEntryListener fn) { t.interrupt = Wrap(std::move(fn), "Interrupt"); })
        .WriteProperty("End", [](T& t, LuaEntryListener fn) { t.end = Wrap(std::move(fn), "End"); })
        .WriteProperty("Complete", [](T& t, LuaEntryListener fn) { t.complete = Wrap(std::move(fn), "Complete"); })
        .WriteProperty("Dispose", [](T& t, LuaEntryListener fn) { t.dispose = Wrap(std::move(fn), "Dispose"); })
        .WriteProperty("Event", [](T& t, LuaEventListener fn) { t.event = WrapEvent(std::move(fn)); });
}

// ---- data ------------------------------------------------------------------------------------

void RegisterEnums(binding::LuaEnv& env) {
    // The names and numbers here and in the tables below are written out by hand, not derived from
    // the C++ enumerations. A change to an enumerator has to be repeated here, and a changed
    // number also affects scripts that stored the old one.
    binding::Enum<sp::Inherit>(env, "Spine.Inherit",
                               {{"Normal", 0},
                                {"OnlyTranslation", 1},
                                {"NoRotationOrReflection", 2},
                                {"NoScale", 3},
                                {"NoScaleOrReflection", 4}});
    binding::Enum<sp::BlendMode>(env, "Spine.BlendMode",
                                 {{"Normal", 0}, {"Additive", 1}, {"Multiply", 2}, {"Screen", 3}});
    binding::Enum<sp::MixBlend>(env, "Spine.MixBlend", {{"Setup", 0}, {"First", 1}, {"Replace", 2}, {"Add", 3}});
    binding::Enum<sp::MixDirection>(env, "Spine.MixDirection", {{"In", 0}, {"Out", 1}});
    binding::Enum<sp::AttachmentType>(env, "Spine.AttachmentType",
                                      {{"Region", 0}, {"BoundingBox", 1}, {"Mesh", 2}, {"Point", 3}, {"Clipping", 4}});
}

// Apart from Skin, the classes of this group have getters and lookups but no setters. That matters
// because one SkeletonData can serve many skeletons, and a write through one of them would show in
// the others.
void RegisterData(binding::LuaEnv& env) {
    // The lambdas return by value: Name hands over a copy of the string, while Parent copies just
    // the pointer and so leads to the live parent object.
    binding::Class<sp::BoneData>(env, "Spine.BoneData")
        .Property("Index", [](sp::BoneData& b) { return b.index; })
        .Property("Name", [](sp::BoneData& b) { return b.name; })
        .Property("Parent", [](sp::BoneData& b) { return b.parent; })
        .Property("Length", [](sp::BoneData& b) { return b.length; })
        .Property("X", [](sp::BoneData& b) { return b.x; })
        .Property("Y", [](sp::BoneData& b) { return b.y; })
        .Property("Rotation", [](sp::BoneData& b) { return b.rotation; })
        .Property("ScaleX", [](sp::BoneData& b) { return b.scaleX; })
        .Property("ScaleY", [](sp::BoneData& b) { return b.scaleY; })
        .Property("ShearX", [](sp::BoneData& b) { return b.shearX; })
        .Property("ShearY", [](sp::BoneData& b) { return b.shearY; })
        .Property("Inherit", [](sp::BoneData& b) { return b.inherit; });
    // BoneData is a pointer to the bone's setup data, not to a posed Bone. The posed bone of one
    // skeleton is reached through the Bone property of Spine.Slot instead.
    binding::Class<sp::SlotData>(env, "Spine.SlotData")
        .Property("Index", [](sp::SlotData& s) { return s.index; })
        .Property("Name", [](sp::SlotData& s) { return s.name; })
        .Property("BoneData", [](sp::SlotData& s) { return s.boneData; })
        .Property("AttachmentName", [](sp::SlotData& s) { return s.attachmentName; })
        .Property("BlendMode", [](sp::SlotData& s) { return s.blendMode; })
        .Property("Color", [](sp::SlotData& s) { return s.color; });
    binding::Class<sp::EventData>(env, "Spine.EventData")
        .Property("Name", [](sp::EventData& e) { return e.name; })
        .Property("Int", [](sp::EventData& e) { return e.intValue; })
        .Property("Float", [](sp::EventData& e) { return e.floatValue; })
        .Property("String", [](sp::EventData& e) { return e.stringValue; });
    // Int, Float and String come from the event itself, not from its EventData, so they can differ
    // from the values of the same names under Data. The const is cast away to match the bound
    // type; EventData has getters alone, so Lua still cannot write through it.
    binding::Class<sp::Event>(env, "Spine.Event")
        .Property("Data", [](sp::Event& e) { return const_cast<sp::EventData*>(e.data); })
        .Property("Time", [](sp::Event& e) { return e.time; })
        .Property("Int", [](sp::Event& e) { return e.intValue; })
        .Property("Float", [](sp::Event& e) { return e.floatValue; })
        .Property("String", [](sp::Event& e) { return e.stringValue; });
    // Lua sees the name and the kind of an attachment and nothing specific to the kind. Type is
    // meant to be compared with the values of Spine.AttachmentType.
    binding::Class<sp::Attachment>(env, "Spine.Attachment")
        .Property("Name", [](sp::Attachment& a) { return a.name; })
        .Property("Type", [](sp::Attachment& a) { return a.type(); });
    binding::Class<sp::Animation>(env, "Spine.Animation")
        .Property("Name", [](sp::Animation& a) { return a.name(); })
        .Property("Duration", [](sp::Animation& a) { return a.duration(); });
    // The changing methods act on the live object. A skin taken from SkeletonData.Skins is the one
    // held by that data, so altering it reaches whatever else uses it; to combine skins, start
    // from New and call AddSkin on the result. New makes a shared object because SetSkin on a
    // skeleton later calls shared_from_this, which needs a shared owner.
    binding::Class<sp::Skin>(env, "Spine.Skin")
        .StaticMethod("New", [](const std::string& name) { return std::make_shared<sp::Skin>(name); })
        .Property("Name", [](sp::Skin& s) { return s.name(); })
        .Method("AddSkin",
                [](sp::Skin& s, sp::Skin* other) {
                    // AddSkin takes a reference, so a null argument has to be dropped before the
                    // dereference. The call then leaves the skin as it was.
                    if (other) s.AddSkin(*other);
                })
        .Method("GetAttachment",
                [](sp::Skin& s, int slot, const std::string& name) { return s.GetAttachment(slot, name); })
        .Method("SetAttachment",
                [](sp::Skin& s, int slot, const std::string& name, sp::Attachment* a) {
                    // The script passes a plain pointer, and shared_from_this turns it into a
                    // share of the ownership that the skin can keep. A null attachment is passed
                    // on as an empty pointer and is not filtered out here.
                    s.SetAttachment(slot, name, a ? a->shared_from_this() : nullptr);
                })
        .Method("RemoveAttachment",
                [](sp::Skin& s, int slot, const std::string& name) { s.RemoveAttachment(slot, name); })
        .Method("Clear", &sp::Skin::Clear);
    // The list properties go through Raw and build a new list on each read, so a loop should read
    // Bones or Animations once and keep the result. The pointers in them, and DefaultSkin, do not
    // keep the data alive. DefaultSkin is null when the data has none.
    binding::Class<sp::SkeletonData>(env, "Spine.SkeletonData")
        .Property("Name", [](sp::SkeletonData& d) { return d.name; })
        .Property("Width", [](sp::SkeletonData& d) { return d.width; })
        .Property("Height", [](sp::SkeletonData& d) { return d.height; })
        .Property("Bones", [](sp::SkeletonData& d) { return Raw(d.bones); })
        .Property("Slots", [](sp::SkeletonData& d) { return Raw(d.slots); })
        .Property("Skins", [](sp::SkeletonData& d) { return Raw(d.skins); })
        .Property("DefaultSkin", [](sp::SkeletonData& d) { return d.defaultSkin.get(); })
        .Property("Events", [](sp::SkeletonData& d) { return Raw(d.events); })
        .Property("Animations", [](sp::SkeletonData& d) { return Raw(d.animations); })
        .Method("FindBone", [](sp::SkeletonData& d, const std::string& n) { return d.FindBone(n); })
        .Method("FindSlot", [](sp::SkeletonData& d, const std::string& n) { return d.FindSlot(n); })
        .Method("FindSkin", [](sp::SkeletonData& d, const std::string& n) { return d.FindSkin(n); })
        .Method("FindEvent", [](sp::SkeletonData& d, const std::string& n) { return d.FindEvent(n); })
        .Method("FindAnimation", [](sp::SkeletonData& d, const std::string& n) { return d.FindAnimation(n); });
}

// ---- instances -------------------------------------------------------------------------------

void RegisterSkeleton(binding::LuaEnv& env) {
    // Two kinds of value sit side by side: those bound with Field belong to the local pose and are
    // open to scripts, while the world values have getters only. After a script writes the local
    // pose, UpdateWorldTransform has to run before the world values reflect it. For Data the const
    // is cast away only to match the bound type, which has no setters.
    binding::Class<sp::Bone>(env, "Spine.Bone")
        .Property("Data", [](sp::Bone& b) { return const_cast<sp::BoneData*>(&b.data()); })
        .Property("Skeleton", [](sp::Bone& b) { return &b.skeleton(); })
        .Property("Parent", [](sp::Bone& b) { return b.parent(); })
        .Property("Children", [](sp::Bone& b) { return b.children(); })
        .Field("X", &sp::Bone::x)
        .Field("Y", &sp::Bone::y)
        .Field("Rotation", &sp::Bone::rotation)
        .Field("ScaleX", &sp::Bone::scaleX)
        .Field("ScaleY", &sp::Bone::scaleY)
        .Field("ShearX", &sp::Bone::shearX)
        .Field("ShearY", &sp::Bone::shearY)
        .Field("Inherit", &sp::Bone::inherit)
        .Property("A", [](sp::Bone& b) { return b.a; })
        .Property("B", [](sp::Bone& b) { return b.b; })
        .Property("C", [](sp::Bone& b) { return b.c; })
        .Property("D", [](sp::Bone& b) { return b.d; })
        .Property("WorldX", [](sp::Bone& b) { return b.worldX; })
        .Property("WorldY", [](sp::Bone& b) { return b.worldY; })
        .Property("WorldRotationX", &sp::Bone::WorldRotationX)
        .Property("WorldRotationY", &sp::Bone::WorldRotationY)
        .Property("WorldScaleX", &sp::Bone::WorldScaleX)
        .Property("WorldScaleY", &sp::Bone::WorldScaleY)
        .Method("SetToSetupPose", &sp::Bone::SetToSetupPose)
        .Method("UpdateWorldTransform", &sp::Bone::UpdateWorldTransform)
        .Method("LocalToWorld",
                [](sp::Bone& b, float x, float y) {
                    // LocalToWorld writes its result into two separate arguments. Collecting them
                    // in a Vector2 lets Lua receive one value.
                    engine::Vector2 out;
                    b.LocalToWorld(x, y, out.x, out.y);
                    return out;
                })
        .Method("WorldToLocal", [](sp::Bone& b, float x, float y) {
            // The opposite direction, with the arguments read as a world position and the result
            // in the space of the bone. It is packed in the same way.
            engine::Vector2 out;
            b.WorldToLocal(x, y, out.x, out.y);
            return out;
        });
    // Setting Attachment gives the slot the plain pointer as it came, null included. Unlike
    // Skin.SetAttachment above, this binding takes no share of ownership itself.
    binding::Class<sp::Slot>(env, "Spine.Slot")
        .Property("Data", [](sp::Slot& s) { return const_cast<sp::SlotData*>(&s.data()); })
        .Property("Bone", [](sp::Slot& s) { return &s.bone(); })
        .Property("Skeleton", [](sp::Slot& s) { return &s.skeleton(); })
        .Field("Color", &sp::Slot::color)
        .Field("DarkColor", &sp::Slot::darkColor)
        .Field("HasDarkColor", &sp::Slot::hasDarkColor)
        .Property(
            "Attachment", [](sp::Slot& s) { return s.attachment(); },
            [](sp::Slot& s, sp::Attachment* a) { s.SetAttachment(a); })
        .Method("SetToSetupPose", &sp::Slot::SetToSetupPose);
    // Bones and Slots are rebuilt by Raw at each read, and DrawOrder is returned as a copy too.
    // Reordering the list in Lua therefore does not change the order in which the skeleton is
    // drawn.
    binding::Class<sp::Skeleton>(env, "Spine.Skeleton")
        .StaticMethod("New",
                      [](const std::shared_ptr<const sp::SkeletonData>& data) {
                          // Null data gives a null skeleton and not an error, so a script has to
                          // check the result of New. Otherwise the new skeleton is shared, and
                          // Lua's handle is its first owner.
                          return data ? std::make_shared<sp::Skeleton>(data) : nullptr;
                      })
        .Property("Data", [](sp::Skeleton& s) { return s.dataShared(); })
        .Property("Bones", [](sp::Skeleton& s) { return Raw(s.bones()); })
        .Property("Slots", [](sp::Skeleton& s) { return Raw(s.slots()); })
        .Property("DrawOrder", [](sp::Skeleton& s) { return s.drawOrder(); })
        .Property("RootBone", [](sp::Skeleton& s) { return s.rootBone(); })
        .Property("Skin", [](sp::Skeleton& s) { return s.skin(); })
        .Field("X", &sp::Skeleton::x)
        .Field("Y", &sp::Skeleton::y)
        .Field("ScaleX", &sp::Skeleton::scaleX)
        .Field("ScaleY", &sp::Skeleton::scaleY)
        .Field("Color", &sp::Skeleton::color)
        .Field("Time", &sp::Skeleton::time)
        .Property("FlipX", &sp::Skeleton::flipX, &sp::Skeleton::SetFlipX)
        .Property("FlipY", &sp::Skeleton::flipY, &sp::Skeleton::SetFlipY)
        .Method("UpdateWorldTransform", &sp::Skeleton::UpdateWorldTransform)
        .Method("SetToSetupPose", &sp::Skeleton::SetToSetupPose)
        .Method("SetBonesToSetupPose", &sp::Skeleton::SetBonesToSetupPose)
        .Method("SetSlotsToSetupPose", &sp::Skeleton::SetSlotsToSetupPose)
        .Method("Update", &sp::Skeleton::Update)
        .Method("FindBone", [](sp::Skeleton& s, const std::string& n) { return s.FindBone(n); })
        .Method("FindSlot", [](sp::Skeleton& s, const std::string& n) { return s.FindSlot(n); })
        .Method("FindSlotIndex", [](sp::Skeleton& s, const std::string& n) { return s.FindSlotIndex(n); })
        .Method(
            "SetSkin", [](sp::Skeleton& s, const std::string& name) { return s.SetSkin(name); },
            [](sp::Skeleton& s, sp::Skin* skin) {
                // Taking a share of the ownership lets the skeleton hold a skin that a script
                // built with Skin.New, even after the script drops its own handle. A null skin is
                // passed on as an empty pointer.
                s.SetSkin(skin ? skin->shared_from_this() : nullptr);
                // The form that takes a name returns the result of its lookup. This one has
                // nothing to look up, so it reports true each time, even for a null skin, and both
                // forms give the script a result.
                return true;
            })
        .Method(
            "GetAttachment",
            [](sp::Skeleton& s, const std::string& slot, const std::string& n) { return s.GetAttachment(slot, n); },
            [](sp::Skeleton& s, int slot, const std::string& n) { return s.GetAttachment(slot, n); })
        .Method("SetAttachment",
                [](sp::Skeleton& s, const std::string& slot, std::optional<std::string> name) {
                    // The optional lets a script pass no name. SetAttachment itself takes a plain
                    // string, so the missing name is replaced by a fallback before the call.
                    return s.SetAttachment(slot, name.value_or(""));
                })
        .Method("GetBounds", [](sp::Skeleton& s) {
            // GetBounds fills the four members in place and reports through its result whether
            // there was anything to measure. The zeroed rectangle is never handed out as if it
            // were a real one.
            engine::Rect r{};
            // Both returns name the optional type in full, because a lambda without a declared
            // return type needs the same type from each return. The empty optional tells a script
            // without bounds apart from one with a rectangle of zero size.
            if (!s.GetBounds(r.x, r.y, r.width, r.height)) return std::optional<engine::Rect>();
            return std::optional<engine::Rect>(r);
        });
}

void RegisterState(binding::LuaEnv& env) {
    // SetMix takes the two animations by name, GetMix takes them as objects, so reading a mix back
    // needs SkeletonData.FindAnimation first. The order of the pair counts: from "walk" to "run"
    // is a different pair than from "run" to "walk".
    binding::Class<sp::AnimationStateData>(env, "Spine.AnimationStateData")
        .StaticMethod("New",
                      [](const std::shared_ptr<const sp::SkeletonData>& data) {
                          // As with Skeleton.New, null data gives null. The state data is made
                          // shared because AnimationState.New takes a shared pointer to it.
                          return data ? std::make_shared<sp::AnimationStateData>(data) : nullptr;
                      })
        .Property("SkeletonData", [](sp::AnimationStateData& d) { return d.skeletonDataShared(); })
        .Field("DefaultMix", &sp::AnimationStateData::defaultMix)
        .Method("SetMix", [](sp::AnimationStateData& d, const std::string& from, const std::string& to,
                             float duration) { return d.SetMix(from, to, duration); })
        .Method("GetMix",
                [](sp::AnimationStateData& d, sp::Animation* from, sp::Animation* to) { return d.GetMix(from, to); });
    // The class is kept in a variable, not built in one chain, because Listeners takes it by
    // non-const reference and needs its exact type through decltype. The same holds for the state
    // below.
    auto entry = binding::Class<sp::TrackEntry>(env, "Spine.TrackEntry");
    // There is no New: scripts get entries from the SetAnimation and AddAnimation calls of a
    // state. The fields act directly on the live entry, without a setter that could check or clamp
    // a value. Next, MixingFrom and MixingTo are links kept by the state and so can only be read.
    entry.Property("Animation", [](sp::TrackEntry& e) { return e.animation.get(); })
        .Field("TrackIndex", &sp::TrackEntry::trackIndex)
        .Field("Loop", &sp::TrackEntry::loop)
        .Field("HoldPrevious", &sp::TrackEntry::holdPrevious)
        .Field("Reverse", &sp::TrackEntry::reverse)
        .Field("Delay", &sp::TrackEntry::delay)
        .Field("TrackTime", &sp::TrackEntry::trackTime)
        .Field("TrackEnd", &sp::TrackEntry::trackEnd)
        .Field("AnimationStart", &sp::TrackEntry::animationStart)
        .Field("AnimationEnd", &sp::TrackEntry::animationEnd)
        .Field("TimeScale", &sp::TrackEntry::timeScale)
        .Field("Alpha", &sp::TrackEntry::alpha)
        .Field("MixTime", &sp::TrackEntry::mixTime)
        .Field("MixDuration", &sp::TrackEntry::mixDuration)
        .Field("MixBlend", &sp::TrackEntry::mixBlend)
        .Field("EventThreshold", &sp::TrackEntry::eventThreshold)
        .Field("AttachmentThreshold", &sp::TrackEntry::attachmentThreshold)
        .Field("DrawOrderThreshold", &sp::TrackEntry::drawOrderThreshold)
        .Property("AnimationTime", &sp::TrackEntry::AnimationTime)
        .Property("AnimationLast", &sp::TrackEntry::animationLast)
        .Property("IsComplete", &sp::TrackEntry::IsComplete)
        .Property("Next", [](sp::TrackEntry& e) { return e.next(); })
        .Property("MixingFrom", [](sp::TrackEntry& e) { return e.mixingFrom(); })
        .Property("MixingTo", [](sp::TrackEntry& e) { return e.mixingTo(); });
    // Both template arguments are spelled out because T occurs only inside the lambdas of
    // Listeners and cannot be deduced from the call.
    Listeners<decltype(entry), sp::TrackEntry>(entry);
    // A script that drives its own state calls Update with the elapsed time, then Apply with the
    // skeleton, then UpdateWorldTransform on that skeleton. Apply poses from the times that Update
    // moved on, and the world values are computed from that pose, so another order shows the
    // previous frame. Apply with a null skeleton does nothing and returns false.
    auto state = binding::Class<sp::AnimationState>(env, "Spine.AnimationState");
    state
        .StaticMethod("New",
                      [](const std::shared_ptr<sp::AnimationStateData>& data) {
                          // Null state data gives null instead of a state. Several states may be
                          // made from the same data, and they then share its mix times.
                          return data ? std::make_shared<sp::AnimationState>(data) : nullptr;
                      })
        .Property("Data", [](sp::AnimationState& s) { return s.dataShared(); })
        .Field("TimeScale", &sp::AnimationState::timeScale)
        .Method("Update", &sp::AnimationState::Update)
        .Method("Apply", [](sp::AnimationState& s, sp::Skeleton* skeleton) { return skeleton && s.Apply(*skeleton); })
        .Method(
            "SetAnimation",
            [](sp::AnimationState& s, int track, const std::string& name, bool loop) {
                // This form leaves the search for the name to the state, while the one below takes
                // an animation the script already holds and so saves the search.
                return s.SetAnimation(track, name, loop);
            },
            [](sp::AnimationState& s, int track, sp::Animation* a, bool loop) {
                // The track entry stores its animation as a shared pointer, so the plain pointer
                // from Lua is turned into one first. A null animation travels on as an empty
                // pointer.
                return s.SetAnimation(track, a ? a->shared_from_this() : nullptr, loop);
            })
        .Method(
            "AddAnimation",
            [](sp::AnimationState& s, int track, const std::string& name, bool loop, float delay) {
                return s.AddAnimation(track, name, loop, delay);
            },
            [](sp::AnimationState& s, int track, sp::Animation* a, bool loop, float delay) {
                // Null and ownership are treated as in SetAnimation above; the one extra argument
                // is the delay, which goes through unchanged.
                return s.AddAnimation(track, a ? a->shared_from_this() : nullptr, loop, delay);
            })
        .Method("SetEmptyAnimation", &sp::AnimationState::SetEmptyAnimation)
        .Method("AddEmptyAnimation", &sp::AnimationState::AddEmptyAnimation)
        .Method("SetEmptyAnimations", &sp::AnimationState::SetEmptyAnimations)
        .Method("ClearTrack", &sp::AnimationState::ClearTrack)
        .Method("ClearTracks", &sp::AnimationState::ClearTracks)
        .Method("GetCurrent", &sp::AnimationState::GetCurrent)
        .Property("TrackCount", &sp::AnimationState::TrackCount);
    // These listeners belong to the state as a whole, next to those of a single entry. Both sets
    // are separate members, so assigning one does not replace the other.
    Listeners<decltype(state), sp::AnimationState>(state);
}

// ---- components and assets -------------------------------------------------------------------

void RegisterComponents(binding::LuaEnv& env) {
    using engine::SkeletonAnimation;
    using engine::SkeletonDataAsset;
    // Assets are looked up by name and not created from Lua. The atlas name and the scale have no
    // setter, so a script cannot change them under data that was already built from them.
    binding::Class<SkeletonDataAsset>(env, "Spine.SkeletonDataAsset")
        .StaticMethod("Find", [](const std::string& name) { return SkeletonDataAsset::Find(name); })
        .Method("GetSkeletonData", [](SkeletonDataAsset& a) { return a.GetSkeletonData(); })
        .Method("GetAnimationStateData", [](SkeletonDataAsset& a) { return a.GetAnimationStateData(); })
        .Property("name", [](SkeletonDataAsset& a) { return a.GetName(); })
        .Property("atlasName", &SkeletonDataAsset::atlasName)
        .Property("scale", &SkeletonDataAsset::scale);
    // Here the two names are writable fields, unlike those of the asset above. Animation calls
    // GetAnimation at each read and is not a stored value of the binding.
    binding::Class<engine::AnimationReferenceAsset>(env, "Spine.AnimationReferenceAsset")
        .StaticMethod("Find", [](const std::string& name) { return engine::AnimationReferenceAsset::Find(name); })
        .Property("name", [](engine::AnimationReferenceAsset& a) { return a.GetName(); })
        .Property("Animation", [](engine::AnimationReferenceAsset& a) { return a.GetAnimation(); })
        .Field("AnimationName", &engine::AnimationReferenceAsset::animationName)
        .Field("SkeletonDataAssetName", &engine::AnimationReferenceAsset::skeletonDataAssetName);
    // AnimationState and state are two names for the same object. AnimationName and
    // skeletonDataAsset go through setters of the renderer, whereas the fields are stored without
    // further action. Initialize without an argument counts as Initialize(false), so a script that
    // wants to overwrite must pass true.
    binding::Class<SkeletonAnimation>(env, "Spine.SkeletonAnimation")
        .Base<engine::Renderer>()
        .Base<engine::Component>()
        .Property("Skeleton", [](SkeletonAnimation& r) { return r.skeletonShared(); })
        .Property("AnimationState", [](SkeletonAnimation& r) { return r.stateShared(); })
        .Property("state", [](SkeletonAnimation& r) { return r.stateShared(); })
        .Property(
            "skeletonDataAsset", [](SkeletonAnimation& r) { return r.skeletonDataAsset(); },
            [](SkeletonAnimation& r, const std::shared_ptr<SkeletonDataAsset>& a) { r.SetSkeletonDataAsset(a); })
        .Property("AnimationName", &SkeletonAnimation::AnimationName, &SkeletonAnimation::SetAnimationName)
        .Field("loop", &SkeletonAnimation::loop)
        .Field("timeScale", &SkeletonAnimation::timeScale)
        .Field("initialSkinName", &SkeletonAnimation::initialSkinName)
        .Field("initialFlipX", &SkeletonAnimation::initialFlipX)
        .Field("initialFlipY", &SkeletonAnimation::initialFlipY)
        .Field("tintBlack", &SkeletonAnimation::tintBlack)
        .Property("valid", &SkeletonAnimation::valid)
        .Method("Initialize", [](SkeletonAnimation& r,
                                 std::optional<bool> overwrite) { return r.Initialize(overwrite.value_or(false)); })
        .Method("Advance", &SkeletonAnimation::Advance);
    // startingAnimation and startingLoop are plain fields, where SkeletonAnimation has a setter
    // for its animation name. Writing them does not by itself switch a running animation; for that
    // a script uses AnimationState. The state has no second, short name here.
    binding::Class<engine::SkeletonGraphic>(env, "Spine.SkeletonGraphic")
        .Base<engine::Graphic>()
        .Base<engine::Component>()
        .Property("Skeleton", [](engine::SkeletonGraphic& g) { return g.skeletonShared(); })
        .Property("AnimationState", [](engine::SkeletonGraphic& g) { return g.stateShared(); })
        .Property(
            "skeletonDataAsset", [](engine::SkeletonGraphic& g) { return g.skeletonDataAsset(); },
            [](engine::SkeletonGraphic& g, const std::shared_ptr<SkeletonDataAsset>& a) { g.SetSkeletonDataAsset(a); })
        .Field("startingAnimation", &engine::SkeletonGraphic::startingAnimation)
        .Field("startingLoop", &engine::SkeletonGraphic::startingLoop)
        .Field("timeScale", &engine::SkeletonGraphic::timeScale)
        .Field("initialSkinName", &engine::SkeletonGraphic::initialSkinName)
        .Property("valid", &engine::SkeletonGraphic::valid)
        .Method("Initialize", [](engine::SkeletonGraphic& g,
                                 std::optional<bool> overwrite) { return g.Initialize(overwrite.value_or(false)); })
        .Property("BatchCount", &engine::SkeletonGraphic::BatchCount);
    // Both properties are read-only, so a script can find out which batch of which owner this
    // graphic stands for but cannot reassign it.
    binding::Class<engine::SkeletonSubmeshGraphic>(env, "Spine.SkeletonSubmeshGraphic")
        .Base<engine::Graphic>()
        .Base<engine::Component>()
        .Property("batchIndex", [](engine::SkeletonSubmeshGraphic& g) { return g.batchIndex; })
        .Property("owner", [](engine::SkeletonSubmeshGraphic& g) { return g.owner(); });
    // The setter for SkeletonRenderer accepts any Component, which lets a script pass either the
    // world renderer or the canvas graphic. boneName is a plain field, so writing it only stores
    // the text, while SetBone and the renderer property run code of the follower.
    binding::Class<engine::BoneFollower>(env, "Spine.BoneFollower")
        .Base<engine::Component>()
        .Property("SkeletonRenderer", &engine::BoneFollower::skeletonRenderer,
                  [](engine::BoneFollower& f, engine::Component* c) { f.SetSkeletonRenderer(c); })
        .Field("boneName", &engine::BoneFollower::boneName)
        .Field("followBoneRotation", &engine::BoneFollower::followBoneRotation)
        .Field("followZPosition", &engine::BoneFollower::followZPosition)
        .Field("followSkeletonFlip", &engine::BoneFollower::followSkeletonFlip)
        .Property("bone", &engine::BoneFollower::bone)
        .Property("valid", &engine::BoneFollower::valid)
        .Method("SetBone", &engine::BoneFollower::SetBone)
        .Method("Follow", &engine::BoneFollower::Follow);
}

}  // namespace

// The one function here that other files can call; the steps above are local to this file. Each
// step needs nothing but the environment, so a new class goes into the step for its group and
// needs no change here.
void RegisterSkeletonClasses(binding::LuaEnv& env) {
    RegisterEnums(env);
    RegisterData(env);
    RegisterSkeleton(env);
    RegisterState(env);
    RegisterComponents(env);
}
