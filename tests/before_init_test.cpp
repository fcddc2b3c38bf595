// A process that never calls zevLibrary_Init: the exports already compute (through the portable
// implementations) and the description is still empty.
#include <gtest/gtest.h>

#include "library/implementations.h"
#include "library/processor_info.h"
#include "library/slots.h"
#include "zevra.h"

namespace {

TEST(BeforeInit, SlotsHoldThePortableImplementations)
{
#define CHECK(name) EXPECT_EQ(zevra::slots.name, &zevra::portable::name) << #name;
    ZEVRA_COMPUTATIONAL_EXPORTS(CHECK)
#undef CHECK

    const zev64f x[3] = {0.0, 1.0, -0.0};
    zev64f result[3] = {};
    EXPECT_EQ(zevMath_Exp_V64f_V64f(x, result, 3), zevStatusOk);
    EXPECT_EQ(result[0], 1.0);
    EXPECT_EQ(result[2], 1.0);
}

TEST(BeforeInit, DescriptionIsEmptyWithTheSignatureUnread)
{
    const zevra::ProcessorInfo& info = zevra::processorInfo;
    EXPECT_EQ(info.vendor, 0u);
    EXPECT_EQ(info.microarchitecture, 0u);
    EXPECT_EQ(info.isaFeatures | info.simdFeatures | info.systemFeatures, 0u);
    EXPECT_EQ(info.logicalCoresCount, 0u);
    EXPECT_EQ(info.preferenceChain, nullptr);
    EXPECT_EQ(info.signature.family, 0);
    EXPECT_EQ(info.signature.model, 0);
    EXPECT_EQ(info.signature.baseFamily, 0xFF);
    EXPECT_EQ(info.signature.stepping, 0xFF);
    EXPECT_EQ(info.signature.processorType, 0xFF);
}

} // namespace
