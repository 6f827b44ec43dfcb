// The country reference table: 231 countries sorted by English name, with
// their FIPS 10-4 and ISO 3166-1 codes, a representative point (the World
// Factbook's geographic coordinates, whole minutes) and the capital with its
// position and elevation. No operation of the library reads it; it is
// reference data for applications. Rows are constant data generated from
// data/geobasics/countries.csv (sources and licences in its README: CIA World
// Factbook, public domain; GeoNames, CC BY 4.0).
//
// Defunct entities keep their withdrawn codes (Netherlands Antilles, Serbia
// and Montenegro). Antarctica has no capital (empty name, position at the
// pole). Where no elevation of the capital is known (Fiji, Monaco) it is 0.
#pragma once

#include <cstdint>

namespace QEL_geobasics {

struct TCountryInfo {
  const char* Name;       // English name; alternative names separated by ';'
  const char* FIPSCode;   // FIPS 10-4, lower case, 2 characters
  const char* ISOAlpha2;  // ISO 3166-1 alpha-2, lower case
  const char* ISOAlpha3;  // ISO 3166-1 alpha-3, lower case
  double Latitude, Longitude;  // representative point, degrees
  const char* Capital;         // at most 31 characters; empty for Antarctica
  double CapitalLat, CapitalLong;  // degrees
  int32_t CapitalElevation;        // metres
};

inline constexpr int32_t kCountryCount = 231;

// Index 0 .. kCountryCount - 1, sorted by Name.
extern const TCountryInfo CountryData[kCountryCount];

}  // namespace QEL_geobasics
