// Arguments shared by the geography bindings.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>

#include <qel/geo/geobasics/ellipsoids.h>

namespace qel_python {

// An ellipsoid by identifier ("WGS84", "gelWGS84"), display name or index.
QEL_geobasics::TGeoEllipsoid EllipsoidArg(pybind11::handle Obj);
// A datum by number (1..271) or name; ValueError for an unknown or
// ambiguous name, naming the candidates.
int32_t DatumArg(pybind11::handle Obj, const char* What);

}  // namespace qel_python
