#include "engine/Object.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<int> gNextInstanceId{1};
}
Object::Object() : instanceId_(gNextInstanceId.fetch_add(1, std::memory_order_relaxed)) {}
}  // namespace engine
