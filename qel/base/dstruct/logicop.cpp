#include <qel/base/dstruct/logicop.h>

namespace QEL_dstruct {

namespace {

// One loop per operation keeps the switch out of the loop, so the compiler
// can vectorise each one.
template <typename F>
void Apply(uint8_t* own, const uint8_t* other, size_t count, F f) {
  for (size_t i = 0; i < count; ++i) own[i] = f(own[i], other[i]);
}

}  // namespace

void CombineBytes(uint8_t* Own, const uint8_t* Other, size_t Count, TLogicOp Op) {
  switch (Op) {
    case loAND: Apply(Own, Other, Count, [](uint8_t a, uint8_t b) { return uint8_t(a & b); }); break;
    case loOR: Apply(Own, Other, Count, [](uint8_t a, uint8_t b) { return uint8_t(a | b); }); break;
    case loXOR: Apply(Own, Other, Count, [](uint8_t a, uint8_t b) { return uint8_t(a ^ b); }); break;
    case loANDNot: Apply(Own, Other, Count, [](uint8_t a, uint8_t b) { return uint8_t(a & ~b); }); break;
    case loORNot: Apply(Own, Other, Count, [](uint8_t a, uint8_t b) { return uint8_t(a | ~b); }); break;
    case loXORNot: Apply(Own, Other, Count, [](uint8_t a, uint8_t b) { return uint8_t(a ^ ~b); }); break;
  }
}

}  // namespace QEL_dstruct
