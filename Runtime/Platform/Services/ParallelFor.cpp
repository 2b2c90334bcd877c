/*
 * Hands the index range to TBB, which splits it into chunks and runs the body index by index
 * within each one.
 */
#include "Platform/Services/ParallelFor.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

namespace Duskvane::Platform
{

void ParallelFor(int32_t begin, int32_t end, const std::function<void(int32_t)>& body)
{
    if (end <= begin)
    {
        return;
    }
    // Capturing the body by reference works because parallel_for blocks until its chunks are done.
    tbb::parallel_for(tbb::blocked_range<int32_t>(begin, end),
                      [&body](const tbb::blocked_range<int32_t>& range)
                      {
                          for (int32_t i = range.begin(); i != range.end(); ++i)
                          {
                              body(i);
                          }
                      });
}

} // namespace Duskvane::Platform
