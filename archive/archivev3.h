#pragma once
// The archive records of meters of version 3.0 and later: 32 bytes, two
// 16-byte blocks, joined into 64 hex characters (byte k at 2k, 2k+1).
//
//   byte  0      daily: year mod 100 as two decimal digits
//                hourly: high digit the month (1..C), low digit year mod 10
//                an 'F' in either digit marks an empty record
//   byte  1      hour byte (daily rows keep it; hourly rows use the loop hour)
//   bytes 2-17   Q1, Q2, M1, M2 as MeterFloat
//   bytes 18-21  T1, T2: 16-bit x 0.1 degC
//   bytes 22-23  P1, P2: 8-bit x 0.01 MPa
//   bytes 24-27  Qk as MeterFloat
//   bytes 28-30  V: 24-bit x 0.1 m3
//   byte  31     error bits
//
// Daily record of day D of month M: 0x1000 + (M-1)*0x400 + (D-1)*32.
// Hourly record of hour H of day D: 0x9000 + (D-1)*0x300 + (H-1)*32.

#include "archive/archivereading.h"

// What both archive kinds of the generation share: 32-byte records, the
// third heat value Qk in place of a heat worked out by variant.
class FormatV3 : public ArchiveFormat {
public:
    int blocks() const override { return 2; }
    bool heatByVariant() const override { return false; }
    Decimals decimals() const override { return {}; }
};

class DailyFormatV3 final : public FormatV3 {
public:
    Kind kind() const override { return Kind::Daily; }
    int address(const QDate &date, int hour) const override;
    StopTest stopTest() const override { return StopTest::PerDate; }
    RecordTest testRecord(QStringView record, const QDate &date, int hour) const override;
    std::optional<ArchiveRow> decode(QStringView record, const QDate &date, int hour) const override;
    QString failureText(const QDate &date, int hour) const override;
    QString successText(const QDate &date, int hour) const override;
};

class HourlyFormatV3 final : public FormatV3 {
public:
    Kind kind() const override { return Kind::Hourly; }
    int address(const QDate &date, int hour) const override;
    StopTest stopTest() const override { return StopTest::PerHour; }
    RecordTest testRecord(QStringView record, const QDate &date, int hour) const override;
    std::optional<ArchiveRow> decode(QStringView record, const QDate &date, int hour) const override;
    QString failureText(const QDate &date, int hour) const override;
    QString successText(const QDate &date, int hour) const override;
};

// Memory addresses of generation-3 records (also used to build meter images).
int dailyAddressV3(int month, int day);
int hourlyAddressV3(int day, int hour);
