/*
 * Implements the model lock as one statically initialised pthread mutex for the whole process.
 */
#include "model/platform.h"

#include <pthread.h>

static pthread_mutex_t model_lock = PTHREAD_MUTEX_INITIALIZER;

void model_lock_acquire(void)
{
    pthread_mutex_lock(&model_lock);
}

void model_lock_release(void)
{
    pthread_mutex_unlock(&model_lock);
}
