/* The library's unload, the same on both platforms: the hooks of the parts
   that hold something for the host, then the per-thread slots. */
#include "platform/platform.h"

namespace {

struct platform_lock hooks_lock = PLATFORM_LOCK_INIT;
struct unload_hook *hooks = NULL;

}  // namespace

void unload_hook_register(struct unload_hook *hook)
{
    if (__atomic_load_n(&hook->registered, __ATOMIC_ACQUIRE))
        return;
    platform_lock_acquire(&hooks_lock);
    if (!hook->registered) {
        hook->next = hooks;
        hooks = hook;
        __atomic_store_n(&hook->registered, 1, __ATOMIC_RELEASE);
    }
    platform_lock_release(&hooks_lock);
}

void library_unload(void)
{
    platform_lock_acquire(&hooks_lock);
    for (struct unload_hook *hook = hooks; hook != NULL; hook = hook->next) {
        hook->run();
        __atomic_store_n(&hook->registered, 0, __ATOMIC_RELEASE);
    }
    hooks = NULL;
    platform_lock_release(&hooks_lock);
    thread_values_delete();
}
