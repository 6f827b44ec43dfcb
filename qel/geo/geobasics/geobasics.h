// The geodetic foundation of the geography library: the built-in ellipsoids,
// datums and countries, geodetic <-> Cartesian coordinates, the Helmert datum
// shift, and the transverse Mercator, UTM and UPS projections. All functions
// are pure and the tables constant, so every function may be called from any
// thread.
#pragma once

#include <qel/geo/geobasics/countries.h>
#include <qel/geo/geobasics/datums.h>
#include <qel/geo/geobasics/ellipsoids.h>
#include <qel/geo/geobasics/geocentric.h>
#include <qel/geo/geobasics/tmerc.h>
#include <qel/geo/geobasics/utm.h>
