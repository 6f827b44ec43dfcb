// One vector register of doubles for the kernel bodies compiled once per
// instruction set (transforms, decompositions, eigen sweeps): the type vn of
// QEL_VW doubles, its width kVW, and unaligned Load and Store through memcpy,
// which the compiler turns into single unaligned moves. Every variant thus
// spells its loads and stores the same way, and only the register width
// differs between them.
//
// Included by each kernel body once per variant, inside the variant's own
// namespace and target pragma with QEL_VW defined -- hence no include guard.

typedef double vn __attribute__((vector_size(8 * QEL_VW)));
constexpr int kVW = QEL_VW;

static inline vn Load(const double* p) {
  vn v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
static inline void Store(double* p, const vn& v) { std::memcpy(p, &v, sizeof v); }
