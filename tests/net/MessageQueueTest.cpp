// The receive queue's count of what it holds, which the receive thread's back-pressure reads.
#include <gtest/gtest.h>

#include "net/MessageQueue.h"

namespace {

using CustomDataStruct::ByteArray;
using Networks::MessageQueue;

// A flood of empty or tiny frames must count toward the limit, or it grows the queue unbounded.
TEST(MessageQueueTest, EveryQueuedArrayCountsItsEntryAndItsStorage) {
    struct Case {
        const char* name;
        std::size_t length;
    } cases[] = {{"empty", 0}, {"one byte", 1}, {"a kilobyte", 1024}};
    for (const auto& c : cases) {
        MessageQueue queue;
        constexpr std::size_t N = 1000;
        for (std::size_t i = 0; i < N; ++i) queue.Add(ByteArray(c.length));
        EXPECT_GE(queue.QueuedBytes(), N * (sizeof(ByteArray) + c.length)) << c.name;
        std::vector<ByteArray> taken;
        queue.MoveTo(taken);
        EXPECT_EQ(queue.QueuedBytes(), 0u) << c.name;
        EXPECT_GE(queue.PeakBytes(), N * sizeof(ByteArray)) << c.name;
    }
}

}  // namespace
