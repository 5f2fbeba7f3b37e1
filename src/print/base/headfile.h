#pragma once
// The text files that keep the table heads between runs, in the program folder: per table kind a
// used-head file with the custom head last prepared for output and a head-mode file with the
// named head modes. Lines are GBK with CR LF:
//   -Start;  -StartSelfDefineHead;  [$name;]  $key:value; ...  #n; x40  -EndSelfDefineHead;  -End;
// A mode file holds one head per mode (with its name line); a used-head file exactly one head.
#include "print/base/tablehead_struct.h"

#include <string>

namespace headfile {

// Table kinds: 0 summary (ZB), 1 detail (XB), 2 curve pages (QX), 3 raw table (YS).
inline constexpr int kKinds = 4;
// "QEL_VZIV_ZBUsedHead.dat" ... and "QEL_VZIV_ZBHead.dat" ...; empty for another kind.
std::string UsedHeadFileName(int nKind);
std::string HeadModesFileName(int nKind);

// Writes the head in use (keys, values, layout). The file is replaced whole through a temporary
// file in its folder; false when it could not be written (nothing is reported).
bool WriteUsedHead(const std::string& strPath, const TableHead_Struct& head);
// Reads one head into the head in use. False when the file cannot be opened, and false with the
// keys and values left empty when what it holds does not form a head (items and flags that do
// not match, a row count that is not the sum of its flags).
bool ReadUsedHead(const std::string& strPath, TableHead_Struct& head);
// Writes every mode of the head.
bool WriteHeadModes(const std::string& strPath, const TableHead_Struct& head);
// Replaces the head's modes by those of the file; a mode that does not hold together is left
// out. False when the file cannot be opened (the head has no modes then).
bool ReadHeadModes(const std::string& strPath, TableHead_Struct& head);
// Deletes the file when it exists; a file that cannot be deleted is left quietly.
void RemoveFileIfExists(const std::string& strPath);

// The written forms of a key and a value: ";" ends a piece of the file, so it is stored as the
// full-width "；"; in a key ":" (the key/value separator) is stored as "：".
std::string StoredKey(const std::string& strKey);
std::string StoredValue(const std::string& strValue);

} // namespace headfile
