// The options the map commands share (qel map render, qel view map): the
// part of the map to show and what to draw over the image, read the same way
// by both so that a command line moves from one to the other unchanged.
#pragma once

#include <string>

#include <qel/platform/textfile/textfile_numbers.h>
#include "command.h"

namespace qel_tool {

struct TMapOptions {
  std::string Landmarks;  // landmark list to load, if any
  double Zoom = 0;        // magnification; 0 lets the command choose
  bool Center = false;    // bring Lat, Lon to the centre of the view
  double Lat = 0, Lon = 0;
  bool Graticule = false, UTMGrid = false, Points = false;
};

// Takes args[i] when it is one of the shared options (--landmarks FILE,
// --zoom M, --center LAT LON, --graticule, --utm-grid, --points), moving i
// past its values: 1 taken, 0 not one of them, -1 a bad or missing value
// (Error says which).
inline int TakeMapOption(const Args& args, size_t& i, TMapOptions& o, std::string& Error) {
  const std::string& a = args[i];
  const auto values = [&](size_t n) {
    if (i + n < args.size()) return true;
    Error = a + " wants " + (n == 1 ? "a value" : "two values");
    return false;
  };
  if (a == "--graticule") {
    o.Graticule = true;
  } else if (a == "--utm-grid") {
    o.UTMGrid = true;
  } else if (a == "--points") {
    o.Points = true;
  } else if (a == "--landmarks") {
    if (!values(1)) return -1;
    o.Landmarks = args[++i];
  } else if (a == "--zoom") {
    if (!values(1)) return -1;
    if (!QEL_platform::ParseRealToken(args[++i], o.Zoom) || !(o.Zoom > 0)) {
      Error = "--zoom wants a positive number";
      return -1;
    }
  } else if (a == "--center") {
    if (!values(2)) return -1;
    if (!QEL_platform::ParseRealToken(args[i + 1], o.Lat) || !QEL_platform::ParseRealToken(args[i + 2], o.Lon)) {
      Error = "--center wants LAT LON";
      return -1;
    }
    i += 2;
    o.Center = true;
  } else {
    return 0;
  }
  return 1;
}

}  // namespace qel_tool
