/*
 * Creates named-tuple result classes on a module and provides the one process-wide mutex that
 * GIL-free code holds around the library's shared variables.
 */
#include "common/records.h"

#include <string>

namespace qel_python {

py::handle MakeRecordType(py::module_& m, const char* name, std::initializer_list<const char*> fields,
                          const char* doc) {
  py::list names;
  for (const char* f : fields) names.append(f);
  // Named after the public module (qel.math), not the extension's inner one.
  std::string where = py::str(m.attr("__name__"));
  // Erases the six characters of "._core", so qel.math._core becomes qel.math.
  if (const auto at = where.find("._core"); at != std::string::npos) where.erase(at, 6);
  py::object cls = py::module_::import("collections").attr("namedtuple")(name, names, py::arg("module") = where);
  cls.attr("__doc__") = doc;
  m.add_object(name, cls);
  return cls.release();
}

std::mutex& SharedStateLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace qel_python
