#pragma once
// PoolRegistry: the object pools of the shared utilities that are emptied together whenever a
// scene has been loaded (by PoolCleaner). A pool registers the function that empties it and gets
// a Registration back; the pool stays registered while that handle lives. Main thread only.
#include <cstddef>
#include <functional>

namespace util {

class PoolRegistry {
public:
    class Registration {
    public:
        Registration() = default;
        explicit Registration(int id) : id_(id) {}
        Registration(Registration&& other) noexcept : id_(other.id_) { other.id_ = -1; }
        Registration& operator=(Registration&& other) noexcept;
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        ~Registration() { Reset(); }

        void Reset();
        bool IsRegistered() const { return id_ >= 0; }

    private:
        int id_ = -1;
    };

    [[nodiscard]] static Registration Register(std::function<void()> clear);
    // Empties every registered pool, in registration order. A pool registered or withdrawn while
    // this runs is taken into account from the next call.
    static void ClearAll();
    static std::size_t Count();

private:
    static void Unregister(int id);
};

}  // namespace util
