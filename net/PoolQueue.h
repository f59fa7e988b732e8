#pragma once
// PoolQueue: a first-in-first-out queue on a ring of slots that only grows. Once it has reached
// its working size, Push and Pop allocate nothing (a deque frees and allocates blocks as it
// moves), which keeps steady pool traffic free of allocations. The ring's size is a power of two,
// so a slot index is a mask, not a division.
#include <cstddef>
#include <utility>
#include <vector>

namespace CustomDataStruct {

template <class T>
class PoolQueue {
public:
    bool Empty() const { return mCount == 0; }
    std::size_t Size() const { return mCount; }

    void Push(T value) {
        if (mCount == mSlots.size()) Grow();
        mSlots[(mHead + mCount) & (mSlots.size() - 1)] = std::move(value);
        ++mCount;
    }

    // The oldest entry; the queue must not be empty. Moving out leaves the slot empty (a moved-from
    // vector or shared pointer holds nothing), so the ring keeps no storage of handed-out entries.
    T Pop() {
        T value(std::move(mSlots[mHead]));
        mHead = (mHead + 1) & (mSlots.size() - 1);
        --mCount;
        return value;
    }

private:
    void Grow() {
        std::vector<T> slots(mSlots.empty() ? 8 : mSlots.size() * 2);
        for (std::size_t i = 0; i < mCount; ++i) slots[i] = std::move(mSlots[(mHead + i) & (mSlots.size() - 1)]);
        mSlots = std::move(slots);
        mHead = 0;
    }

    std::vector<T> mSlots;
    std::size_t mHead = 0;
    std::size_t mCount = 0;
};

}  // namespace CustomDataStruct
