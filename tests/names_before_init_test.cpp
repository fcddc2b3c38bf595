// SPDX-License-Identifier: BSD-3-Clause
// The texts in a process that never calls zevLibrary_Init: the constant tables answer already, the
// two processor names do not exist yet.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "zevra.h"

namespace {

TEST(NamesBeforeInit, ProcessorNamesAreNotThereYet)
{
    for (zevEnumeration name : {zevEnumerationCpuModelName, zevEnumerationCpuFullName}) {
        char buffer[64];
        std::memset(buffer, 'x', sizeof buffer);
        zevSize length = sizeof buffer;
        EXPECT_EQ(zevLibrary_GetString(name, 0, buffer, &length), zevStatusInvalidArgument) << name;
        EXPECT_EQ(length, sizeof buffer);
        EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, 'x'));
        length = 0;
        EXPECT_EQ(zevLibrary_GetString(name, 0, buffer, &length), zevStatusInvalidArgument) << name;
    }
}

TEST(NamesBeforeInit, ConstantTextsNeedNoInit)
{
    char buffer[64];
    zevSize length = sizeof buffer;
    ASSERT_EQ(zevLibrary_GetString(zevEnumerationCpuMicroarchitecture, zevCpuMicroarchitectureSandyBridge, buffer, &length),
              zevStatusOk);
    EXPECT_EQ(std::string(buffer, length), "Sandy Bridge");
}

} // namespace
