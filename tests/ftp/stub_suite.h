#pragma once

#include "tests/fakes/recording_suite.h"

namespace tess {

// The shared recording Suite, its calls given by name alone.
class StubSuite : public RecordingSuite {
public:
    using RecordingSuite::RecordingSuite;

protected:
    std::string CallText(const SuiteCall& call) const override { return call.name; }
};

}  // namespace tess
