#ifndef WORLD_FIELDNOISELANES_H
#define WORLD_FIELDNOISELANES_H

// erf, exp and ln for four doubles side by side, each lane on its own, within one ulp of the C
// library's (tested over their ranges): the error model's distance readings evaluate them in
// blocks instead of one library call at a time. Always inlined, so that a processor clone of the
// caller builds its own; no fused multiply-adds, so that every clone gives the same values.
class FieldNoiseLanes {
 public:
  typedef double Quad __attribute__((vector_size(32)));
  typedef long long QuadI __attribute__((vector_size(32)));

  static inline __attribute__((always_inline)) bool any(QuadI m) { return (m[0] | m[1] | m[2] | m[3]) != 0; }
  
  // exp(x) for x from -745 to 709.7 (subnormal results included); outside, not defined.
  static inline __attribute__((always_inline)) void exp(const Quad& x, Quad& out) {
    const double ln2Hi = 6.93147180369123816490e-01, ln2Lo = 1.90821492927058770002e-10,
                 invLn2 = 1.44269504088896338700e+00;
    const double P1 = 1.66666666666666019037e-01, P2 = -2.77777777770155933842e-03,
                 P3 = 6.61375632143793436117e-05, P4 = -1.65339022054652515390e-06,
                 P5 = 4.13813679705723846039e-08;
    // k = round(x / ln 2): adding and taking away 1.5 * 2^52 rounds to an integer.
    const Quad big = (Quad{} + 6755399441055744.0);
    const Quad kd = (x * invLn2 + big) - big;
    const Quad hi = x - kd * ln2Hi, lo = kd * ln2Lo, r = hi - lo;
    const Quad t = r * r;
    const Quad c = r - t * (P1 + t * (P2 + t * (P3 + t * (P4 + t * P5))));
    const Quad y = 1.0 - ((lo - (r * c) / (2.0 - c)) - hi);
    // 2^k in two factors: k down to -1075 and up to 1024 stays inside the exponent field.
    const QuadI k = __builtin_convertvector(kd, QuadI);
    const QuadI k1 = k >> 1, k2 = k - k1;
    out = y * (Quad)((k1 + 1023) << 52) * (Quad)((k2 + 1023) << 52);
  }

  // ln(x) for positive normal finite x; otherwise not defined.
  static inline __attribute__((always_inline)) void log(const Quad& x, Quad& out) {
    const double ln2Hi = 6.93147180369123816490e-01, ln2Lo = 1.90821492927058770002e-10;
    const double Lg1 = 6.666666666666735130e-01, Lg2 = 3.999999999940941908e-01, Lg3 = 2.857142874366239149e-01,
                 Lg4 = 2.222219843214978396e-01, Lg5 = 1.818357216161805012e-01, Lg6 = 1.531383769920937332e-01,
                 Lg7 = 1.479819860511658591e-01;
    // x = 2^k (1 + f) with 1 + f from sqrt(2)/2 to sqrt(2).
    const long long sqrtHalf = 0x3fe6a09e667f3bcdLL;
    const QuadI shifted = (QuadI)x - sqrtHalf;
    const Quad kd = __builtin_convertvector(shifted >> 52, Quad);
    const Quad f = (Quad)((shifted & 0x000fffffffffffffLL) + sqrtHalf) - 1.0;
    const Quad s = f / (2.0 + f), z = s * s, w = z * z;
    const Quad R = z * (Lg1 + w * (Lg3 + w * (Lg5 + w * Lg7))) + w * (Lg2 + w * (Lg4 + w * Lg6));
    const Quad hfsq = 0.5 * f * f;
    out = kd * ln2Hi - ((hfsq - (s * (hfsq + R) + kd * ln2Lo)) - f);
  }

