// Timelines for Lua: timeline assets and their tracks (read; a script may also build a timeline
// from JSON text), and the director component that plays them, with its bindings, references and
// the played, paused, stopped and signal listeners (Lua functions).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "binding/Class.h"
#include "binding/Enum.h"
#include "engine/timeline/PlayableDirector.h"
#include "engine/timeline/TimelineFormat.h"
#include "lua/LuaCloseHooks.h"
#include "lua/OwnedByLua.h"
#include "lua/ScriptFunction.h"
#include "lua/ShellRegistration.h"

namespace {

using engine::PlayableDirector;
using engine::TimelineAsset;
using engine::TrackAsset;

// Turns the plain pointer from Lua into a share of the ownership. The static cast is sound because
// t already is a TimelineAsset. Null stays null, so assigning or playing no timeline reaches the
// director as an empty pointer.
std::shared_ptr<TimelineAsset> Shared(TimelineAsset* t) {
    return t ? std::static_pointer_cast<TimelineAsset>(t->shared_from_this()) : nullptr;
}

void RegisterAssets(binding::LuaEnv& env) {
    // muted is the one value a script can change on a track. The type name is copied into a
    // string, and the clip count is narrowed to int for Lua.
    binding::Class<TrackAsset>(env, "Engine.Timeline.TrackAsset")
        .Property("name", [](TrackAsset& t) { return t.name; })
        .Property(
            "muted", [](TrackAsset& t) { return t.muted; }, [](TrackAsset& t, bool m) { t.muted = m; })
        .Property("type", [](TrackAsset& t) { return std::string(t.TrackTypeName()); })
        .Property("duration", [](TrackAsset& t) { return t.End(); })
        .Method("GetClipCount", [](TrackAsset& t) { return static_cast<int>(t.clips().size()); });
    binding::Class<TimelineAsset>(env, "Engine.Timeline.TimelineAsset")
        // A timeline from its JSON text (docs/formats.md); errors are Lua errors with the reason.
        .StaticMethod("FromJson",
                      [](const std::string& name, const std::string& json) {
                          std::string error;
                          // Parse signals failure by an empty result and leaves the reason in
                          // error, which is why the result is tested and not the text.
                          auto timeline = engine::TimelineFormat::Parse(name, json, error);
                          if (!timeline) throw std::runtime_error(error);
                          // The local pointer ends with this call, so the wrapper passes the
                          // ownership on to Lua; a handle that owns nothing could go dead at once.
                          return OwnedByLua<TimelineAsset>{timeline};
                      })
        .Property("name", [](TimelineAsset& t) { return t.GetName(); })
        .Property("duration", &TimelineAsset::duration)
        .Property("outputTrackCount", &TimelineAsset::outputTrackCount)
        .Method("GetOutputTracks", [](TimelineAsset& t) { return t.GetOutputTracks(); })
        .Method("GetOutputTrack",
                [](TimelineAsset& t, int i) {
                    // Indices count from zero. With three tracks, 0 to 2 give a track, while -1
                    // and 3 give null. The size is cast to int so that a negative index is
                    // compared as a negative number.
                    const auto& tracks = t.GetOutputTracks();
                    return i >= 0 && i < static_cast<int>(tracks.size()) ? tracks[static_cast<std::size_t>(i)]
                                                                         : nullptr;
                })
        .Method("FindTrack", [](TimelineAsset& t, const std::string& name) {
            // Names need not be unique: the first match in output order wins.
            for (const auto& track : t.GetOutputTracks())
                if (track->name == name) return track;
            // The empty pointer is typed because both returns of the lambda must have the same
            // type.
            return std::shared_ptr<TrackAsset>();
        });
}

// A script's listener on a director: removed when the script's environment goes.
template <class F>
int Listen(PlayableDirector& d, const F& fn, int id) {
    // Without a source there is no environment to watch, so the listener stays until
    // RemoveListener is called with its id.
    if (!fn.source) return id;
    // The director may be gone before the environment closes, so the hook holds a Ref and not the
    // bare pointer. It still runs if the script has removed the listener itself, so RemoveListener
    // must accept an id that is no longer in use.
    AtLuaClose(*fn.source, [director = engine::Ref<PlayableDirector>(&d), id] {
        if (PlayableDirector* held = director.Get()) held->RemoveListener(id);
    });
    return id;
}

void RegisterDirector(binding::LuaEnv& env) {
    using D = PlayableDirector;
    using Listener = ScriptFunction<void(D*)>;
    // In the Add methods the listener is registered first, as an argument of Listen, which then
    // ties the new id to the environment and returns it for RemoveListener.
    binding::Class<D>(env, "Engine.Playables.PlayableDirector")
        .Base<engine::Component>()
        .Property(
            "playableAsset", [](D& d) { return d.playableAsset(); },
            [](D& d, TimelineAsset* t) { d.SetPlayableAsset(Shared(t)); })
        .Property("time", &D::time, &D::SetTime)
        .Field("initialTime", &D::initialTime)
        .Property("duration", &D::duration)
        .Property("state", &D::state)
        .Field("extrapolationMode", &D::extrapolationMode)
        .Field("timeUpdateMode", &D::timeUpdateMode)
        .Field("playOnAwake", &D::playOnAwake)
        .Method(
            "Play", [](D& d) { d.Play(); }, [](D& d, TimelineAsset* t) { d.Play(Shared(t)); })
        .Method("Pause", &D::Pause)
        .Method("Resume", &D::Resume)
        .Method("Stop", &D::Stop)
        .Method("Evaluate", &D::Evaluate)
        .Method("RebuildGraph", &D::RebuildGraph)
        .Method(
            "SetGenericBinding",
            [](D& d, const std::string& track, engine::Object* o) { d.SetGenericBinding(track, o); },
            [](D& d, const std::shared_ptr<TrackAsset>& track, engine::Object* o) {
                // A null track reaches the director as a null pointer. The form above passes the
                // name on without looking it up here.
                d.SetGenericBinding(track.get(), o);
            })
        .Method(
            "GetGenericBinding",
            [](D& d, const std::string& name) {
                // The name is looked up in the timeline set at this moment. With no timeline, or
                // no such track, the director is asked about a null track.
                TrackAsset* t = d.playableAsset() ? d.playableAsset()->FindTrack(name) : nullptr;
                return d.GetGenericBinding(t);
            },
            [](D& d, const std::shared_ptr<TrackAsset>& track) { return d.GetGenericBinding(track.get()); })
        .Method("SetReferenceValue",
                [](D& d, const std::string& name, engine::Object* value) {
                    // The director gets a shared pointer, empty for a null value. That is a
                    // different call from ClearReferenceValue, which passes the name alone.
                    d.SetReferenceValue(name, value ? value->shared_from_this() : nullptr);
                })
        .Method("ClearReferenceValue", [](D& d, const std::string& name) { d.ClearReferenceValue(name); })
        .Method("AddPlayedListener",
                [](D& d, const Listener& fn) { return Listen(d, fn, d.AddPlayed([f = fn.fn](D& x) { f(&x); })); })
        .Method("AddPausedListener",
                [](D& d, const Listener& fn) { return Listen(d, fn, d.AddPaused([f = fn.fn](D& x) { f(&x); })); })
        .Method("AddStoppedListener",
                [](D& d, const Listener& fn) { return Listen(d, fn, d.AddStopped([f = fn.fn](D& x) { f(&x); })); })
        .Method("AddSignalListener",
                [](D& d, const ScriptFunction<void(std::string, engine::Object*)>& fn) {
                    // Takes the same route as the other listeners, but the function receives the
                    // signal text and an object instead of the director.
                    return Listen(
                        d, fn, d.AddSignalListener([f = fn.fn](const std::string& s, engine::Object* o) { f(s, o); }));
                })
        .Method("RemoveListener", &D::RemoveListener);
    // As these numbers are typed by hand, they have to be kept in step with the C++ enumerations.
    binding::Enum<engine::PlayState>(env, "Engine.Playables.PlayState", {{"Paused", 0}, {"Playing", 1}});
    binding::Enum<engine::DirectorWrapMode>(env, "Engine.Playables.DirectorWrapMode",
                                            {{"Hold", 0}, {"Loop", 1}, {"None", 2}});
    binding::Enum<engine::DirectorUpdateMode>(
        env, "Engine.Playables.DirectorUpdateMode",
        {{"DSPClock", 0}, {"GameTime", 1}, {"UnscaledGameTime", 2}, {"Manual", 3}});
}

}  // namespace

void RegisterTimelineClasses(binding::LuaEnv& env) {
    RegisterAssets(env);
    RegisterDirector(env);
}
