// Critical values of Dixon's outlier ratios for normal samples, n = 3..100,
// by numerical integration over the order statistics (McBane's approach):
// for r = (x_j - x_1)/(x_k - x_1) the joint density of x_1, x_j, x_k is
// integrated in closed form over x_j, leaving a smooth double integral over
// x_1 and the range d = x_k - x_1, done by composite Gauss-Legendre rules.
// The critical value c for level a solves P(r > c) = a (one ratio, upper
// tail), found by bisection to 2e-6 and rounded to three decimals.
//
// Ratios: r10 (j = 2, k = n) for n = 3..7, r11 (j = 2, k = n - 1) for
// 8..10, r21 (j = 3, k = n - 1) for 11..13, r22 (j = 3, k = n - 2) beyond.
//
// Build and run (about a minute):
//   g++ -O2 -std=c++20 scripts/gen-dixon-table.cpp -o /tmp/gen-dixon && /tmp/gen-dixon
// It prints the C++ rows kept in qel/math/statis/stattables.cpp.
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

const double kLevels[9] = {0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5};

double phi(double x) { return std::exp(-0.5 * x * x) * 0.398942280401432677939946059934; }
// Upper tail 1 - Phi(x).
double Q(double x) { return 0.5 * std::erfc(x / std::sqrt(2.0)); }
// Phi(b) - Phi(a) for a <= b without cancellation in either tail.
double Between(double a, double b) {
  if (a >= 0) return Q(a) - Q(b);
  if (b <= 0) return Q(-b) - Q(-a);
  return 1 - Q(b) - Q(-a);
}

struct Rule {
  std::vector<double> x, w;
};

// Composite 10-point Gauss-Legendre rule on [lo, hi] with panels of width h.
Rule Composite(double lo, double hi, int panels) {
  static const double gx[5] = {0.1488743389816312, 0.4333953941292472, 0.6794095682990244, 0.8650633666889845,
                               0.9739065285171717};
  static const double gw[5] = {0.2955242247147529, 0.2692667193099963, 0.2190863625159820, 0.1494513491505806,
                               0.0666713443086881};
  Rule r;
  double h = (hi - lo) / panels;
  for (int p = 0; p < panels; ++p) {
    double c = lo + (p + 0.5) * h;
    for (int i = 0; i < 5; ++i)
      for (int s : {-1, 1}) {
        r.x.push_back(c + s * gx[i] * h / 2);
        r.w.push_back(gw[i] * h / 2);
      }
  }
  return r;
}

double LnFact(int k) { return std::lgamma(k + 1.0); }

// The parts of the integrand that do not depend on t, per node.
struct Node {
  double x1, d, weight, ba;
};

std::vector<Node> Nodes(int n, int j, int k, const Rule& rx, const Rule& rd) {
  const int m = n - k, K = k - j - 1;
  const double lc = LnFact(n) - LnFact(j - 2) - LnFact(K) - LnFact(m);
  std::vector<Node> nodes;
  for (size_t a = 0; a < rx.x.size(); ++a)
    for (size_t b = 0; b < rd.x.size(); ++b) {
      double x1 = rx.x[a], d = rd.x[b], xk = x1 + d;
      double ba = Between(x1, xk);
      double w = std::exp(lc) * rx.w[a] * rd.w[b] * phi(x1) * phi(xk) * std::pow(Q(xk), m);
      // Drop nodes that cannot contribute 1e-13 even with the whole gap.
      if (w * std::pow(ba, K + 1) < 1e-13) continue;
      nodes.push_back({x1, d, w, ba});
    }
  return nodes;
}

// P(r > t) for the ratio (j, k) of samples of n.
double UpperTail(int n, int j, int k, double t, const std::vector<Node>& nodes) {
  const int K = k - j - 1;
  double sum = 0;
  for (const Node& nd : nodes) {
    double bu = Between(nd.x1 + t * nd.d, nd.x1 + nd.d);
    double p = std::pow(bu, K + 1);
    sum += nd.weight * (j == 2 ? p / (K + 1) : nd.ba * p / (K + 1) - p * bu / (K + 2));
  }
  return sum;
}

}  // namespace

int main() {
  const Rule rx = Composite(-7, 4, 55), rd = Composite(0, 13, 65);
  for (int n = 3; n <= 100; ++n) {
    int j = n <= 10 ? 2 : 3;
    int k = n <= 7 ? n : (n <= 13 ? n - 1 : n - 2);
    const std::vector<Node> nodes = Nodes(n, j, k, rx, rd);
    std::printf("    {");
    for (int l = 0; l < 9; ++l) {
      double lo = 0, hi = 1;
      while (hi - lo > 2e-6) {
        double mid = 0.5 * (lo + hi);
        if (UpperTail(n, j, k, mid, nodes) > kLevels[l]) lo = mid; else hi = mid;
      }
      std::printf("%.3f%s", 0.5 * (lo + hi), l < 8 ? ", " : "");
    }
    std::printf("},  // n = %d\n", n);
    std::fflush(stdout);
  }
}
