/*
 * Checks that a pointer device is the current one for just as long as it lives, and that what is
 * set on it reads back through Current.
 */
#include "Platform/Input/PointerDevice.h"

#include "Contracts/Errors.h"

#include <gtest/gtest.h>

namespace Duskvane::Platform
{
namespace
{

TEST(PointerDevice, PresentWhileAliveAndScriptable)
{
    EXPECT_EQ(PointerDevice::Current(), nullptr); // no pointer: the synthetic hand has no input
    {
        PointerDevice pointer;
        ASSERT_EQ(PointerDevice::Current(), &pointer);
        // The refused second device must leave the first one current, as the reads through Current
        // below show.
        EXPECT_THROW(PointerDevice(), InvalidOperationError);
        EXPECT_FALSE(pointer.PrimaryPressed());
        pointer.SetPosition(Vector2(640.0f, 360.0f));
        pointer.SetPrimaryPressed(true);
        EXPECT_EQ(PointerDevice::Current()->Position(), Vector2(640.0f, 360.0f));
        EXPECT_TRUE(PointerDevice::Current()->PrimaryPressed());
    }
    EXPECT_EQ(PointerDevice::Current(), nullptr);
}

} // namespace
} // namespace Duskvane::Platform
