/*
 * Reaches the PoolCleaner through its singleton accessors and keeps no state of its own.
 */
#include "util/SharedUtilities.h"

#include "util/PoolCleaner.h"

namespace util {

PoolCleaner* SharedUtilities::Startup() {
    PoolCleaner* cleaner = PoolCleaner::Instance();
    cleaner->Startup();
    return cleaner;
}

bool SharedUtilities::IsStarted() { return PoolCleaner::HasInstance(); }

}  // namespace util
