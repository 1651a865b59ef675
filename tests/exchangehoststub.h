#pragma once
// An ExchangeHost in memory: counts the gauge's steps.

#include "link/exchangehost.h"

class ExchangeHostStub final : public ExchangeHost {
public:
    void stepProgress() override { ++steps; }
    void pump() override {}
    int steps = 0;
};
