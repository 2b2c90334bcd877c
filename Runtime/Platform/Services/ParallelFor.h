#pragma once
// A blocking parallel loop over an index range, run on the process's shared worker pool.

#include <cstdint>
#include <functional>

namespace Duskvane::Platform
{

// Calls body(i) once for every i in [begin, end), spread over the worker threads (the calling
// thread takes part), and returns when every call has finished. Nothing happens when end is
// not above begin. The body must be safe to run concurrently with itself: read shared data,
// write only what belongs to its own index. If calls raise, the loop stops early and the
// first error is raised again here.
void ParallelFor(int32_t begin, int32_t end, const std::function<void(int32_t)>& body);

} // namespace Duskvane::Platform
