/*
 * Keeps one process-wide table from a pair of type name and method name to a handler, and passes a
 * message to the receivers whose type has an entry. Register and Unregister edit the table, while
 * Has and Deliver both read it through Find, so they agree on what counts as a match.
 */
#include "engine/platform/MessageReceivers.h"

#include <map>
#include <utility>

namespace engine {

namespace {
using Key = std::pair<std::string, std::string>;

std::map<Key, MessageReceivers::Handler, std::less<>>& Table() {
    // Built on first use, so registering from another file's static initialiser works whatever the
    // initialisation order.
    static std::map<Key, MessageReceivers::Handler, std::less<>> table;
    return table;
}

const MessageReceivers::Handler* Find(std::string_view typeName, std::string_view method) {
    auto& table = Table();
    auto it = table.find(Key(typeName, method));
    return it == table.end() ? nullptr : &it->second;
}
}  // namespace

void MessageReceivers::Register(std::string typeName, std::string method, Handler handler) {
    Table().insert_or_assign(Key(std::move(typeName), std::move(method)), std::move(handler));
}

void MessageReceivers::Unregister(std::string_view typeName, std::string_view method) {
    auto& table = Table();
    if (auto it = table.find(Key(typeName, method)); it != table.end()) table.erase(it);
}

bool MessageReceivers::Has(std::string_view typeName, std::string_view method) {
    return Find(typeName, method) != nullptr;
}

int MessageReceivers::Deliver(const std::vector<std::shared_ptr<Object>>& receivers, std::string_view method,
                              const std::string& message) {
    int delivered = 0;
    for (const auto& receiver : receivers) {
        // An earlier handler may have destroyed a later receiver.
        if (!receiver || receiver->IsDestroyed()) continue;
        // The key must match whole: a handler registered under a base type's name is not found for
        // a receiver that reports a derived name.
        const Handler* handler = Find(receiver->TypeName(), method);
        if (!handler) continue;
        // Copied: the handler may register or replace handlers while it runs.
        Handler call = *handler;
        call(*receiver, message);
        ++delivered;
    }
    return delivered;
}

}  // namespace engine
