// Tests of this part come with the suite that covers it.
#include <gtest/gtest.h>
