/*
 * In-memory PollLine and MeterIdentifier for the poll tests. The line records each port it is
 * asked to open and counts its closes, and it hands out a FakeMeterExchange built over the given
 * memory and network number.
 */
#pragma once
// The poll over an in-process meter: a line that opens (or refuses to) and
// an identification that hands over preset values.

#include "app/main.h"
#include "app/pollservices.h"
#include "fakeexchange.h"

class FakePollLine final : public PollLine {
public:
    explicit FakePollLine(MeterMemory &memory, int nomer) : link(memory, nomer) {}
    bool open(const QString &port) override
    {
        opened << port;
        // isOpen follows `opens`, so setting opens to false makes every open fail while the port
        // is still recorded.
        isOpen = opens;
        return opens;
    }
    void close() override
    {
        isOpen = false;
        ++closes;
    }
    MeterExchange &exchange() override { return link; }

    FakeMeterExchange link;
    bool opens = true;
    bool isOpen = false;
    QStringList opened;
    int closes = 0;
};

class FakeIdentifier final : public MeterIdentifier {
public:
    std::optional<Identification> identify(TMainForm &window, MeterExchange &) override
    {
        ++calls;
        // A null result makes identification fail and leaves the window untouched.
        if (!result)
            return std::nullopt;
        // With the default result, texts 1 and 2 are "01" and "12345678", so variant becomes 1 and
        // zavnom "12345678".
        window.variant = result->texts.value(1).toInt();
        window.zavnom = result->texts.value(2);
        return result;
    }
    std::optional<Identification> result = Identification{{"3.7", "01", "12345678", "012345", "30", "9C"}, 37, 0, 0};
    int calls = 0;
};
