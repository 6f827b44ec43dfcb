// Stream persistence helpers: the umbrella header of the module.
//
// Text lines and binary numbers on streams, the number scanners shared by
// every reader of the libraries, and the tag reader of the tagged text format
// in which objects store themselves.
#pragma once

#include <qel/base/streams/streams_io.h>
#include <qel/base/streams/streams_replace.h>
#include <qel/base/streams/streams_scan.h>
#include <qel/base/streams/streams_tags.h>
#include <qel/base/streams/streams_textfile.h>
