#pragma once
// The archive records of meters of versions 1.x: 16 bytes, one block, 32
// hex characters (byte k at 2k, 2k+1). Words are 16-bit, low byte first.
//
//   byte  0      daily: year mod 100 as two decimal digits ('F': erased)
//                hourly: high digit the month (1..C), low digit year mod 10
//   bytes 1-8    Q1, Q2, M1, M2: daily scaled by the channel's flow scale
//                code (du1: Q1, M1; du2: Q2, M2), hourly always x 0.1
//   bytes 9-12   T1, T2: x 0.1 degC
//   bytes 13-14  P1, P2: 8-bit x 0.01 MPa
//   byte  15     error bits
//
// Daily record of day D of month M: 0x4000 + (M-1)*0x200 + (D-1)*16.
// Hourly record of hour H of day D: 0x1000 + (D-1)*0x180 + (H-1)*16.
// Daily rows carry no hour.

#include "archive/archivereading.h"

// A flow scale code (0..255) as a factor and the decimals it leaves:
// 0-31 x0.01 with 2, 32-80 and 100 x0.1 with 1, any other x1 with none.
struct FlowScale {
    double factor;
    int decimals;
};
FlowScale flowScale(int code);
// The hourly archive is always in tenths, whatever the codes.
inline constexpr FlowScale kHourlyScaleV1{0.1, 1};

class FormatV1 : public ArchiveFormat {
public:
    int blocks() const override { return 1; }
    StopTest stopTest() const override { return StopTest::PerDate; }
    bool heatByVariant() const override { return true; }
};

class DailyFormatV1 final : public FormatV1 {
public:
    DailyFormatV1(int du1, int du2) : m_channel1(flowScale(du1)), m_channel2(flowScale(du2)) {}
    Kind kind() const override { return Kind::Daily; }
    int address(const QDate &date, int hour) const override;
    Decimals decimals() const override
    {
        Decimals d;
        d.q = m_channel1.decimals;
        d.channel2 = m_channel2.decimals;
        return d;
    }
    RecordTest testRecord(QStringView record, const QDate &date, int hour) const override;
    std::optional<ArchiveRow> decode(QStringView record, const QDate &date, int hour) const override;
    QString failureText(const QDate &date, int hour) const override;
    QString successText(const QDate &date, int hour) const override;

private:
    FlowScale m_channel1, m_channel2;
};

class HourlyFormatV1 final : public FormatV1 {
public:
    Kind kind() const override { return Kind::Hourly; }
    int address(const QDate &date, int hour) const override;
    Decimals decimals() const override
    {
        Decimals d;
        d.q = kHourlyScaleV1.decimals;
        return d;
    }
    RecordTest testRecord(QStringView record, const QDate &date, int hour) const override;
    std::optional<ArchiveRow> decode(QStringView record, const QDate &date, int hour) const override;
    QString failureText(const QDate &date, int hour) const override;
    QString successText(const QDate &date, int hour) const override;
};

// Memory addresses of generation-1 records.
int dailyAddressV1(int month, int day);
int hourlyAddressV1(int day, int hour);
