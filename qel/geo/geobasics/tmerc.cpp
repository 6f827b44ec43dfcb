/*
 * Computes the transverse Mercator projection and its inverse by series in long double, per
 * ellipsoid. On its first call, TMConstants builds a table of series constants for every ellipsoid
 * from the two axes and then hands out references into it. TMForward, TMReverse and MeridianArc
 * read those constants and take sines and cosines that have already been computed. The public
 * double functions convert their input, form the longitude difference from the central meridian,
 * call the kernels and round the results back to double.
 */
#include <qel/geo/geobasics/tmerc.h>

#include <array>
#include <cmath>

#include <qel/geo/geobasics/geobasics_internal.h>
#include <qel/geo/geobasics/tmerc_internal.h>

namespace QEL_geobasics {

namespace internal {

namespace {

TTMConstants MakeConstants(TGeoEllipsoid Ellipsoid) {
  const long double a = GeoEllipsoidData[Ellipsoid].a, b = GeoEllipsoidData[Ellipsoid].b;
  // Everything derives from a and b through n = (a - b)/(a + b). For a sphere n is 0, so alpha and
  // a2b equal a, ep2 is 0 and every series coefficient vanishes.
  const long double n = (a - b) / (a + b), n2 = n * n, n3 = n2 * n, n4 = n3 * n, n5 = n4 * n;
  TTMConstants c;
  // a²/b divided by sqrt(1 + ep2 cos² phi) is the prime vertical radius N used by both TMForward
  // and TMReverse.
  c.a2b = a * a / b;
  c.ep2 = (a * a - b * b) / (b * b);
  // alpha times the series in beta..eps gives the meridian arc; betaF..epsF give the footpoint
  // latitude from Y/alpha.
  c.alpha = (a + b) / 2 * (1 + n2 / 4 + n4 / 64);
  c.beta = -3 * n / 2 + 9 * n3 / 16 - 3 * n5 / 32;
  c.gamma = 15 * n2 / 16 - 15 * n4 / 32;
  c.delta = -35 * n3 / 48 + 105 * n5 / 256;
  c.eps = 315 * n4 / 512;
  c.betaF = 3 * n / 2 - 27 * n3 / 32 + 269 * n5 / 512;
  c.gammaF = 21 * n2 / 16 - 55 * n4 / 32;
  c.deltaF = 151 * n3 / 96 - 417 * n5 / 128;
  c.epsF = 1097 * n4 / 512;
  return c;
}

// x + b2 sin 2x + b4 sin 4x + b6 sin 6x + b8 sin 8x from sin x and cos x,
// by the double-angle recurrences (one sine/cosine pair instead of four).
long double SineSeries(long double x, long double s, long double c, long double b2, long double b4, long double b6,
                       long double b8) {
  // Each multiple angle comes from the previous ones, with sin 6x taken as sin 4x cos 2x + cos 4x
  // sin 2x. Check: x = 0 with s = 0 and c = 1 makes every sine term 0, so the result is 0.
  const long double s2 = 2 * s * c, c2 = c * c - s * s;
  const long double s4 = 2 * s2 * c2, c4 = c2 * c2 - s2 * s2;
  const long double s6 = s4 * c2 + c4 * s2;
  const long double s8 = 2 * s4 * c4;
  return x + b2 * s2 + b4 * s4 + b6 * s6 + b8 * s8;
}

}  // namespace

const TTMConstants& TMConstants(TGeoEllipsoid Ellipsoid) {
  // The function-local static is initialised once, on the first call, and that initialisation is
  // thread-safe. Later calls only index the table.
  static const std::array<TTMConstants, kGeoEllipsoidCount> table = [] {
    std::array<TTMConstants, kGeoEllipsoidCount> t;
    for (int i = 0; i < kGeoEllipsoidCount; ++i) t[i] = MakeConstants(static_cast<TGeoEllipsoid>(i));
    return t;
  }();
  return table[Ellipsoid];
}

long double MeridianArc(const TTMConstants& c, long double Phi, long double SinPhi, long double CosPhi) {
  return c.alpha * SineSeries(Phi, SinPhi, CosPhi, c.beta, c.gamma, c.delta, c.eps);
}

void TMForward(const TTMConstants& c, long double Phi, long double l, long double& X, long double& Y) {
  long double s, co;
  SinCos(Phi, s, co);
  // nu2 is ep2 cos² phi, which turns a²/b into the prime vertical radius N on the next line.
  const long double nu2 = c.ep2 * co * co;
  const long double N = c.a2b / sqrtl(1 + nu2);
  const long double t = s / co, t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
  // l3..l8 are the latitude factors of the terms in l³ to l⁸.
  const long double l3 = 1 - t2 + nu2;
  const long double l4 = 5 - t2 + 9 * nu2 + 4 * nu2 * nu2;
  const long double l5 = 5 - 18 * t2 + t4 + 14 * nu2 - 58 * t2 * nu2;
  const long double l6 = 61 - 58 * t2 + t4 + 270 * nu2 - 330 * t2 * nu2;
  const long double l7 = 61 - 479 * t2 + 179 * t4 - t6;
  const long double l8 = 1385 - 3111 * t2 + 543 * t4 - t6;
  // Powers of (l cos phi) keep every term finite at the poles, where t
  // grows without bound but t cos phi stays the sine.
  const long double u = l * co, u2 = u * u;
  // The nested divisors multiply out to 6, 120 and 5040, giving X = N(u + l3 u³/6 + l5 u⁵/120 + l7
  // u⁷/5040).
  X = N * u * (1 + u2 / 6 * (l3 + u2 / 20 * (l5 + u2 / 42 * l7)));
  // Here the nested divisors multiply out to 2, 24, 720 and 40320 for the terms in l², l⁴, l⁶ and
  // l⁸.
  Y = MeridianArc(c, Phi, s, co) +
      N * s * co * l * l / 2 * (1 + u2 / 12 * (l4 + u2 / 30 * (l6 + u2 / 56 * l8)));
}

void TMReverse(const TTMConstants& c, long double X, long double Y, long double& Phi, long double& l) {
  // Y/alpha is the rectifying latitude. The inverse arc series turns it into phiF, the latitude
  // whose meridian arc equals Y.
  const long double y = Y / c.alpha;
  long double sy, cy;
  SinCos(y, sy, cy);
  const long double phiF = SineSeries(y, sy, cy, c.betaF, c.gammaF, c.deltaF, c.epsF);
  long double sf, cf;
  SinCos(phiF, sf, cf);
  const long double nuf2 = c.ep2 * cf * cf;
  const long double Nf = c.a2b / sqrtl(1 + nuf2);
  const long double tf = sf / cf, tf2 = tf * tf, tf4 = tf2 * tf2, tf6 = tf4 * tf2;
  const long double p2 = -1 - nuf2;
  const long double p3 = -1 - 2 * tf2 - nuf2;
  const long double p4 = 5 + 3 * tf2 + 6 * nuf2 - 6 * tf2 * nuf2 - 3 * nuf2 * nuf2 - 9 * tf2 * nuf2 * nuf2;
  const long double p5 = 5 + 28 * tf2 + 24 * tf4 + 6 * nuf2 + 8 * tf2 * nuf2;
  const long double p6 = -61 - 90 * tf2 - 45 * tf4 - 107 * nuf2 + 162 * tf2 * nuf2;
  const long double p7 = -61 - 662 * tf2 - 1320 * tf4 - 720 * tf6;
  const long double p8 = 1385 + 3633 * tf2 + 4095 * tf4 + 1575 * tf6;
  // v = X / Nf is the easting measured in units of the footpoint's prime vertical radius.
  const long double v = X / Nf, v2 = v * v;
  // x2 X^2 = tf v^2 / 2, x4 X^4 = tf v^4 / 24, ...; x1 X = v / cf, x3 X^3 = v^3 / (6 cf), ...
  Phi = phiF + tf * v2 / 2 * (p2 + v2 / 12 * (p4 + v2 / 30 * (p6 + v2 / 56 * p8)));
  l = v / cf * (1 + v2 / 6 * (p3 + v2 / 20 * (p5 + v2 / 42 * p7)));
}

}  // namespace internal

using namespace internal;

double ArcLengthOfMeridian(double Phi, TGeoEllipsoid Ellipsoid) {
  long double s, c;
  SinCos(Phi, s, c);
  return static_cast<double>(MeridianArc(TMConstants(Ellipsoid), Phi, s, c));
}

double UTMCentralMeridian(int32_t Zone) {
  // Example: zone 1 gives -177 degrees and zone 60 gives 177, the middles of their 6-degree
  // strips.
  if (Zone < 1 || Zone > 60) return 0;
  return static_cast<double>((Zone * 6 - 183) * kDegToRad);
}

void LatLongToTM(double Phi, double Lambda, double Lambda0, TGeoEllipsoid Ellipsoid, double& X, double& Y) {
  long double x, y;
  // The difference is formed in long double and passed on without folding, so Lambda0 must lie in
  // the same turn as Lambda.
  TMForward(TMConstants(Ellipsoid), Phi, static_cast<long double>(Lambda) - Lambda0, x, y);
  X = static_cast<double>(x);
  Y = static_cast<double>(y);
}

void TMToLatLong(double X, double Y, double Lambda0, TGeoEllipsoid Ellipsoid, double& Phi, double& Lambda) {
  long double phi, l;
  TMReverse(TMConstants(Ellipsoid), X, Y, phi, l);
  Phi = static_cast<double>(phi);
  // The longitude difference from the inverse is added to Lambda0 without normalisation.
  Lambda = static_cast<double>(Lambda0 + l);
}

}  // namespace QEL_geobasics
