/* Per-thread values over Windows TLS slots, or FLS slots for a value freed
   at thread exit (FLS calls back at a thread's exit, TLS does not).  The
   first 64 TLS slots of a thread are in the thread itself; later ones and
   FLS storage are allocated on a thread's first set, which then fails with
   FALSE when it cannot be allocated. */
#include "platform/platform.h"

#include <windows.h>

static_assert(sizeof(DWORD) <= sizeof(unsigned long), "a TLS index fits in a slot");

namespace {

void WINAPI value_free(void *pointer)
{
    platform_free(pointer);
}

}  // namespace

void *thread_value_get(struct thread_value *value)
{
    if (!__atomic_load_n(&value->made, __ATOMIC_ACQUIRE))
        return NULL;
    /* TlsGetValue sets the thread's last error to 0 when it succeeds; the
       host's own is kept. */
    DWORD error = GetLastError();
    void *pointer = value->freed_at_exit ? FlsGetValue((DWORD)value->slot)
                                         : TlsGetValue((DWORD)value->slot);
    SetLastError(error);
    return pointer;
}

int thread_slot_make(struct thread_value *value)
{
    DWORD slot = value->freed_at_exit ? FlsAlloc(value_free) : TlsAlloc();
    if (slot == (value->freed_at_exit ? FLS_OUT_OF_INDEXES : TLS_OUT_OF_INDEXES))
        return -1;
    value->slot = slot;
    return 0;
}

int thread_slot_set(struct thread_value *value, void *pointer)
{
    BOOL set = value->freed_at_exit ? FlsSetValue((DWORD)value->slot, pointer)
                                    : TlsSetValue((DWORD)value->slot, pointer);
    return set ? 0 : -1;
}

/* FlsFree calls value_free for each thread's value, so nothing stays
   allocated and no callback is left pointing into the unloaded DLL. */
void thread_slot_delete(struct thread_value *value)
{
    if (value->freed_at_exit)
        FlsFree((DWORD)value->slot);
    else
        TlsFree((DWORD)value->slot);
}
