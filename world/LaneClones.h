#ifndef WORLD_LANECLONES_H
#define WORLD_LANECLONES_H

// A function built twice, for AVX2 and for the plain processor, the one the processor has chosen at
// load time. Only targets without fused multiply-adds (GCC's AVX-512 target has them): every lane
// must round as the scalar operations do, so both clones give the same values.
#if defined(__clang__)
#define LANE_CLONES
#else
#define LANE_CLONES __attribute__((target_clones("avx2", "default")))
#endif

#endif
