#pragma once
// WebWorker: the one thread that moves every web request's bytes: HTTP(S) through libcurl's multi
// interface (connections reused between requests), plain paths and file:// URLs read in chunks
// between network polls. Submit and Cancel are the only entry points; both may be called from the
// main thread at any time and never wait for a transfer. The worker owns no WebRequest: it holds
// the shared WebTransfer, so abandoning a request never leaves it pointing at freed memory.
#include <memory>

namespace engine {

struct WebTransfer;

class WebWorker {
public:
    static WebWorker& Instance();
    ~WebWorker();

    void Submit(std::shared_ptr<WebTransfer> transfer);
    void Cancel(std::shared_ptr<WebTransfer> transfer);
    // True once the process-wide worker has been torn down at exit; requests that outlive it
    // must not reach for it.
    static bool IsShutDown();

    struct Impl;

private:
    WebWorker();
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
