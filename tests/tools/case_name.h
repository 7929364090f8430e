// Names the cases of a TEST_P table after their name field.
#pragma once

#include <gtest/gtest.h>
#include <string>

namespace vtkc::test {

struct CaseName {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case>& tested) const {
        return tested.param.name;
    }
};

} // namespace vtkc::test
