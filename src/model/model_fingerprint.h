/*
 * The fingerprint of a model file: the 64-bit FNV-1a hash of its bytes,
 * each CR that ends a line (directly before an LF) left out, so that a
 * model written as a Windows text file and the same model with LF line ends
 * have one fingerprint.  The statistics saved beside a model carry it, so
 * that they are never applied to another training's model.
 */
#ifndef BARSVM_MODEL_MODEL_FINGERPRINT_H
#define BARSVM_MODEL_MODEL_FINGERPRINT_H

#include <stddef.h>

struct model_fingerprint {
    unsigned long long hash;
    int held_cr; /* the last byte added was a CR, not hashed yet */
};

void model_fingerprint_begin(struct model_fingerprint *fingerprint);

/* Adds the next length bytes of the file; a file may come in pieces. */
void model_fingerprint_add(struct model_fingerprint *fingerprint, const char *bytes,
                           size_t length);

unsigned long long model_fingerprint_end(struct model_fingerprint *fingerprint);

#endif
