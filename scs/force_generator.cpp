// Force-generator base (thread of the owning system).
#include "scs/force_generator.h"

namespace qor_scs {

ForceGenerator::~ForceGenerator() = default;

} // namespace qor_scs
