#ifndef STRATEGY_STRATEGY_H
#define STRATEGY_STRATEGY_H

#include <array>
#include <cstddef>
#include <istream>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

#include "form/delaunay_triangulation.h"
#include "form/rcsc/SampleData.h"
#include "geometry/Resources.h"
#include "geometry/Vector.h"

// Tactics and positioning of the side: the configuration read from the
// embedded "strategy.conf.3D" and its formation files, the per-cycle inputs
// the agent writes, and the outputs of CallStrategy().
//
// Every table indexed by uniform number, tactic, formation, player type,
// flux, set, period, result class or sample number starts at 1; entry 0 is
// unused. The object is about 770 kB: always create it on the heap.
class Strategy {
 public:
  static constexpr int MAX_PLAYERS = 11;
  static constexpr int MAX_PERIODS = 10;
  static constexpr int MAX_OPPONENT = 20;  // opponent ids 0..20
  static constexpr int NUM_RESULTS = 5;
  static constexpr int MAX_TACTICS = 60;
  static constexpr int NUM_SITUATIONS = 16;
  // Game situations, the strategy's reading of the play mode (situations 2 and 9 to 14 have
  // table rows but are never produced).
  enum Situation : int {
    OTHER_SITUATION = 1,  // play on, free kicks, passes
    OUR_KICKOFF_SITUATION = 3,  // also before kick-off and after their goal
    THEIR_KICKOFF_SITUATION = 4,  // also after our goal
    OUR_KICKIN_SITUATION = 5,
    THEIR_KICKIN_SITUATION = 6,
    OUR_GOAL_KICK_SITUATION = 7,
    THEIR_GOAL_KICK_SITUATION = 8,
    OUR_CORNER_KICK_SITUATION = 15,
    THEIR_CORNER_KICK_SITUATION = 16
  };
  static constexpr int MAX_FORMATIONS = 30;
  static constexpr int MAX_PLAYER_TYPES = 30;
  static constexpr int MAX_FLUXES = 30;
  static constexpr int MAX_SETS = 30;
  static constexpr int MAX_SETPLAYS = 30;
  static constexpr int MAX_SAMPLES = 200;
  static constexpr int FLUX_COLUMNS = 9;
  static constexpr int FLUX_ROWS = 7;
  // Lines of the configuration files hold at most this many characters.
  static constexpr int LINE_LENGTH = 199;

  template <class T, std::size_t A>
  using Table = std::array<T, A>;
  template <class T, std::size_t A, std::size_t B>
  using Table2 = std::array<std::array<T, B>, A>;
  template <class T, std::size_t A, std::size_t B, std::size_t C>
  using Table3 = std::array<std::array<std::array<T, C>, B>, A>;

  using Triangle = DelaunayTriangulation::Triangle;

  // Reads the embedded data map.
  Strategy();
  // Reads "strategy.conf.3D" and the files it names from the given map
  // instead (tests feed broken files this way).
  explicit Strategy(const ResourceMap& files);
  ~Strategy();
  Strategy(const Strategy&) = delete;
  Strategy& operator=(const Strategy&) = delete;

  // --- Reading the configuration ---------------------------------------------
  void ReadStrategy();
  void ReadDelaunayFormation(int f, const char* name);
  void ReadDelaunayFlux(int x, const char* name);
  // Token readers of the configuration files: a "-" anywhere negates, any
  // other character counts as a digit, and a token ends at the end of the
  // line, a space, ")" or ",". The cursor forms leave the cursor on the
  // terminator and never move it past the end of the line.
  static int gint(char** cursor);
  static float gfloat(char** cursor);
  static int gint(char* text);
  static float gfloat(char* text);
  // Reads one line (at most LINE_LENGTH characters) into `line` and returns it.
  char* gl(std::istringstream& in);

  // --- Per-cycle strategy ------------------------------------------------------
  void CallStrategy();
  void DecideTactic(int time, int goalDiff);
  void SetTactic(int t);
  int GamePace();
  void SBSPPassChange();
  void DebugStrategy();

