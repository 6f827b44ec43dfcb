// String utilities on byte strings: the umbrella header of the module.
//
// Strings are std::string of single Latin-1 (Windows-1252) bytes; positions
// are 1-based as in the rest of the libraries, and every routine accepts any
// position or count without reading outside its argument. "Blank" means the
// space character (32) only.
#pragma once

#include <qel/base/stringl/stringl_case.h>
#include <qel/base/stringl/stringl_format.h>
#include <qel/base/stringl/stringl_scramble.h>
#include <qel/base/stringl/stringl_search.h>
#include <qel/base/stringl/stringl_trim.h>
#include <qel/base/stringl/stringl_words.h>
