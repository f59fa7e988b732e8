#pragma once
// engine::UIEvent<Args...>: the event of an interface control (a button's click, a slider's or
// toggle's value change). Listeners are called in the order they were added. Invoke calls the
// listeners present when it starts, so a listener may add or remove listeners (the notice dialog
// removes every click action from inside a click); a listener removed during the call is not
// called afterwards. A listener that throws is logged and the others still run.
// A listener may carry a key (the Lua layer uses the identity of a Lua function) so that
// RemoveListener can find it by that key. Main thread only.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

namespace detail {
void LogListenerFailure(const char* what);
}

template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;
    using ListenerId = std::uint64_t;

    // Returns an id for RemoveListener; an empty function is refused (id 0).
    ListenerId AddListener(Listener listener, std::uintptr_t key = 0) {
        if (!listener) return 0;
        auto entry = std::make_shared<Entry>(Entry{++lastId_, key, std::move(listener), true});
        entries_.push_back(entry);
        return entry->id;
    }
    // True when a listener was removed.
    bool RemoveListener(ListenerId id) {
        return RemoveIf([id](const Entry& e) { return e.id == id; });
    }
    // Removes every listener added with this key.
    bool RemoveListenerByKey(std::uintptr_t key) {
        return key != 0 && RemoveIf([key](const Entry& e) { return e.key == key; });
    }
    void RemoveAllListeners() {
        for (auto& e : entries_) e->live = false;
        entries_.clear();
    }
    std::size_t GetListenerCount() const { return entries_.size(); }

    void Invoke(Args... args) {
        const auto snapshot = entries_;
        for (const auto& e : snapshot) {
            if (!e->live) continue;
            try {
                e->call(args...);
            } catch (const std::exception& ex) {
                detail::LogListenerFailure(ex.what());
            } catch (...) {
                detail::LogListenerFailure("unknown exception");
            }
        }
    }

private:
    struct Entry {
        ListenerId id;
        std::uintptr_t key;
        Listener call;
        bool live;
    };

    template <class Pred>
    bool RemoveIf(Pred pred) {
        bool removed = false;
        std::erase_if(entries_, [&](const std::shared_ptr<Entry>& e) {
            if (!pred(*e)) return false;
            e->live = false;
            removed = true;
            return true;
        });
        return removed;
    }

    std::vector<std::shared_ptr<Entry>> entries_;
    ListenerId lastId_ = 0;
};

}  // namespace engine
