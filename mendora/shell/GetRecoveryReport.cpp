// GetRecoveryReport.cpp -- what the last repair recovered, for the message and the Details window
#include "CurrentRepairer.h"
#include "NativeMethods.h"

namespace mendora::shell {

Value GetRecoveryReport(std::span<const Value> args) {
    const std::u16string what = ArgumentText(args[0]);
    if (EqualsKeyword(what, "line")) {
        return Value::MakeStringUtf8(LastRepair().sentence);
    }
    if (EqualsKeyword(what, "parts")) {
        return Value::MakeStringUtf8(LastRepair().partRows);
    }
    return Value::MakeStringUtf8("");
}

}  // namespace mendora::shell
