// Writing a record into a fresh archive of a given version and reading it back into another record, as a mode
// save and a later load do. Simulation-thread code under test; the tests run it on one thread.
#pragma once

#include "app/serializer.h"

#include <cstdint>

namespace gentest {

// `write` fills an archive of `version`; the bytes are then handed to `read` through an archive opened for
// reading. Returns false when the archive's header is not valid after reading.
template <class Write, class Read> bool RoundTrip(int32_t version, Write write, Read read) {
    Serializer out;
    out.BeginWrite(Serializer::kKindOther, version);
    write(out);
    Serializer in;
    in.SetData(out.Data(), out.Size());
    in.BeginRead();
    read(in);
    return in.IsValid();
}

} // namespace gentest
