#pragma once
// An in-process meter for tests of the readers: answers requests from a
// MeterMemory as the meter would (echo unless told otherwise, then the
// payload in upper-case hex), only to its own network number. A fault hook
// can replace any reply; the exchange's length rule still applies to it,
// as it does on the line.

#include "link/meterexchange.h"
#include "tools/metermemory.h"

#include <QStringList>
#include <functional>
#include <optional>

class FakeMeterExchange final : public MeterExchange {
public:
    explicit FakeMeterExchange(MeterMemory &memory, int nomer = 5) : m_memory(memory), m_nomer(nomer) {}

    // Returns a reply text that replaces the meter's (a null QString is
    // silence), or nothing to let the meter answer. `index` counts requests.
    std::function<std::optional<QString>(const QString &request, int index)> fault;

    bool ExchangeWithMeter(const QString &request, QString &reply, bool noEcho) override
    {
        const int index = int(requests.size());
        requests << request;
        QString answer = meterReply(request, noEcho);
        if (fault)
            if (auto replaced = fault(request, index))
                answer = *replaced;
        if (answer.isNull() || answer.size() != ExpectedReplyLength(request, noEcho))
            return false;
        reply = answer;
        return true;
    }
    void SelectControllerChannel(int line) override { channels << line; }

    // Replies of these addresses come back the right length but with a
    // last character that is not hex, so the reader skips them.
    void garble(const QList<int> &addresses)
    {
        fault = [this, addresses](const QString &request, int) -> std::optional<QString> {
            if (!addresses.contains(parseMeterRequest(request)->address))
                return std::nullopt;
            QString reply = meterReply(request, false);
            reply.back() = QLatin1Char('x');
            return reply;
        };
    }

    QString meterReply(const QString &request, bool noEcho) const
    {
        const auto r = parseMeterRequest(request);
        if (!r || r->nomer != m_nomer)
            return QString();
        const auto payload = m_memory.payloadHex(r->address, r->letter);
        if (!payload)
            return QString();
        return (noEcho ? QString() : request) + *payload;
    }

    QStringList requests;
    QList<int> channels;

private:
    MeterMemory &m_memory;
    int m_nomer;
};
