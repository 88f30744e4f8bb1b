// The two databases the server runs on, for tests that run the same cases on both: SQLite in a
// temporary folder and PostgreSQL in one scratch cluster shared by the whole test program
// (started on first use, stopped at exit). Without PostgreSQL installed its cases are skipped.
#pragma once

#include <string>

#include "tests/server/scratch_postgres.h"

namespace scores_test {

// The cluster of this test program; null when PostgreSQL is not installed.
ScratchPostgres* postgres();

// A new empty database of `kind` ("sqlite" or "postgresql") and its --db URL; `folder` holds
// the SQLite file.
std::string newDatabase(const std::string& kind, const std::string& folder);

}  // namespace scores_test