  // --- Strategic positions -----------------------------------------------------
  void SBSPCalculate();
  Vector SBSPDelaunayPosition(int formation, int player, Vector ball, int withBall);
  Vector SBSPPosition(int formation, int player, Vector ball, int withBall);
  Vector interpolate_2009(Vector p, Vector pointA, Vector pointB, Vector pointC, Vector valueA, Vector valueB,
                          Vector valueC);
  Vector Position3DSpecific(int formation, int player, Vector pos);
  Vector PositionAreaAtt(int formation, int player, Vector pos, Vector ball);
  Vector PositionMaxMin(int formation, int player, Vector pos);
  Vector AutomaticRefereeCarefulPosition(Vector pos, Vector ball, int withBall);
  Vector BallToInsideField(Vector p);
  Vector Position2DSpecific(int formation, int player, Vector pos);
  Vector PositionMRSpecific(int formation, int player, Vector pos);
  void Position3DBlockOppAdjustment(Vector pos);
  Vector SBSPNew(int formation, int player, Vector ball, int withBall);

  // --- Role exchange -----------------------------------------------------------
  void DPRExchange();
  void ResetPositioning();

  // --- Flux fields -------------------------------------------------------------
  Vector fieldToFlux(Vector p);
  Vector fluxToField(Vector g);
  float Flux9x7Value(int x, Vector p);
  float FluxDelaunayValue(int x, Vector p);
  float CalculateFlux(int x, Vector p);

  // --- Kick-target evaluation --------------------------------------------------
  // (ok, angle): whether a kick from `from` to `to` suits the zone of `to`,
  // and the direction that was tested.
  std::pair<bool, float> goodOrientation(Vector from, Vector to, bool useHeading);
  int LineIsGoalOrOut(Vector a, Vector b, Vector& ownGoalPoint, Vector& oppGoalPoint, Vector& crossPoint);
  Vector simpleCalculateTarget(Vector me, Vector ball, bool useOrientation, bool useHeading);
  float evaluateFlux19(Vector a, Vector b);
  float evaluateSafe19(Vector a, Vector b);
  float evaluateEasy19(Vector me, Vector ball, Vector target);
  float evaluate19(Vector me, Vector ball, Vector target, float weightFlux, float weightSafe, float weightEasy);
  Vector evaluateKickTargets19(Vector me, float minDist, float maxDist, float step, float xMin, float xMax,
                               float yMin, float yMax, float weightFlux, float weightSafe, float weightEasy);
  float CalculateFluxDir(Vector p);

  // --- Scored kick-target search with memory -----------------------------------
  Vector calculate_pos_goal(int kind, Vector ball);
  Vector calculate_pos_player(int n);
  float evaluateFlux(Vector me, Vector a, Vector b);
  float calculateSafety(Vector a, Vector b, int& receiver);
  float evaluateSafe(Vector me, Vector a, Vector b, int& receiver);
  float evaluateEasy(Vector me, Vector ball, Vector target);
  float evaluate(Vector me, Vector ball, Vector target, int& receiver);
  Vector calculateTarget(Vector me, Vector ball);

  // === Header counts ===========================================================
  int numTactics = 0;
  int numPlayers = 0;
  int numFormations = 0;
  int numPlayerTypes = 0;
  int numFluxes = 0;
  int numSets = 0;
  int opponent = 0;
  int numPeriods = 0;
  int numOpponents = 0;

  // === Per-cycle inputs (written by the agent) =================================
  Table<Vector, 12> teammatePos{};
  Table<Vector, 12> opponentPos{};
  Table<float, 12> teammateConfidence{};
  Table<float, 12> opponentConfidence{};
  Vector ballPos;
  Vector ballSmoothed;
  Vector ballSmoothedAlt;
  int myNumber = 0;
  int situation = 0;
  int playerWithBall = 0;
  int goalDiff = 0;
  float gameTime = 0.0f;
  float myOrientation = 0.0f;

