#pragma once
// Singleton<T>: the base of plain service objects. The instance is created with T's default
// constructor on first use and initialised once; Release forgets it without tearing it down.
// Main thread only.
#include <memory>

#include "binding/Hookable.h"

template <class T>
class Singleton : public binding::Hookable {
public:
    virtual ~Singleton() = default;

    static T* instance() {
        if (!m_instance) {
            m_instance = std::make_shared<T>();
            m_instance->Init();
        }
        return m_instance.get();
    }
    // The owning handle, for callers (such as Lua) that keep the object beyond a Release.
    static std::shared_ptr<T> sharedInstance() {
        instance();
        return m_instance;
    }
    static void Release() {
        if (m_instance) m_instance.reset();
    }

    virtual void Init() {}
    virtual void Dispose() = 0;

protected:
    Singleton() = default;

private:
    static inline std::shared_ptr<T> m_instance;
};
