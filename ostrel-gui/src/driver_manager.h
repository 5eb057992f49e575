// WebDriver provisioning: address rules, driver executables and the driver process.
#pragma once

#include "driver_archive.h"
#include "driver_binaries.h"
#include "driver_environment.h"
#include "driver_hosts.h"
#include "driver_platform.h"
#include "driver_process.h"
#include "driver_url.h"
