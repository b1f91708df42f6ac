#ifndef TESTS_SKILLS_NEURALALLOCATIONCOUNT_H
#define TESTS_SKILLS_NEURALALLOCATIONCOUNT_H

namespace neural_test {

// Calls of the global operator new in this test program so far.
long allocationCount();

}  // namespace neural_test

#endif
