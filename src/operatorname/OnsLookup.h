// Search of operator-name records by network code, shared by the database
// lookup and its white-box tests. Not exported.
//
// Ownership: entries and both outputs belong to the caller; a find made in
// entries other than the library's buffer of recent finds is copied into that
// buffer, oldest slot first.
// Thread safety: none; the buffer of recent finds is process-wide.
#ifndef KVRIL_SRC_OPERATORNAME_ONSLOOKUP_H
#define KVRIL_SRC_OPERATORNAME_ONSLOOKUP_H

#include "KvrOperatorName.h"

// Searches count records for the 5- or 6-digit code mccMnc ("%03d%02d" or
// "%03d%03d" of a record's mcc and mnc). Returns 0 and fills the two 128-byte
// outputs with the first matching record's names, or -1 when none matches.
int LookupOperatorByMccMnc(const char* mccMnc, unsigned int count, const OnsBinEntryType* entries, char* longOnsPtr,
                           char* shortOnsPtr);

#endif  // KVRIL_SRC_OPERATORNAME_ONSLOOKUP_H
