#pragma once
// The copy of the earlier, account-less library goes through the same payloads that carry records between
// devices, with the fields that stay on this device included, so nothing of a record is left behind.
#include "library/library_container.h"

namespace pelko {

LegacyRecordCopier legacyRecordCopier();

} // namespace pelko
