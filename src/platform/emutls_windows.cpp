/* The per-thread variables of the C++ runtime in the DLL (GCC's emulated
   thread-local storage, __emutls_get_address, which libstdc++'s exception
   globals use), in place of libgcc's.  libgcc's makes a TLS slot and a
   semaphore when the DLL's first exception is thrown and never gives
   either back, so every load of the DLL in which an exception was thrown
   (a failed allocation inside libsvm) would lose a slot.  These keep each
   thread's variables in one FLS slot, made under a slim reader/writer lock
   (which holds no kernel object) and freed at the unload (emutls_unload):
   FlsFree frees the variables of every thread, and a thread's exit frees
   its own.  A variable that cannot be allocated ends the process, as
   libgcc's does: its callers have no way to fail.  Linked into the DLL
   alone (src/platform/CMakeLists.txt). */
#include "platform/dll_runtime_windows.h"

#include <windows.h>

#include <stdlib.h>
#include <string.h>

/* The layout that GCC's code expects, as libgcc's emutls.c declares it. */
typedef unsigned int emutls_word __attribute__((mode(word)));
typedef unsigned int emutls_pointer __attribute__((mode(pointer)));

struct __emutls_object {
    emutls_word size;
    emutls_word align;
    union {
        emutls_pointer offset; /* the variable's number, from 1; 0 until its first use */
        void *ptr;
    } loc;
    void *templ; /* its initial bytes, or null for zeros */
};

namespace {

/* A thread's variables: each is the block of its number, its malloc'd
   start kept in the word before it. */
struct thread_variables {
    emutls_pointer count;
    void *data[1];
};

SRWLOCK variables_lock = SRWLOCK_INIT;
DWORD variables_slot = FLS_OUT_OF_INDEXES;
emutls_pointer variables_numbered = 0;

void WINAPI thread_variables_free(void *pointer)
{
    struct thread_variables *variables = static_cast<struct thread_variables *>(pointer);
    for (emutls_pointer i = 0; i < variables->count; i++)
        if (variables->data[i] != NULL)
            free(static_cast<void **>(variables->data[i])[-1]);
    free(variables);
}

DWORD slot_made(void)
{
    DWORD slot = __atomic_load_n(&variables_slot, __ATOMIC_ACQUIRE);
    if (slot != FLS_OUT_OF_INDEXES)
        return slot;
    AcquireSRWLockExclusive(&variables_lock);
    if (variables_slot == FLS_OUT_OF_INDEXES)
        __atomic_store_n(&variables_slot, FlsAlloc(thread_variables_free), __ATOMIC_RELEASE);
    slot = variables_slot;
    ReleaseSRWLockExclusive(&variables_lock);
    if (slot == FLS_OUT_OF_INDEXES)
        abort();
    return slot;
}

emutls_pointer variable_number(struct __emutls_object *object)
{
    emutls_pointer number = __atomic_load_n(&object->loc.offset, __ATOMIC_ACQUIRE);
    if (number != 0)
        return number;
    AcquireSRWLockExclusive(&variables_lock);
    number = object->loc.offset;
    if (number == 0) {
        number = ++variables_numbered;
        __atomic_store_n(&object->loc.offset, number, __ATOMIC_RELEASE);
    }
    ReleaseSRWLockExclusive(&variables_lock);
    return number;
}

/* The calling thread's variables, with room for number. */
struct thread_variables *thread_variables_of(DWORD slot, emutls_pointer number)
{
    struct thread_variables *variables =
        static_cast<struct thread_variables *>(FlsGetValue(slot));
    emutls_pointer had = variables != NULL ? variables->count : 0;
    if (number <= had)
        return variables;
    emutls_pointer count = number + 16;
    struct thread_variables *grown = static_cast<struct thread_variables *>(
        realloc(variables, sizeof *variables + count * sizeof(void *)));
    if (grown == NULL)
        abort();
    memset(grown->data + had, 0, (count - had) * sizeof(void *));
    grown->count = count;
    if (!FlsSetValue(slot, grown))
        abort();
    return grown;
}

void *variable_make(const struct __emutls_object *object)
{
    size_t align = object->align > sizeof(void *) ? object->align : sizeof(void *);
    char *start = static_cast<char *>(malloc(object->size + sizeof(void *) + align - 1));
    if (start == NULL)
        abort();
    char *variable = reinterpret_cast<char *>(
        ((emutls_pointer)(start + sizeof(void *)) + align - 1) & ~(emutls_pointer)(align - 1));
    reinterpret_cast<void **>(variable)[-1] = start;
    if (object->templ != NULL)
        memcpy(variable, object->templ, object->size);
    else
        memset(variable, 0, object->size);
    return variable;
}

}  // namespace

extern "C" void *__emutls_get_address(struct __emutls_object *object)
{
    emutls_pointer number = variable_number(object);
    struct thread_variables *variables = thread_variables_of(slot_made(), number);
    if (variables->data[number - 1] == NULL)
        variables->data[number - 1] = variable_make(object);
    return variables->data[number - 1];
}

/* For a variable that is common to several objects: the largest size and
   alignment win, as in libgcc. */
extern "C" void __emutls_register_common(struct __emutls_object *object, emutls_word size,
                                         emutls_word align, void *templ)
{
    if (object->size < size) {
        object->size = size;
        object->templ = NULL;
    }
    if (object->align < align)
        object->align = align;
    if (templ != NULL && size == object->size)
        object->templ = templ;
}

void emutls_unload(void)
{
    if (variables_slot != FLS_OUT_OF_INDEXES)
        FlsFree(variables_slot);
    variables_slot = FLS_OUT_OF_INDEXES;
}
