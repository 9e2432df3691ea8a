/* The process-wide lock of model_file.cpp, one implementation per platform;
   it needs no initialisation and is not recursive. */
#ifndef BARSVM_MODEL_PLATFORM_H
#define BARSVM_MODEL_PLATFORM_H

void model_lock_acquire(void);
void model_lock_release(void);

#endif
