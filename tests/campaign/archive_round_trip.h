// Save and load helpers for tests of anything with a Serialize(Serializer*) operation: the bytes one record
// writes, and whether reading given bytes back into a record fails.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/serializer.h"

namespace campaign {

template <typename T> std::vector<uint8_t> SavedRecord(T& record, int32_t version = Serializer::kCurrentVersion) {
    Serializer writer;
    writer.BeginWrite(Serializer::kKindOther, version);
    record.Serialize(&writer);
    EXPECT_FALSE(writer.HasFailed());
    return writer.buffer;
}

template <typename T> bool LoadRecordFailed(T& record, const std::vector<uint8_t>& bytes) {
    Serializer reader;
    reader.SetData(bytes.data(), bytes.size());
    reader.BeginRead();
    record.Serialize(&reader);
    return reader.HasFailed();
}

} // namespace campaign
