// Guarded: runs a reader or writer that answers true or false and turns the
// failures it may raise on bad input -- the platform's exceptions (file and
// stream errors, conversion errors) and memory or size exhaustion -- into a
// false answer. Errors of the program itself (logic errors, anything else)
// still propagate.
#pragma once

#include <new>
#include <stdexcept>

#include <qel/platform/sysutils/sysutils.h>

namespace QEL_platform {

template <typename F>
bool Guarded(F&& f) {
  try {
    return f();
  } catch (const Exception&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

}  // namespace QEL_platform
