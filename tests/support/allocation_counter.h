// Counts every allocation through operator new in the test program that links
// allocation_counter.cpp, so that a test can show that a path allocates nothing.
#pragma once

long AllocationCount();
