// The accelerated primitives have two paths, the processor's instructions and the portable
// code; a test on these fixtures runs once on each. The hardware run is skipped on a
// processor without the instructions.
#pragma once

#include "crypto/cpu_features.h"

#include <gtest/gtest.h>
#include <string>

namespace vtkc::test {

enum class PrimitivePath { Portable, Hardware };

inline std::string path_name(const testing::TestParamInfo<PrimitivePath>& info) {
    return info.param == PrimitivePath::Portable ? "Portable" : "Hardware";
}

template <bool CpuFeatures::*Feature>
class OnPrimitivePath : public testing::TestWithParam<PrimitivePath> {
protected:
    void SetUp() override {
        if (GetParam() == PrimitivePath::Hardware && !(detected_cpu_features().*Feature)) {
            GTEST_SKIP() << "this processor lacks the instructions";
        }
        force_portable_primitives(GetParam() == PrimitivePath::Portable);
    }
    void TearDown() override { force_portable_primitives(false); }
    bool hardware() const { return GetParam() == PrimitivePath::Hardware; }
};

using OnAesPath = OnPrimitivePath<&CpuFeatures::aes>;
using OnShaPath = OnPrimitivePath<&CpuFeatures::sha>;

#define VTKC_ON_BOTH_PATHS(Suite)                                                                  \
    INSTANTIATE_TEST_SUITE_P(Paths, Suite,                                                         \
                             ::testing::Values(::vtkc::test::PrimitivePath::Portable,              \
                                               ::vtkc::test::PrimitivePath::Hardware),             \
                             ::vtkc::test::path_name)

} // namespace vtkc::test
