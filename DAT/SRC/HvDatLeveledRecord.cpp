#include "HvDatLeveledRecord.h"

HvDatLeveledRecord::~HvDatLeveledRecord() = default;