  // erf(x) for |x| < 1.25, in the library's two rational forms and order of operations (below
  // 0.84375 and above); other lanes give a value that is not taken.
  static inline __attribute__((always_inline)) void erfNear(const Quad& x, Quad& out) {
    const double erx = 8.45062911510467529297e-01, efx = 1.28379167095512586316e-01;
    const double pp0 = 1.28379167095512558561e-01, pp1 = -3.25042107247001499370e-01,
                 pp2 = -2.84817495755985104766e-02, pp3 = -5.77027029648944159157e-03,
                 pp4 = -2.37630166566501626084e-05, qq1 = 3.97917223959155352819e-01,
                 qq2 = 6.50222499887672944485e-02, qq3 = 5.08130628187576562776e-03,
                 qq4 = 1.32494738004321644526e-04, qq5 = -3.96022827877536812320e-06;
    const double pa0 = -2.36211856075265944077e-03, pa1 = 4.14856118683748331666e-01,
                 pa2 = -3.72207876035701323847e-01, pa3 = 3.18346619901161753674e-01,
                 pa4 = -1.10894694282396677476e-01, pa5 = 3.54783043256182359371e-02,
                 pa6 = -2.16637559486879084300e-03, qa1 = 1.06420880400844228286e-01,
                 qa2 = 5.40397917702171048937e-01, qa3 = 7.18286544141962662868e-02,
                 qa4 = 1.26171219808761642112e-01, qa5 = 1.36370839120290507362e-02,
                 qa6 = 1.19844998467991074170e-02;
    const Quad a = (Quad)((QuadI)x & 0x7fffffffffffffffLL);
    const Quad z = x * x, z2 = z * z, z4 = z2 * z2;
    const Quad r1 = (pp0 + z * pp1) + z2 * (pp2 + z * pp3) + z4 * pp4;
    const Quad s1 = (1.0 + z * qq1) + z2 * (qq2 + z * qq3) + z4 * (qq4 + z * qq5);
    const Quad s = a - 1.0, s2 = s * s, s4 = s2 * s2, s6 = s4 * s2;
    const Quad P = (pa0 + s * pa1) + s2 * (pa2 + s * pa3) + s4 * (pa4 + s * pa5) + s6 * pa6;
    const Quad Q = (1.0 + s * qa1) + s2 * (qa2 + s * qa3) + s4 * (qa4 + s * qa5) + s6 * qa6;
    // One division serves both forms.
    const QuadI first = a < 0.84375;
    const Quad q = (first ? r1 : P) / (first ? s1 : Q);
    const Quad small = a < 3.725290298461914e-09 ? x + efx * x : x + x * q;
    const Quad mid = erx + q;
    out = first ? small : ((QuadI)x < 0 ? -mid : mid);
  }

  // erf(x) for |x| >= 1.25: 1 - exp(-x^2 - 0.5625 + R(1/x^2) / S(1/x^2)) / |x|, signed, in two
  // rational forms (below 1/0.35 and above); 1 from 6 on. Other lanes give a value not taken.
  static inline __attribute__((always_inline)) void erfTail(const Quad& x, Quad& out) {
    const double ra[8] = {-9.86494403484714822705e-03, -6.93858572707181764372e-01, -1.05586262253232909814e+01,
                          -6.23753324503260060396e+01, -1.62396669462573470355e+02, -1.84605092906711035994e+02,
                          -8.12874355063065934246e+01, -9.81432934416914548592e+00};
    const double sa[9] = {1,
                          1.96512716674392571292e+01,
                          1.37657754143519042600e+02,
                          4.34565877475229228821e+02,
                          6.45387271733267880336e+02,
                          4.29008140027567833386e+02,
                          1.08635005541779435134e+02,
                          6.57024977031928170135e+00,
                          -6.04244152148580987438e-02};
    const double rb[8] = {-9.86494292470009928597e-03, -7.99283237680523006574e-01, -1.77579549177547519889e+01,
                          -1.60636384855821916062e+02, -6.37566443368389627722e+02, -1.02509513161107724954e+03,
                          -4.83519191608651397019e+02, 0};
    const double sb[9] = {1,
                          3.03380607434824582924e+01,
                          3.25792512996573918826e+02,
                          1.53672958608443695994e+03,
                          3.19985821950859553908e+03,
                          2.55305040643316442583e+03,
                          4.74528541206955367215e+02,
                          -2.24409524465858183362e+01,
                          0};
    const Quad a = (Quad)((QuadI)x & 0x7fffffffffffffffLL);
    // Lanes outside [1.25, 6) compute with a harmless value.
    const Quad at = a < 6.0 ? (a < 1.25 ? (Quad{} + 1.25) : a) : (Quad{} + 6.0);
    // The library splits at the double whose upper half is 0x4006DB6E, just above 1/0.35.
    const QuadI first = at < 2.8571434020996094;
    const Quad w = 1.0 / (at * at);
    Quad R = first ? (Quad{} + ra[7]) : (Quad{} + rb[7]), S = first ? (Quad{} + sa[8]) : (Quad{} + sb[8]);
    for (int k = 6; k >= 0; --k) R = (first ? (Quad{} + ra[k]) : (Quad{} + rb[k])) + w * R;
    for (int k = 7; k >= 0; --k) S = (first ? (Quad{} + sa[k]) : (Quad{} + sb[k])) + w * S;
    // at split into its upper half and the rest, so that at^2 in the exponent loses nothing.
    const Quad zt = (Quad)((QuadI)at & (long long)0xffffffff00000000ULL);
    Quad e1, e2;
    exp(-zt * zt - 0.5625, e1);
    exp((zt - at) * (zt + at) + R / S, e2);
    const Quad t = a < 6.0 ? 1.0 - e1 * e2 / at : (Quad{} + 1.0);
    out = (QuadI)x < 0 ? -t : t;
  }

  // erf(x) for every x, NaN giving NaN.
  static inline __attribute__((always_inline)) void erf(const Quad& x, Quad& out) {
    erfNear(x, out);
    const Quad a = (Quad)((QuadI)x & 0x7fffffffffffffffLL);
    const QuadI tail = a >= 1.25;
    if (!any(tail)) return;
    Quad t;
    erfTail(x, t);
    out = tail ? t : out;
  }
};

#endif
