// Storage requests of the module's components: a request the heap refuses
// becomes EQELDStructError in the component shape, with the given words.
#pragma once

#include <new>
#include <stdexcept>

#include <qel/base/qelbase/qelbase.h>
#include <qel/platform/classes/classes.h>

namespace QEL_dstruct {

template <typename F>
void AllocateOrRaise(const QEL_platform::TComponent* Owner, const char* Text, F&& Request) {
  try {
    Request();
    return;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  throw QEL_qelbase::EQELDStructError(QEL_qelbase::ComponentMessage(Owner, Text));
}

}  // namespace QEL_dstruct
