#pragma once
// Runs a test once per form of Keccak-f[1600], so that every machine checks the portable form and
// the one its processor runs fastest; a form the processor cannot run is skipped with the reason.
#include <gtest/gtest.h>

#include <string>

#include "kdf/keccak.hpp"

namespace bs::test {

class KeccakFormTest : public testing::TestWithParam<kdf::KeccakForm> {
protected:
    void SetUp() override {
        if (!kdf::KeccakFormRuns(GetParam()))
            GTEST_SKIP() << "this build or processor cannot run this Keccak form (BMI1 and BMI2 on x86-64)";
    }
};

inline const auto kEveryKeccakForm = testing::Values(kdf::KeccakForm::Portable, kdf::KeccakForm::Bmi2);

inline std::string KeccakFormName(const testing::TestParamInfo<kdf::KeccakForm>& info) {
    return info.param == kdf::KeccakForm::Portable ? "Portable" : "Bmi2";
}

} // namespace bs::test
