// ResultRecord.h -- a repair's result as bytes, sent from a job's process to the one that reports
#pragma once

#include <string>
#include <string_view>

#include "RepairRun.h"

namespace mendora::cli {

// What the report needs of a result: everything but the job, which the
// receiving side already knows. Numbers are written in this machine's byte
// order: both ends are the same program.
std::string EncodeResult(const RepairResult& result);

// Fills *result (all but its job) from a whole record. Returns false, leaving
// *result as it was, when the bytes are not exactly one record: the sender
// died while writing it, or wrote something else.
bool DecodeResult(std::string_view bytes, RepairResult* result);

}  // namespace mendora::cli
