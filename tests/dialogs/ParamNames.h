#pragma once
// Test names from a case's label: every character that gtest does not take
// in a name becomes "_".
#include <cctype>
#include <gtest/gtest.h>
#include <string>

struct LabelAsName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const
    {
        std::string name = info.param.label;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    }
};
