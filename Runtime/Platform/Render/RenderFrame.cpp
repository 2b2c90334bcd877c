/*
 * Records a frame's draws, then sorts and counts them. Add appends a submission and copies its
 * matrices and block into arrays shared by the frame, storing indices and not pointers, so those
 * arrays may grow while recording goes on. Finish sorts the submissions and derives the
 * statistics, which are zero between Clear and Finish. The indices travel inside the submission,
 * so InstanceMatrices and PropertiesOf still find the right data after the sort.
 */
#include "Platform/Render/RenderFrame.h"

#include <algorithm>

namespace Duskvane::Platform
{

std::string ToString(DrawKind value)
{
    switch (value)
    {
    case DrawKind::Renderer:
        return "Renderer";
    case DrawKind::Mesh:
        return "Mesh";
    case DrawKind::Instanced:
        return "Instanced";
    case DrawKind::Line:
        return "Line";
    }
    return std::to_string(static_cast<int>(value));
}

RenderFrame::RenderFrame()
{
    _submissions.reserve(ReservedDraws);
    _instanceMatrices.reserve(ReservedInstanceMatrices);
}

std::span<const Matrix4x4> RenderFrame::InstanceMatrices(const DrawSubmission& draw) const noexcept
{
    if (draw.Kind != DrawKind::Instanced || draw.InstanceCount <= 0)
    {
        return {};
    }
    return std::span<const Matrix4x4>(_instanceMatrices)
        .subspan(static_cast<std::size_t>(draw.FirstInstanceMatrix),
                 static_cast<std::size_t>(draw.InstanceCount));
}

const PropertyBlock* RenderFrame::PropertiesOf(const DrawSubmission& draw) const noexcept
{
    if (draw.PropertyBlockIndex < 0 || static_cast<std::size_t>(draw.PropertyBlockIndex) >= _blockCount)
    {
        return nullptr;
    }
    return &_blocks[static_cast<std::size_t>(draw.PropertyBlockIndex)];
}

int32_t RenderFrame::CountDrawsOf(const Platform::Mesh* mesh) const noexcept
{
    int32_t count = 0;
    for (const DrawSubmission& draw : _submissions)
    {
        // A destroyed mesh reads as null, so without the null test a null argument would count the
        // draws whose mesh is gone.
        if (mesh != nullptr && draw.Mesh.Get() == mesh)
        {
            ++count;
        }
    }
    return count;
}

DrawSubmission& RenderFrame::Add(const DrawSubmission& draw, std::span<const Matrix4x4> instanceMatrices,
                                 const PropertyBlock* block)
{
    // The returned reference lasts until the next Add, which may move the vector, and Finish
    // reorders what it points at.
    DrawSubmission& added = _submissions.emplace_back(draw);
    added.Sequence = static_cast<int32_t>(_submissions.size()) - 1;
    if (draw.Kind == DrawKind::Instanced)
    {
        // The size before the insert is the start of this draw's run: with 10 matrices stored, a
        // draw of 3 gets first 10 and count 3, and reads 10 to 12.
        added.FirstInstanceMatrix = static_cast<int32_t>(_instanceMatrices.size());
        added.InstanceCount = static_cast<int32_t>(instanceMatrices.size());
        _instanceMatrices.insert(_instanceMatrices.end(), instanceMatrices.begin(), instanceMatrices.end());
    }
    // Overwrites whatever index the caller's submission carried, since it would point at an
    // unrelated block.
    added.PropertyBlockIndex = -1;
    if (block != nullptr)
    {
        // Blocks from earlier frames are refilled first; a new one is made when they are used up.
        if (_blockCount == _blocks.size())
        {
            _blocks.emplace_back();
        }
        _blocks[_blockCount].CopyFrom(*block);
        added.PropertyBlockIndex = static_cast<int32_t>(_blockCount);
        ++_blockCount;
    }
    return added;
}

void RenderFrame::Finish()
{
    // The recording position breaks ties, so the order is stable without the scratch memory a
    // stable sort would take every frame.
    std::sort(_submissions.begin(), _submissions.end(),
              [](const DrawSubmission& a, const DrawSubmission& b)
              {
                  if (a.RenderQueue != b.RenderQueue)
                  {
                      return a.RenderQueue < b.RenderQueue;
                  }
                  if (a.SortingOrder != b.SortingOrder)
                  {
                      return a.SortingOrder < b.SortingOrder;
                  }
                  return a.Sequence < b.Sequence;
              });
    _statistics = FrameStatistics{};
    const Platform::Material* previous = nullptr;
    for (const DrawSubmission& draw : _submissions)
    {
        ++_statistics.DrawCalls;
        ++_statistics.Batches;
        _statistics.Triangles += draw.Triangles;
        _statistics.Vertices += draw.Vertices;
        const Platform::Material* material = draw.Material.Get();
        // Materials A, A, B, A in sorted order count 3. The test for zero makes the first draw
        // count even when its material is null, which would equal the initial previous.
        if (_statistics.SetPassCalls == 0 || material != previous)
        {
            ++_statistics.SetPassCalls;
            previous = material;
        }
    }
}

void RenderFrame::Clear(int64_t nextIndex) noexcept
{
    _index = nextIndex;
    _submissions.clear();
    _instanceMatrices.clear();
    // The blocks are emptied in place and stay in the vector, so their entries keep their arrays
    // for the next frame.
    for (std::size_t i = 0; i < _blockCount; ++i)
    {
        _blocks[i].Clear();
    }
    _blockCount = 0;
    _statistics = FrameStatistics{};
}

} // namespace Duskvane::Platform
