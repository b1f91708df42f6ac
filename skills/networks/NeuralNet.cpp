/*
 * Evaluates small feed-forward networks whose sizes and weights come from a byte block. Both
 * constructors clear all pointers and counts, then hand the bytes to load(), which checks them
 * fully before it allocates anything. One zeroed allocation, owned by storage, holds weights and
 * work buffers, and the public pointers only point into it. compute_NN() pushes an input through
 * x, h1 and h2 to out, overwriting all four, so results last until the next call and no longer
 * than the object.
 */
#include "skills/networks/NeuralNet.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "agent/SharedObjects.h"
#include "geometry/Resources.h"

namespace {

// Larger counts than this belong to no network we build; the bound also keeps the
// length arithmetic far from overflow.
const int64_t kMaxCount = 1 << 16;

// Going through unsigned char keeps bytes above 127 from sign-extending, and memcpy allows an
// unaligned p. Bytes 0, 1, 0, 0 give 256 on a host of either byte order.
int32_t readInt32LE(const char* p) {
  unsigned char b[4];
  std::memcpy(b, p, 4);
  const uint32_t u = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                     (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
  int32_t v;
  std::memcpy(&v, &u, 4);
  return v;
}

void readFloatsLE(const char* p, int64_t count, float* dst) {
  for (int64_t i = 0; i < count; ++i) {
    const uint32_t u = static_cast<uint32_t>(readInt32LE(p + 4 * i));
    std::memcpy(&dst[i], &u, 4);
  }
}

}  // namespace

// makeEmpty() must run first: the raw members have no initialisers, and both the failed lookup
// here and a rejected file in load() return early.
NeuralNet::NeuralNet(std::string name) {
  makeEmpty();
  const ResourceMap& map = *agent::res;
  const auto it = map.find(name);
  if (it == map.end()) {
    std::fprintf(agent::textOutput(), "%s WAS NOT FOUND!\n", name.c_str());
    std::fflush(agent::textOutput());
    return;
  }
  const std::string_view bytes = it->second.content();
  load(name, bytes.data(), bytes.data() + bytes.size());
}

NeuralNet::NeuralNet(const std::string& name, const char* begin, const char* end) {
  makeEmpty();
  load(name, begin, end);
}

void NeuralNet::makeEmpty() {
  out = nullptr;
  nOut = 0;
  inMean = inStd = b1 = W1 = b2 = W2 = b3 = W3 = nullptr;
  nIn = 0;
  nHidden = 0;
  h1 = h2 = x = nullptr;
}

void NeuralNet::load(const std::string& name, const char* begin, const char* end) {
  // A null or reversed range becomes -1 and so fails the same test as a block too short for the
  // 12-byte header.
  const int64_t length = (begin && end >= begin) ? static_cast<int64_t>(end - begin) : -1;
  bool valid = length >= 12;
  int64_t in = 0, outCount = 0, hidden = 0;
  if (valid) {
    in = readInt32LE(begin);
    outCount = readInt32LE(begin + 4);
    hidden = readInt32LE(begin + 8);
    valid = in > 0 && outCount > 0 && hidden > 0 && in <= kMaxCount && outCount <= kMaxCount &&
            hidden <= kMaxCount;
  }
  if (valid) {
    // The length must match exactly, so a truncated block and one with trailing bytes are both
    // rejected. For 2 inputs, 1 output and 3 hidden units: 4 + 6 + 6 + 9 + 1 + 3 = 29 floats,
    // hence 12 + 116 = 128 bytes.
    const int64_t floats =
        2 * in + 2 * hidden + hidden * in + hidden * hidden + outCount + outCount * hidden;
    valid = 12 + 4 * floats == length;
  }
  if (!valid) {
    std::fprintf(agent::textOutput(), "%s IS NOT A VALID NETWORK FILE!\n", name.c_str());
    std::fflush(agent::textOutput());
    return;
  }

  // Entries 0 to 7 are the stored arrays, 8 to 11 the work buffers h1, h2, x and out. This order
  // must agree with the pointer assignments below and with the copy loop, which fills the first
  // eight only.
  const int64_t sizes[12] = {in,     in,          hidden, hidden * in, hidden, hidden * hidden,
                             outCount, outCount * hidden, hidden, hidden, in,     outCount};
  int64_t total = 0;
  for (int64_t s : sizes) total += s;
  storage.reset(new float[static_cast<size_t>(total)]());
  float* ptrs[12];
  float* p = storage.get();
  for (int k = 0; k < 12; ++k) {
    ptrs[k] = p;
    p += sizes[k];
  }
  inMean = ptrs[0];
  inStd = ptrs[1];
  b1 = ptrs[2];
  W1 = ptrs[3];
  b2 = ptrs[4];
  W2 = ptrs[5];
  b3 = ptrs[6];
  W3 = ptrs[7];
  h1 = ptrs[8];
  h2 = ptrs[9];
  x = ptrs[10];
  out = ptrs[11];
  nIn = static_cast<int32_t>(in);
  nOut = static_cast<int32_t>(outCount);
  nHidden = static_cast<int32_t>(hidden);

  // The eight blocks lie in the file in the order of the first eight arrays.
  const char* src = begin + 12;
  for (int k = 0; k < 8; ++k) {
    readFloatsLE(src, sizes[k], ptrs[k]);
    src += 4 * sizes[k];
  }
}

// W is stored row by row, one row of nIn weights for each output unit. y must not overlap x, since
// outputs are written while x is still being read.
void NeuralNet::compute_fclayer(int nIn, int nOut, const float* W, const float* b, const float* x, float* y) {
  for (int i = 0; i < nOut; ++i) {
    float s = b[i];
    const float* row = W + static_cast<size_t>(i) * nIn;
    for (int j = 0; j < nIn; ++j) s += row[j] * x[j];
    y[i] = s;
  }
}

namespace {

// Four units at a time: each unit's sum keeps its own order (bias first, inputs
// ascending), the independent sums only overlap in time.
void layer(int nIn, int nOut, const float* W, const float* b, const float* x, float* y) {
  int i = 0;
  for (; i + 4 <= nOut; i += 4) {
    const float* r0 = W + static_cast<size_t>(i) * nIn;
    const float* r1 = r0 + nIn;
    const float* r2 = r1 + nIn;
    const float* r3 = r2 + nIn;
    float s0 = b[i], s1 = b[i + 1], s2 = b[i + 2], s3 = b[i + 3];
    for (int j = 0; j < nIn; ++j) {
      const float v = x[j];
      s0 += r0[j] * v;
      s1 += r1[j] * v;
      s2 += r2[j] * v;
      s3 += r3[j] * v;
    }
    y[i] = s0;
    y[i + 1] = s1;
    y[i + 2] = s2;
    y[i + 3] = s3;
  }
  // Handles the last one to three units. With nOut = 10 the loop stops at i = 8, and the remaining
  // 2 units start at row 8 of W and at b + 8.
  if (i < nOut) NeuralNet::compute_fclayer(nIn, nOut - i, W + static_cast<size_t>(i) * nIn, b + i, x, y + i);
}

}  // namespace

void NeuralNet::compute_NN(const float* input) {
  if (nOut <= 0 || !out) return;
  for (int i = 0; i < nIn; ++i) {
    // Standardises each input, then limits it to -5..5 so that an outlier can't dominate the first
    // layer: mean 1, deviation 0.5 and input 4 give 6, stored as 5.
    const float v = (input[i] - inMean[i]) / inStd[i];
    if (v < -5.0f)
      x[i] = -5.0f;
    else if (v > 5.0f)
      x[i] = 5.0f;
    else
      x[i] = v;
  }
  layer(nIn, nHidden, W1, b1, x, h1);
  for (int i = 0; i < nHidden; ++i) h1[i] = std::tanh(h1[i]);
  layer(nHidden, nHidden, W2, b2, h1, h2);
  for (int i = 0; i < nHidden; ++i) h2[i] = std::tanh(h2[i]);
  layer(nHidden, nOut, W3, b3, h2, out);
}
