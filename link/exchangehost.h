#pragma once
// What a reader of meter values needs of the window that runs it: a step of
// the progress gauge and the event pump (so the operator can act while the
// reader waits), and the stop box.

class ExchangeHost {
public:
    virtual ~ExchangeHost() = default;
    virtual void stepProgress() = 0;
    virtual void pump() = 0;
};

// "Остановить опрос RK-52": the operator's request to stop, tested by the
// identifications before every request and by the archive readers.
class StopBox {
public:
    virtual ~StopBox() = default;
    virtual bool stopRequested() = 0;
};
