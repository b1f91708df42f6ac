// Writes synthetic data of the ball predictor networks: one file per number of
// stored sightings n (3..10), rows of 3n + 1 inputs and 3 targets, float32.
//   ball_data SEED TRAJECTORIES OUTDIR [--noiseless]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/netdata/BallData.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: ball_data SEED TRAJECTORIES OUTDIR [--noiseless]\n");
    return 2;
  }
  balldata::Options o;
  o.seed = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
  o.trajectories = std::atoi(argv[2]);
  o.noisy = !(argc > 4 && std::strcmp(argv[4], "--noiseless") == 0);
  if (o.trajectories <= 0) {
    std::fprintf(stderr, "ball_data: bad trajectory count\n");
    return 2;
  }
  const std::vector<balldata::Sample> samples = balldata::generate(o);
  for (int n = 3; n <= 10; ++n) {
    const std::string path = std::string(argv[3]) + "/ball_n" + std::to_string(n) + ".f32";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
      std::perror(path.c_str());
      return 1;
    }
    for (const balldata::Sample& s : samples) {
      if (s.n != n) continue;
      std::fwrite(s.input, sizeof(float), 3 * n + 1, f);
      std::fwrite(s.target, sizeof(float), 3, f);
    }
    std::fclose(f);
  }
  return 0;
}
