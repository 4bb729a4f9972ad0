#include <gtest/gtest.h>

#include "ECMSChart.h"
