// Version-by-version upgrade of loaded archives. Whichever thread owns the archive.
#include "app/archive_upgrade.h"

#include "app/serializer.h"

bool UpgradeArchive(Serializer& archive, int32_t kind, const std::function<void(Serializer&)>& serialize) {
    archive.BeginRead();
    // IsValid holds the version to 1..current, and every pass raises it by one, so this runs at most
    // current - 1 times.
    while (archive.IsValid() && archive.version < Serializer::kCurrentVersion) {
        serialize(archive);
        const int32_t next = archive.version + 1;
        archive.BeginWrite(kind, next);
        serialize(archive);
        archive.BeginRead();
    }
    return archive.IsValid();
}
