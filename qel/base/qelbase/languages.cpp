/*
 * Defines the language tables declared in languages.h as constant arrays. Each table has one row
 * per TLanguage, in the enumeration's order. The HTML Latin-1 entity table is built once during
 * static initialisation by a lambda, because a loop fills it more readily than a literal list.
 */
#include <qel/base/qelbase/languages.h>

// Latin-1 bytes are written as octal escapes so the source stays ASCII and no
// escape can run into a following letter.
namespace QEL_qelbase {

// Rows follow TLanguage order (lgUnknown, lgEnglish, lgGerman, lgFrench, lgSpanish), since callers
// index with the enumeration. The leading "" puts month m at index m. Reordering rows or dropping
// the empty slot shifts every lookup by one.
const TLanguageRow<13> MonthShort[5] = {
    {"", "M01", "M02", "M03", "M04", "M05", "M06", "M07", "M08", "M09", "M10", "M11", "M12"},
    {"", "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
    {"", "J\344n", "Feb", "M\344r", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"},
    {"", "jan", "f\351v", "mar", "avr", "mai", "juin", "jul", "ao\373", "sep", "oct", "nov", "d\351c"},
    {"", "Ene", "Feb", "Mar", "Abr", "May", "Jun", "Jul", "Ago", "Sep", "Oct", "Nov", "Dic"},
};

// Same layout as MonthShort. The test on maximum lengths holds every entry to at most 10
// characters.
const TLanguageRow<13> MonthLong[5] = {
    {"", "M01", "M02", "M03", "M04", "M05", "M06", "M07", "M08", "M09", "M10", "M11", "M12"},
    {"", "January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November", "December"},
    {"", "J\344nner", "Februar", "M\344rz", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober", "November", "Dezember"},
    {"", "janvier", "f\351vrier ", "mars", "avril", "mai", "juin", "juillet", "ao\373t", "septembre", "octobre", "novembre", "d\351cembre"},
    {"", "enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto", "septiembre", "octubre", "noviembre", "diciembre"},
};

// Index 1 is Monday and index 7 is Sunday, so eight slots with an unused empty slot 0.
const TLanguageRow<8> WeekDayShort[5] = {
    {"", "D01", "D02", "D03", "D04", "D05", "D06", "D07"},
    {"", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"},
    {"", "Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"},
    {"", "lun", "mar", "mer", "jeu", "ven", "sam", "dim"},
    {"", "lun", "mar", "mie", "jue", "vie", "sab", "dom"},
};

// Same layout as WeekDayShort. Each entry is at most 10 characters.
const TLanguageRow<8> WeekDayLong[5] = {
    {"", "D01", "D02", "D03", "D04", "D05", "D06", "D07"},
    {"", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"},
    {"", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"},
    {"", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"},
    {"", "lunes", "martes", "mi\351rcoles", "jueves", "viernes", "s\341bado", "domingo"},
};

// Zero-based, unlike the month and weekday rows: index n is the word for n, so there is no empty
// leading slot.
const TLanguageRow<13> NumWords[5] = {
    {"N00", "N01", "N02", "N03", "N04", "N05", "N06", "N07", "N08", "N09", "N10", "N11", "N12"},
    {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven", "twelve"},
    {"null", "eins", "zwei", "drei", "vier", "f\374nf", "sechs", "sieben", "acht", "neun", "zehn", "elf", "zw\366lf"},
    {"z\351ro", "un", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf", "dix", "onze", "douze"},
    {"cero", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve", "diez", "once", "doce"},
};

const TLanguageRow<5> LanguageID[5] = {
    {"???", "???", "???", "???", "???"},
    {"???", "English", "German", "French", "Spanish"},
    {"???", "englisch", "deutsch", "franz\366sisch", "spanisch"},
    {"???", "anglais", "allemand", "fran\347ais", "espagnol"},
    {"???", "ingl\351s", "alem\341n", "franc\351s", "espa\361ol"},
};

const TLanguageRow<5> ISO639_2Char = {"??", "en", "de", "fr", "es"};
// These are the ISO 639-2 bibliographic forms ("ger", "fre"), not the terminology forms ("deu",
// "fra").
const TLanguageRow<5> ISO639_3Char = {"???", "eng", "ger", "fre", "spa"};

// The lambda runs once during static initialisation of this translation unit and returns the
// finished array, which lets a const table be filled by a loop.
const std::array<const char*, 256> HTMLLat1Entities = [] {
  std::array<const char*, 256> table{};
  // Every code without an entity gets an empty, non-null string, so a caller can use any of the
  // 256 results as a C string.
  table.fill("");
  const char* const names[96] = {
      "&nbsp;", "&iexcl;", "&cent;", "&pound;", "&curren;", "&yen;", "&brvbar;", "&sect;",
      "&uml;", "&copy;", "&ordf;", "&laquo;", "&not;", "&shy;", "&reg;", "&macr;",
      "&deg;", "&plusmn;", "&sup2;", "&sup3;", "&acute;", "&micro;", "&para;", "&middot;",
      "&cedil;", "&sup1;", "&ordm;", "&raquo;", "&frac14;", "&frac12;", "&frac34;", "&iquest;",
      "&Agrave;", "&Aacute;", "&Acirc;", "&Atilde;", "&Auml;", "&Aring;", "&AElig;", "&Ccedil;",
      "&Egrave;", "&Eacute;", "&Ecirc;", "&Euml;", "&Igrave;", "&Iacute;", "&Icirc;", "&Iuml;",
      "&ETH;", "&Ntilde;", "&Ograve;", "&Oacute;", "&Ocirc;", "&Otilde;", "&Ouml;", "&times;",
      "&Oslash;", "&Ugrave;", "&Uacute;", "&Ucirc;", "&Uuml;", "&Yacute;", "&THORN;", "&szlig;",
      "&agrave;", "&aacute;", "&acirc;", "&atilde;", "&auml;", "&aring;", "&aelig;", "&ccedil;",
      "&egrave;", "&eacute;", "&ecirc;", "&euml;", "&igrave;", "&iacute;", "&icirc;", "&iuml;",
      "&eth;", "&ntilde;", "&ograve;", "&oacute;", "&ocirc;", "&otilde;", "&ouml;", "&divide;",
      "&oslash;", "&ugrave;", "&uacute;", "&ucirc;", "&uuml;", "&yacute;", "&thorn;", "&yuml;",
  };
  // names[i] belongs to code 160 + i; for example, i = 55 lands on 215, "&times;". The 96 names
  // cover 160..255 exactly, with no gap.
  for (int i = 0; i < 96; ++i) table[160 + i] = names[i];
  return table;
}();

}  // namespace QEL_qelbase
