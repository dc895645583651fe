// Save routine of a value with a flag.
#include "graphics/math_helpers.h"

#include "app/serializer.h"

#include <cfloat>

void SerializeValueAndFlag(ValueAndFlag* record, Serializer* archive) {
    archive->SerializeDouble(record->value, 0.0, 0.0, DBL_MAX);
    archive->SerializeBool(record->flag);
}
