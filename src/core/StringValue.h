#pragma once
// A shared string; not saved and without a load step.
#include <string>

#include "core/ValueAsset.h"

namespace DataSystem {
class StringValue : public ValueAsset<std::string> {};
}  // namespace DataSystem
