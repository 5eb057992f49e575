// Cases over TLS to the tests' local servers that cannot run in the Windows build or under
// wine, each skipping with its reason.
#pragma once

#include <gtest/gtest.h>

#include "support/processes/under_wine.h"

// Wine's Schannel takes a server certificate that no root vouches for when no CA file is
// given; Windows checks the chain against its roots. Cases that need it refused skip under wine.
#define OSTREL_NEEDS_CHAIN_CHECK_WITHOUT_A_CA_FILE() \
  if (!::ostrel::test::running_under_wine()) {       \
  } else                                             \
    GTEST_SKIP() << "wine's Schannel takes a certificate no root vouches for when no CA file is given"
