#pragma once

// The Write Mail tests' Suite is the shared recording one.
#include "tests/fakes/recording_suite.h"
