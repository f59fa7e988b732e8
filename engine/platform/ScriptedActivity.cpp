/*
 * Plays an Android activity from a script. Both call forms go through Invoke, which records the
 * call, looks the method up, and then either fails or queues the callbacks and returns the answer.
 * Error texts, callback messages and answers all pass through Substitute, so each can quote the
 * call's arguments.
 */
#include "engine/platform/ScriptedActivity.h"

#include <cctype>

#include "engine/platform/SceneMessages.h"

namespace engine {

ScriptedActivity::ScriptedActivity(ActivityScript script) : script_(std::move(script)) {}

JavaCallResult ScriptedActivity::Call(std::string_view method, const std::vector<std::string>& args) {
    return Invoke(method, args, false);
}

JavaCallResult ScriptedActivity::CallString(std::string_view method, const std::vector<std::string>& args) {
    return Invoke(method, args, true);
}

JavaCallResult ScriptedActivity::Invoke(std::string_view method, const std::vector<std::string>& args,
                                        bool wantsString) {
    // Recorded before the lookup, so calls that fail are listed too.
    calls_.push_back({std::string(method), args});
    auto it = script_.methods.find(method);
    if (it == script_.methods.end()) {
        return JavaCallResult::Failed("java.lang.NoSuchMethodError: no method with name='" + std::string(method) +
                                      "' in class Lcom/gameshell/player/GameActivity;");
    }
    const ActivityMethod& entry = it->second;
    // Returns before the callbacks, so a method scripted to fail sends none.
    if (entry.error) return JavaCallResult::Failed(Substitute(*entry.error, args));
    for (const ActivityCallback& callback : entry.callbacks) {
        // Only queued here: the game sees the callback in a later drain, after this call has
        // returned.
        SceneMessages::Send(callback.objectName, callback.method, Substitute(callback.message, args),
                            callback.delayFrames);
    }
    JavaCallResult result;
    // Call drops a configured answer; only CallString returns it.
    if (wantsString && entry.answer) result.value = Substitute(*entry.answer, args);
    return result;
}

std::string ScriptedActivity::Substitute(const std::string& text, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{') {
            std::size_t j = i + 1;
            std::size_t index = 0;
            // Reads at most three digits, which keeps the index below 1000. "{12}" gives 12, while
            // "{0012}" stops before its last digit, finds no brace there and is copied unchanged.
            while (j < text.size() && j - i <= 3 && std::isdigit(static_cast<unsigned char>(text[j]))) {
                index = index * 10 + static_cast<std::size_t>(text[j] - '0');
                ++j;
            }
            if (j > i + 1 && j < text.size() && text[j] == '}' && index < args.size()) {
                out += args[index];
                // Moves to the closing brace, which the loop's increment then skips. The inserted
                // argument is not scanned again, so a "{0}" inside it stays literal.
                i = j;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace engine
