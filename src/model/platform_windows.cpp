/*
 * Implements the model lock as one static SRW lock, taken only exclusively.
 */
#include "model/platform.h"

#include <windows.h>

static SRWLOCK model_lock = SRWLOCK_INIT;

void model_lock_acquire(void)
{
    AcquireSRWLockExclusive(&model_lock);
}

void model_lock_release(void)
{
    ReleaseSRWLockExclusive(&model_lock);
}
