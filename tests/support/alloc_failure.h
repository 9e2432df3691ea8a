// A test allocator: the code under test is linked with malloc wrapped, so a
// test can make the Nth allocation from now fail and see how the code copes.
#ifndef BARSVM_TESTS_ALLOC_FAILURE_H
#define BARSVM_TESTS_ALLOC_FAILURE_H

// Makes allocation number `nth` (1-based, counted from this call) fail; 0
// counts allocations without failing any.
void alloc_failure_arm(long nth);

// Stops failing allocations.
void alloc_failure_disarm();

// Allocations made since the last arm.
long alloc_failure_count();

#endif
