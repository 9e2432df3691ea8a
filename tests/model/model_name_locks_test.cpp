// The locks of model names: different names are held at once, one name by
// one call at a time, and a full table makes a new name wait for a slot.
#include "model/model_name_locks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using std::chrono::milliseconds;

// Long enough for a thread that is free to take a lock to take it, on a
// busy machine; a thread that must wait is watched for a tenth of a second.
const milliseconds PATIENCE(20000), WATCH(100);

// Takes the lock of a name on a thread of its own and holds it until the
// holder is released or destroyed.
class Holder {
public:
    explicit Holder(const std::string &name)
        : thread_([this, name] {
              struct model_name_lock *lock = model_name_lock_acquire(name.c_str());
              holds_ = true;
              while (!released_)
                  std::this_thread::sleep_for(milliseconds(1));
              model_name_lock_release(lock);
          })
    {
    }
    ~Holder() { release(); }

    // Whether it holds the lock within wait.
    bool holds_within(milliseconds wait) const
    {
        auto end = std::chrono::steady_clock::now() + wait;
        while (!holds_ && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(milliseconds(1));
        return holds_;
    }
    void release()
    {
        released_ = true;
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::atomic<bool> holds_{false}, released_{false};
    std::thread thread_;
};

TEST(ModelNameLocks, DifferentNamesAreHeldAtOnce)
{
    struct model_name_lock *lock = model_name_lock_acquire("folder/a.mod");
    Holder other("folder/b.mod");
    EXPECT_TRUE(other.holds_within(PATIENCE));
    // Another spelling of the same file is another name.
    Holder spelling("folder/./a.mod");
    EXPECT_TRUE(spelling.holds_within(PATIENCE));
    model_name_lock_release(lock);
}

TEST(ModelNameLocks, OneNameIsHeldByOneCallAtATime)
{
    struct model_name_lock *lock = model_name_lock_acquire("folder/a.mod");
    Holder waiting("folder/a.mod");
    EXPECT_FALSE(waiting.holds_within(WATCH));
    model_name_lock_release(lock);
    EXPECT_TRUE(waiting.holds_within(PATIENCE));
    waiting.release();
    // The slot is free again, and the name can be locked once more.
    lock = model_name_lock_acquire("folder/a.mod");
    model_name_lock_release(lock);
}

TEST(ModelNameLocks, AFullTableMakesANewNameWaitForAFreeSlot)
{
    std::vector<std::unique_ptr<Holder>> holders;
    for (int k = 0; k < MODEL_NAME_LOCKS; k++) {
        holders.push_back(std::make_unique<Holder>("model" + std::to_string(k) + ".mod"));
        ASSERT_TRUE(holders.back()->holds_within(PATIENCE)) << k;
    }
    Holder late("late.mod");
    EXPECT_FALSE(late.holds_within(WATCH));
    holders[5]->release();
    EXPECT_TRUE(late.holds_within(PATIENCE));
}

}  // namespace
