#pragma once

#include <string>

class CDateTime;
class CRunContext;

// Times of day written in data files ("hh:mm:ss") placed on the simulation start date. The
// document passes itself as the run context.

// Reads ' 08:30:05 ' into 8, 30, 5: after trimming exactly eight characters, two-character
// parts separated by ":"; each part by its leading digits. The values are not range-checked.
bool ParseTimeText(const std::string& strText, int& nHours, int& nMinutes, int& nSeconds);
// The start date at the time of the text. False when the text is no time, a field is out of
// range (hours 0-23, minutes and seconds 0-59) or there is no valid start date.
bool TimeTextToDateTime(const std::string& strText, CDateTime& result, const CRunContext* pDoc);
// Whole seconds from the start date-time to the time of the text on the start date, rounded
// to the nearest second; negative for a time of day before the start's. False as above.
bool TimeTextToSeconds(const std::string& strText, float& fSeconds, const CRunContext* pDoc);
// "start,end,number": two trimmed times that must place on the start date and a number (0
// without leading digits).
bool ParseTimeRangeLine(const std::string& strLine, std::string& strStart, std::string& strEnd,
                        int& nNumber, const CRunContext* pDoc);
// Up to three comma fields (a text, a time as seconds from the start, a text) by the rule of
// SplitCsvFields; only fields whose wanted entry is 1 are stored.
bool ParseTimedLine(const std::string& strLine, int nWant1, int nWant2, int nWant3,
                    std::string& strText1, float& fSeconds, std::string& strText3,
                    const CRunContext* pDoc);
