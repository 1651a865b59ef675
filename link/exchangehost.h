#pragma once
// What a reader of meter values needs of the window that runs it: a step of
// the progress gauge and the event pump (so the operator can act while the
// reader waits).

class ExchangeHost {
public:
    virtual ~ExchangeHost() = default;
    virtual void stepProgress() = 0;
    virtual void pump() = 0;
};
