/* What both platforms share of per-thread values: the slot made once under
   a lock by the first set, and the list of made slots that the library's
   unload deletes. */
#include "platform/platform.h"

namespace {

struct platform_lock slots_lock = PLATFORM_LOCK_INIT;
struct thread_value *made_values = NULL;

/* Makes value's slot unless another thread has: 0, or -1 when none can be
   made, to be tried again by the next set. */
int slot_ensure(struct thread_value *value)
{
    if (__atomic_load_n(&value->made, __ATOMIC_ACQUIRE))
        return 0;
    platform_lock_acquire(&slots_lock);
    int result = 0;
    if (!value->made) {
        result = thread_slot_make(value);
        if (result == 0) {
            value->next_made = made_values;
            made_values = value;
            __atomic_store_n(&value->made, 1, __ATOMIC_RELEASE);
        }
    }
    platform_lock_release(&slots_lock);
    return result;
}

}  // namespace

int thread_value_set(struct thread_value *value, void *pointer)
{
    /* A null set over a null value changes nothing and so allocates
       nothing, also on a thread whose slot storage was never allocated. */
    if (pointer == NULL && thread_value_get(value) == NULL)
        return 0;
    if (slot_ensure(value) != 0)
        return -1;
    return thread_slot_set(value, pointer);
}

void thread_values_delete(void)
{
    platform_lock_acquire(&slots_lock);
    for (struct thread_value *value = made_values; value != NULL; value = value->next_made) {
        thread_slot_delete(value);
        __atomic_store_n(&value->made, 0, __ATOMIC_RELEASE);
    }
    made_values = NULL;
    platform_lock_release(&slots_lock);
}
