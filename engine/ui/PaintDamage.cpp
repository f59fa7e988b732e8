/*
 * Compares this frame's paint entries with the stored ones and turns the differences into
 * rectangles to repaint. Update first tries a cheap equality test, then checks the target and the
 * drawing order, and only then collects damage per entry, merges it and weighs it against a full
 * repaint. The stored list and target are replaced at the end, ready for the next frame. Painted
 * has to follow the painting, or the frame's own writes would look like someone else's.
 */
#include "engine/ui/PaintDamage.h"

#include <algorithm>
#include <unordered_map>

namespace engine {

namespace {

constexpr std::size_t MAX_RECTANGLES = 24;
// Past this share of the screen one full repaint costs less than the pieces.
constexpr double FULL_SHARE = 0.6;

bool Empty(const PaintClip& r) { return r.x0 >= r.x1 || r.y0 >= r.y1; }
// Edges are half-open: 0 to 10 and 10 to 20 touch but do not overlap.
bool Overlap(const PaintClip& a, const PaintClip& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}
PaintClip Union(const PaintClip& a, const PaintClip& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}
// The cast comes before the multiplication, so a large product cannot overflow int.
double Area(const PaintClip& r) { return static_cast<double>(r.x1 - r.x0) * (r.y1 - r.y0); }
bool SameRect(const PaintClip& a, const PaintClip& b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

// Merges overlapping rectangles until none overlap.
void MergeOverlapping(std::vector<PaintClip>& rects) {
    // The search restarts after every merge because a union may reach a rectangle already passed.
    // In one row, 0-10, 20-30 and 8-22 become 0-22 and 20-30, then 0-30. Each merge removes one
    // rectangle, so the loop ends.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < rects.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < rects.size() && !merged; ++j)
                if (Overlap(rects[i], rects[j])) {
                    rects[i] = Union(rects[i], rects[j]);
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                }
    }
}

}  // namespace

// Old indices of surviving entries must strictly increase; new entries are skipped. After A, B, C,
// the list A, X, C gives 0, 2 and passes, while C, A gives 2, 0 and fails. An id repeated in the
// new list also fails.
bool PaintDamage::OrderKept(const std::vector<Entry>& now) const {
    std::unordered_map<std::int64_t, std::size_t> before;
    before.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) before.emplace(entries_[i].id, i);
    std::size_t last = 0;
    bool first = true;
    for (const Entry& e : now) {
        const auto it = before.find(e.id);
        if (it == before.end()) continue;
        if (!first && it->second <= last) return false;
        last = it->second, first = false;
    }
    return true;
}

std::vector<PaintClip> PaintDamage::Update(std::vector<Entry> entries, const Target& target) {
    const PaintClip screen{0, 0, target.width, target.height};
    const bool sameTarget = valid_ && target.serial == last_.serial && target.changeCount == last_.changeCount &&
                            target.width == last_.width && target.height == last_.height &&
                            target.clearColour == last_.clearColour;
    std::vector<PaintClip> rects;
    // The common case, an unchanged screen, without building any map.
    if (sameTarget && entries.size() == entries_.size() &&
        std::equal(entries.begin(), entries.end(), entries_.begin(), [](const Entry& a, const Entry& b) {
            return a.id == b.id && a.digest == b.digest && SameRect(a.bounds, b.bounds);
        })) {
        last_ = target;
        return rects;
    }
    bool full = !sameTarget || !OrderKept(entries);
    if (!full) {
        // Points into entries_, so it must not be used once that list is replaced below.
        std::unordered_map<std::int64_t, const Entry*> before;
        before.reserve(entries_.size());
        for (const Entry& e : entries_) before.emplace(e.id, &e);
        auto damage = [&](const PaintClip& r) {
            const PaintClip c{std::max(r.x0, 0), std::max(r.y0, 0), std::min(r.x1, target.width),
                              std::min(r.y1, target.height)};
            if (!Empty(c)) rects.push_back(c);
        };
        for (const Entry& e : entries) {
            const auto it = before.find(e.id);
            if (it != before.end()) {
                const Entry& old = *it->second;
                // Matched entries leave the map, so what remains after the loop has vanished from
                // the screen and damages its old place.
                before.erase(it);
                if (old.digest == e.digest && SameRect(old.bounds, e.bounds)) continue;
                damage(old.bounds);
            }
            damage(e.bounds);
        }
        for (const auto& [id, old] : before) damage(old->bounds);
        MergeOverlapping(rects);
        double area = 0;
        for (const PaintClip& r : rects) area += Area(r);
        // The merged rectangles are disjoint, so the sum counts no pixel twice. On a 100 by 100
        // screen anything above 6000 pixels goes full, as does a 25th rectangle.
        full = rects.size() > MAX_RECTANGLES || area > FULL_SHARE * Area(screen);
    }
    if (full) {
        rects.clear();
        if (!Empty(screen)) rects.push_back(screen);
    }
    entries_ = std::move(entries);
    last_ = target;
    valid_ = true;
    return rects;
}

}  // namespace engine
