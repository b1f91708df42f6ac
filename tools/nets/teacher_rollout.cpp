// Writes behaviour-cloning data for the learned sprint and run and the type-4
// gait policy: rollouts of the main walk (tests/support/TeacherRollout.*) as raw
// little-endian float32 records, each the skill's observation followed by the
// teacher's network outputs (20 for sprint and run, 22 for gait4 and sprintrot4).
//   teacher_rollout TYPE sprint|run|gait4|sprintrot4 SEED SCENARIOS CYCLES OUT.f32
// Scenario k draws its speed, target bearing and distance from SEED and k.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "tools/netdata/TeacherRollout.h"

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: teacher_rollout TYPE sprint|run|gait4|sprintrot4 SEED SCENARIOS CYCLES OUT.f32\n");
    return 2;
  }
  const long type = std::strtol(argv[1], nullptr, 10);
  const std::string skill = argv[2];
  const long seed = std::strtol(argv[3], nullptr, 10);
  const long scenarios = std::strtol(argv[4], nullptr, 10);
  const long cycles = std::strtol(argv[5], nullptr, 10);
  const bool policy = skill == "gait4" || skill == "sprintrot4";
  if ((type != 0 && type != 2 && type != 4) || (skill != "sprint" && skill != "run" && !policy) ||
      (policy && type != 4) || seed < 0 ||
      scenarios < 1 || scenarios > 100000 || cycles < 4 || cycles > 100000) {
    std::fprintf(stderr, "teacher_rollout: bad arguments\n");
    return 2;
  }
  FILE* out = std::fopen(argv[6], "wb");
  if (!out) {
    std::fprintf(stderr, "teacher_rollout: cannot write %s\n", argv[6]);
    return 1;
  }
  long records = 0;
  for (long k = 0; k < scenarios; ++k) {
    std::mt19937 rng(static_cast<std::uint32_t>(seed * 100003 + k));
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    teacher::Scenario sc;
    sc.robotType = static_cast<unsigned>(type);
    sc.skill = skill == "sprint"  ? teacher::Skill::Sprint
               : skill == "run"   ? teacher::Skill::Run
               : skill == "gait4" ? teacher::Skill::Gait4
                                  : teacher::Skill::SprintRot4;
    sc.seed = rng();
    sc.speed = 0.3f + 0.7f * u(rng);
    sc.targetBearing = -90.0f + 180.0f * u(rng);
    sc.targetDistance = 3.0f + 12.0f * u(rng);
    sc.cycles = static_cast<int>(cycles);
    for (const teacher::Sample& s : teacher::rollout(sc)) {
      for (float v : s.obs) std::fwrite(&v, 4, 1, out);
      for (float v : s.out) std::fwrite(&v, 4, 1, out);
      ++records;
    }
  }
  if (std::fclose(out) != 0) return 1;
  std::fprintf(stderr, "teacher_rollout: %ld records\n", records);
  return 0;
}
