/*
 * Builds timelines from JSON and stops at the first value it rejects, returning null with a
 * message. Parse turns text into a Value for FromValue, which makes each track with MakeBuiltIn or
 * a registered factory, then fills in the shared members and clips. Callers must pass an empty
 * error, because FromValue reads a filled one as a failed built-in track. Two process-wide maps
 * hold the factories and the remembered timelines.
 */
#include "engine/timeline/TimelineFormat.h"

#include <cmath>
#include <map>

#include "engine/anim/AnimationClipFormat.h"
#include "engine/timeline/ActivationTrack.h"
#include "engine/timeline/AnimationTrack.h"
#include "engine/timeline/AudioTrack.h"
#include "engine/timeline/SignalTrack.h"

namespace engine {

namespace {

// The error texts below repeat these limits as digits, so change both together.
constexpr std::size_t MAX_TRACKS = 1024;
constexpr std::size_t MAX_ITEMS = 65536;  // clips or markers per track
constexpr double MAX_TIME = 1e7;          // seconds; keeps sums and loops finite

// Created on first call, so registration works even during static initialization. The transparent
// comparator allows lookup by string_view.
std::map<std::string, TimelineFormat::TrackFactory, std::less<>>& Factories() {
    static std::map<std::string, TimelineFormat::TrackFactory, std::less<>> factories;
    return factories;
}

// Weak references, so remembering a timeline does not keep it alive.
std::map<std::string, std::weak_ptr<TimelineAsset>, std::less<>>& Remembered() {
    static std::map<std::string, std::weak_ptr<TimelineAsset>, std::less<>> timelines;
    return timelines;
}

// Reads an optional number from 0 to MAX_TIME. A missing key gives the fallback, while a present
// value of the wrong kind is an error and leaves out untouched. Volumes, timeScale and frameRate
// pass through here too, so a negative timeScale is refused.
bool Seconds(const Value& v, std::string_view key, double fallback, double& out, std::string& error) {
    const Value* m = v.Find(key);
    if (!m) {
        out = fallback;
        return true;
    }
    // The finite test is needed because NaN would pass both range comparisons.
    if (!m->IsNumber() || !std::isfinite(m->AsFloat()) || m->AsFloat() < 0 || m->AsFloat() > MAX_TIME) {
        error = "'" + std::string(key) + "' is not a number of seconds from 0 to 1e7";
        return false;
    }
    out = m->AsFloat();
    return true;
}

bool ParseClip(const Value& c, TimelineClip& clip, std::string& error) {
    if (!c.IsMap()) {
        error = "a clip is not a JSON object";
        return false;
    }
    double volume = 1;
    if (!Seconds(c, "start", 0, clip.start, error) || !Seconds(c, "duration", 0, clip.duration, error) ||
        !Seconds(c, "clipIn", 0, clip.clipIn, error) || !Seconds(c, "timeScale", 1, clip.timeScale, error) ||
        !Seconds(c, "easeIn", 0, clip.easeInDuration, error) ||
        !Seconds(c, "easeOut", 0, clip.easeOutDuration, error) || !Seconds(c, "volume", 1, volume, error))
        return false;
    clip.volume = static_cast<float>(volume);
    clip.displayName = c.GetString("displayName", "");
    // A clip without this member is valid; it then has neither an asset nor an asset name.
    if (const Value* a = c.Find("clip")) {
        if (a->IsString()) {
            clip.assetName = a->AsString();
        } else if (a->IsMap()) {
            // An animation clip written inline.
            auto inline_ = AnimationClipFormat::FromValue(a->GetString("name", "clip"), *a, error);
            if (!inline_) {
                error = "inline clip: " + error;
                return false;
            }
            clip.asset = inline_;
        } else {
            error = "'clip' is neither an asset name nor a clip";
            return false;
        }
    }
    // Keeps the whole object, including the members read above, so custom tracks can read their
    // own.
    clip.fields = c;
    return true;
}

// A null result has two meanings: with error empty the type is not built in and the caller tries
// the factories; with error set a built-in track had bad members.
std::shared_ptr<TrackAsset> MakeBuiltIn(std::string_view type, const Value& t, std::string& error) {
    if (type == "AnimationTrack") return std::make_shared<AnimationTrack>();
    if (type == "ActivationTrack") {
        auto track = std::make_shared<ActivationTrack>();
        const std::string post = t.GetString("postPlaybackState", "LeaveAsIs");
        using P = ActivationTrack::PostPlaybackState;
        if (post == "Active") track->postPlaybackState = P::Active;
        else if (post == "Inactive") track->postPlaybackState = P::Inactive;
        else if (post == "Revert") track->postPlaybackState = P::Revert;
        else if (post == "LeaveAsIs") track->postPlaybackState = P::LeaveAsIs;
        else {
            error = "unknown postPlaybackState '" + post + "'";
            return nullptr;
        }
        return track;
    }
    if (type == "AudioTrack") {
        auto track = std::make_shared<AudioTrack>();
        double volume = 1;
        if (!Seconds(t, "volume", 1, volume, error)) return nullptr;
        track->volume = static_cast<float>(volume);
        return track;
    }
    if (type == "SignalTrack") {
        auto track = std::make_shared<SignalTrack>();
        const Value* markers = t.Find("markers");
        if (markers && (!markers->IsArray() || markers->Size() > MAX_ITEMS)) {
            error = "'markers' is not an array of at most 65536 markers";
            return nullptr;
        }
        // A missing markers array skips the loop and leaves an empty track. Markers keep their
        // document order, which is also the order in which signals passed in one frame are
        // emitted.
        for (std::size_t i = 0; markers && i < markers->Size(); ++i) {
            const Value& m = markers->At(i);
            SignalMarker marker;
            if (!m.IsMap() || !Seconds(m, "time", 0, marker.time, error)) {
                // Error is still empty only when the marker was not an object, since Seconds
                // writes its own message.
                if (error.empty()) error = "a marker is not a JSON object";
                error = "marker " + std::to_string(i) + ": " + error;
                return nullptr;
            }
            marker.signal = m.GetString("signal", "");
            marker.retroactive = m.GetBool("retroactive", false);
            marker.emitOnce = m.GetBool("emitOnce", false);
            track->markers.push_back(std::move(marker));
        }
        return track;
    }
    return nullptr;
}

}  // namespace

// Registering a name again replaces its factory. Built-in names are tried first, so a factory
// under one of them is not reached.
void TimelineFormat::RegisterTrackType(std::string typeName, TrackFactory factory) {
    Factories()[std::move(typeName)] = std::move(factory);
}

bool TimelineFormat::HasTrackType(std::string_view typeName) {
    static constexpr std::string_view BUILT_IN[] = {"ActivationTrack", "AnimationTrack", "AudioTrack", "SignalTrack"};
    for (auto b : BUILT_IN)
        if (b == typeName) return true;
    return Factories().find(typeName) != Factories().end();
}

std::shared_ptr<TimelineAsset> TimelineFormat::FromValue(std::string name, const Value& doc, std::string& error) {
    if (!doc.IsMap()) {
        error = "a timeline is a JSON object";
        return nullptr;
    }
    auto timeline = std::make_shared<TimelineAsset>(std::move(name));
    double fixed = 0, frameRate = 60;
    if (!Seconds(doc, "duration", 0, fixed, error) || !Seconds(doc, "frameRate", 60, frameRate, error)) return nullptr;
    // A missing duration arrives as 0, which selects the length of the content.
    timeline->SetFixedDuration(fixed);
    timeline->frameRate = frameRate;
    const Value* tracks = doc.Find("tracks");
    if (tracks && (!tracks->IsArray() || tracks->Size() > MAX_TRACKS)) {
        error = "'tracks' is not an array of at most 1024 tracks";
        return nullptr;
    }
    for (std::size_t i = 0; tracks && i < tracks->Size(); ++i) {
        const Value& t = tracks->At(i);
        const std::string where = "track " + std::to_string(i) + ": ";
        if (!t.IsMap()) {
            error = where + "not a JSON object";
            return nullptr;
        }
        const std::string type = t.GetString("type", "");
        std::shared_ptr<TrackAsset> track = MakeBuiltIn(type, t, error);
        // Only an unknown type reaches the factories; a built-in track that failed keeps its own
        // message.
        if (!track && error.empty()) {
            auto factory = Factories().find(type);
            if (factory == Factories().end()) {
                error = where + "unknown track type '" + type + "'";
                return nullptr;
            }
            track = factory->second(t, error);
        }
        if (!track) {
            // A factory may return null without a message, so a general one stands in.
            error = where + (error.empty() ? "the track type made no track" : error);
            return nullptr;
        }
        // Set after the factory has run, so these values replace any it chose. Unnamed tracks take
        // their type as name: two unnamed audio tracks are both "AudioTrack", and FindTrack
        // returns the first.
        track->name = t.GetString("name", type);
        track->muted = t.GetBool("muted", false);
        const Value* clips = t.Find("clips");
        if (clips && (!clips->IsArray() || clips->Size() > MAX_ITEMS)) {
            error = where + "'clips' is not an array of at most 65536 clips";
            return nullptr;
        }
        for (std::size_t k = 0; clips && k < clips->Size(); ++k) {
            TimelineClip clip;
            if (!ParseClip(clips->At(k), clip, error)) {
                error = where + "clip " + std::to_string(k) + ": " + error;
                return nullptr;
            }
            // AddClip sorts by start, so clips may be listed in any order.
            track->AddClip(std::move(clip));
        }
        timeline->AddTrack(std::move(track));
    }
    return timeline;
}

std::shared_ptr<TimelineAsset> TimelineFormat::Parse(std::string name, std::string_view json, std::string& error) {
    Value doc;
    std::string parseError;
    if (!Value::ParseJson(json, doc, &parseError)) {
        error = "not JSON: " + parseError;
        return nullptr;
    }
    return FromValue(std::move(name), doc, error);
}

void TimelineFormat::Remember(const std::shared_ptr<TimelineAsset>& timeline) {
    if (!timeline) return;
    auto& all = Remembered();
    // Drops entries whose timeline is gone, so the map does not grow with dead names. A live
    // timeline of the same name is replaced in the map, not destroyed.
    std::erase_if(all, [](const auto& e) { return e.second.expired(); });
    all[timeline->GetName()] = timeline;
}

std::shared_ptr<TimelineAsset> TimelineFormat::Find(std::string_view name) {
    auto& all = Remembered();
    auto it = all.find(name);
    // Gives null for an unknown name and also for a timeline whose last owner has released it.
    return it == all.end() ? nullptr : it->second.lock();
}

}  // namespace engine
