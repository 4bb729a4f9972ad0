#pragma once
// A test fixture for a user whose numbers use a decimal comma everywhere the program could look:
// the C++ locale, Qt's default locale and the program's own separator.

#include <clocale>
#include <locale>

#include <QLocale>

#include <gtest/gtest.h>

#include "SysUtils.h"

namespace zkt::test {

class DecimalComma : public ::testing::Test {
protected:
    struct CommaPunct : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    void SetUp() override
    {
        oldLocale_ = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
        oldQLocale_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        oldSeparator_ = DecimalSeparator;
        DecimalSeparator = ',';
    }
    void TearDown() override
    {
        std::locale::global(oldLocale_);
        QLocale::setDefault(oldQLocale_);
        DecimalSeparator = oldSeparator_;
    }

private:
    std::locale oldLocale_;
    QLocale oldQLocale_;
    char oldSeparator_ = '.';
};

}  // namespace zkt::test
