// The one line store of the process.
#include "search/pv.h"

namespace vorun {

PV_store pv_store;

} // namespace vorun
