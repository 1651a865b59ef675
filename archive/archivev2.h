#pragma once
// The archive records of meters of versions 2.x: 32 bytes, two 16-byte
// blocks, joined into 64 hex characters (byte k at 2k, 2k+1).
//
//   byte  0      daily: year mod 100 as two decimal digits ('F': erased)
//                hourly: high digit the month (1..C), low digit year mod 10
//   bytes 1-16   Q1, Q2, M1, M2 as MeterFloat
//   bytes 17-20  T1, T2: 16-bit x 0.1 degC
//   bytes 21-22  P1, P2: 8-bit x 0.01 MPa
//   byte  23     error bits
//   byte  24     hour byte (daily rows keep it; hourly rows use the loop hour)
//   bytes 25-31  not used
//
// The records lie where those of version 3.0 and later do. The heat of the
// period (dQ) is worked out from Q1 and Q2 by the meter's heat variant.

#include "archive/archivereading.h"

class FormatV2 : public ArchiveFormat {
public:
    int blocks() const override { return 2; }
    bool heatByVariant() const override { return true; }
    Decimals decimals() const override
    {
        Decimals d;
        d.q = 3;
        return d;
    }
};

class DailyFormatV2 final : public FormatV2 {
public:
    Kind kind() const override { return Kind::Daily; }
    int address(const QDate &date, int hour) const override;
    StopTest stopTest() const override { return StopTest::PerDate; }
    GaugeColours gaugeColours() const override { return {true, true}; }
    RecordTest testRecord(QStringView record, const QDate &date, int hour) const override;
    std::optional<ArchiveRow> decode(QStringView record, const QDate &date, int hour) const override;
    QString failureText(const QDate &date, int hour) const override;
    QString successText(const QDate &date, int hour) const override;
};

class HourlyFormatV2 final : public FormatV2 {
public:
    Kind kind() const override { return Kind::Hourly; }
    int address(const QDate &date, int hour) const override;
    StopTest stopTest() const override { return StopTest::PerDateAndAfterReply; }
    GaugeColours gaugeColours() const override { return {true, false}; }
    RecordTest testRecord(QStringView record, const QDate &date, int hour) const override;
    std::optional<ArchiveRow> decode(QStringView record, const QDate &date, int hour) const override;
    QString failureText(const QDate &date, int hour) const override;
    QString successText(const QDate &date, int hour) const override;
};