  // === Configuration ===========================================================
  int strategyType = 0;
  int gameDuration = 0;
  int extraTime = 0;
  Vector fieldSize;
  Vector penaltyAreaSize;
  float goalWidth = 0.0f;
  float maxKickDistance = 0.0f;
  float runSpeed = 0.0f;
  float agentSize = 0.0f;
  Table<int, 11> periodStart{};
  Table<int, 11> periodEnd{};
  Table3<int, 11, 21, 6> tacticTable{};
  Table<int, 61> tacFormation{};
  Table<int, 61> tacFlux{};
  Table<int, 61> tacSetPlans{};
  Table<float, 61> tacWFlux{};
  Table<float, 61> tacWSafe{};
  Table<float, 61> tacWEasy{};
  Table<float, 61> tacWPass{};
  Table<float, 61> tacWDrib{};
  Table<bool, 61> tacSituationForms{};
  Table2<int, 61, 20> tacSituationFormation{};
  Table2<int, 31, 31> setFlags{};
  int selectedSetPlay = 0;
  int passerNumber = 0;
  int kickerNumber = 0;
  Table<float, 3> passerBeam{};  // x, y, rotation in degrees
  Table<float, 3> kickerBeam{};
  Table<float, 6> kickParams{};

  // Player types.
  Table<Vector, 31> attraction{};
  Table<int, 31> behindBall{};
  Table<float, 31> areaAttrAttack{};
  Table<float, 31> areaAttrDefense{};
  Table<float, 31> minX{};
  Table<float, 31> maxX{};
  Table<float, 31> minY{};
  Table<float, 31> maxY{};
  Table<int, 31> decisionAlgorithm{};

  // Formations.
  Table<int, 31> formationType{};
  Table2<int, 31, 12> formationPlayerType{};
  Table2<Vector, 31, 12> formationHome{};
  Table<int, 31> numSamples{};
  Table2<Vector, 31, 201> sampleBall{};
  Table3<Vector, 31, 201, 12> samplePlayer{};
  Table<std::vector<rcsc::formation::SampleData>, 31> ballHolderSamples{};
  Table<std::unique_ptr<DelaunayTriangulation>, 31> triangulation{};

  // Fluxes.
  Table<int, 31> fluxType{};
  Table3<int, 31, 10, 12> fluxGrid{};  // [flux][column][row]
  Table<int, 31> numFluxSamples{};
  Table2<Vector, 31, 201> fluxSampleBall{};
  Table2<int, 31, 201> fluxSampleValue{};
  Table<std::unique_ptr<DelaunayTriangulation>, 31> fluxTriangulation{};

  // === Kick-target memory ======================================================
  Vector lastKickTarget;
  float bestKickScore = 0.0f;
  float chosenKickScore = 0.0f;
  Vector passPoint;
  int passReceiver = 0;
  Table2<float, 72, 10> candidateScore{};
  Table2<Vector, 72, 10> candidatePoint{};
  Table2<int, 72, 10> candidateReceiver{};

  // === Outputs =================================================================
  int tactic = 0;
  int formation = 0;
  int formationSituation = 0;
  int flux = 0;
  int setPlans = 0;
  float wFlux = 0.0f;
  float wSafe = 0.0f;
  float wEasy = 0.0f;
  float wPass = 0.0f;
  float wDrib = 0.0f;
  Table<int, 12> role{};
  Table<Vector, 12> strategicPos{};
  const Triangle* lastTriangle = nullptr;
  const Triangle* lastFluxTriangle = nullptr;
  float mateOppDistanceDiff = 0.0f;

  // Buffer of gl().
  Table<char, LINE_LENGTH + 1> line{};

 private:
  // `formationSituation`, `formation`, flux, set plans and weights of the
  // current `tactic` for the current `situation`.
  void deriveTacticOutputs();
  void initialiseKickMemory();

  const ResourceMap* files_;
};

#endif
