#pragma once

#include "platform/DateTime.h"

#include <string_view>

// The one reader of date-time texts that data and schedule files carry. It accepts, with blanks
// around the parts:
//   "mm/dd/yyyy HH:MM[:SS]"   month first, four-digit year
//   "yyyy/mm/dd HH:MM[:SS]"   year first
//   "yy/mm/dd HH:MM[:SS]"     year first, two digits: 00..83 are 2000..2083, 84..99 1984..1999
//   any of the three dates alone (midnight), and a time of day alone "HH:MM[:SS]", which reads
//   as that fraction of a day after 30 December 1899 (the zero date).
// Anything else, or a part out of range, is refused (false, the result untouched).
bool ReadFixedDateTime(std::string_view strText, CDateTime& result);
// Whether the text reads as a date-time whose date is not the zero date.
bool HasDatePart(std::string_view strText);
