/*
 * Hashes bytes piece by piece, with all state in the caller's struct: begin comes first, add may
 * follow repeatedly, and end settles a CR still held.
 */
#include "model/model_fingerprint.h"

namespace {

const unsigned long long fnv_offset_basis = 0xcbf29ce484222325ULL;
const unsigned long long fnv_prime = 0x100000001b3ULL;

unsigned long long hash_byte(unsigned long long hash, unsigned char byte)
{
    return (hash ^ byte) * fnv_prime;
}

}  // namespace

void model_fingerprint_begin(struct model_fingerprint *fingerprint)
{
    fingerprint->hash = fnv_offset_basis;
    fingerprint->held_cr = 0;
}

void model_fingerprint_add(struct model_fingerprint *fingerprint, const char *bytes,
                           size_t length)
{
    unsigned long long hash = fingerprint->hash;
    int held_cr = fingerprint->held_cr;
    for (size_t i = 0; i < length; i++) {
        unsigned char byte = (unsigned char)bytes[i];
        /* A held CR is hashed unless this byte ends the line. */
        if (held_cr && byte != '\n')
            hash = hash_byte(hash, '\r');
        // In "\r\r\n" the second CR gets the first one hashed and is then held itself, so only the
        // CR next to the LF is dropped.
        held_cr = byte == '\r';
        if (!held_cr)
            hash = hash_byte(hash, byte);
    }
    fingerprint->hash = hash;
    fingerprint->held_cr = held_cr;
}

unsigned long long model_fingerprint_end(struct model_fingerprint *fingerprint)
{
    // No LF can follow now, so a last CR counts as content.
    if (fingerprint->held_cr)
        fingerprint->hash = hash_byte(fingerprint->hash, '\r');
    fingerprint->held_cr = 0;
    return fingerprint->hash;
}
