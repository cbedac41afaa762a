#pragma once

class CGLElement;

// Device messages: how a device reports a condition the model cannot go on with.
//
// The format is a literal of our code or a string-table text; the compiler checks literal
// formats against their arguments. Outside text (data-file lines, names, messages from an
// instruction list) goes in only as an argument: ReportDeviceMessage(p, 1, 0, "%s", psz).

// Shows "DEVICE ERROR:" (or "DEVICE :" when bError is 0), the element's name, string 513 and
// the formatted reason; hands the text to the element's document; selects the element, shows
// its floor and stops the run with bError as the result code. In batch-run mode only errors
// show a box. With bContinue 0 it does not return: it throws SIM_ERR, which only the
// document's simulation step catches, so only code inside a step may pass 0.
void ReportDeviceMessage(CGLElement* pElement, int bError, int bContinue, const char* pszFormat,
                         ...) __attribute__((format(printf, 4, 5)));

// Shows string 514 and the formatted reason in a box; stops nothing. The owner is not used.
void ShowErrorReason(const void* pOwner, const char* pszFormat, ...)
    __attribute__((format(printf, 2, 3)));
