/*
 * Defines the ln(n!) table that the header declares, for n = 0..1000.
 */
#include <qel/base/univconst/univconst.h>

namespace QEL_univconst {

const double uc_LnFactorial[uc_LnFactorialMax + 1] = {
#include <qel/base/univconst/lnfactorial_table.inc>
};

}  // namespace QEL_univconst
