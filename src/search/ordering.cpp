// The killer table, cleared by the root at every iteration.
#include "search/ordering.h"

namespace vorun {

Killer_table killer;

} // namespace vorun
