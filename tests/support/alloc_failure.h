// A test allocator: the code under test is linked with the library's one
// allocation point wrapped (-Wl,--wrap=allocation_refused), so a test can
// make the Nth allocation from now fail, the library's own or libsvm's, and
// see how the code copes.  The countdown is the test program's alone.
#ifndef BARSVM_TESTS_ALLOC_FAILURE_H
#define BARSVM_TESTS_ALLOC_FAILURE_H

// Makes allocation number `nth` (1-based, counted from this call) fail; 0
// counts allocations without failing any.
void alloc_failure_arm(long nth);

// Makes allocation number `nth` and every one after it fail.
void alloc_failure_arm_from(long nth);

// Stops failing allocations.
void alloc_failure_disarm();

// Allocations asked for since the last arm, failed ones included.
long alloc_failure_count();

// Blocks of the library's heap (platform_alloc and its kind, which the link
// wraps too) that have not been freed: the library's and libsvm's blocks,
// not those that the C and C++ runtimes allocate inside themselves.  The
// difference across a call is what the call leaked.
long alloc_live_blocks();

#endif
