#pragma once
// Scenario statements that fill the archives and integral registers of the
// older meter generations from plain values (see meterscenario.h):
//
//   daily1  2009-03-15 unit1=0.1 unit2=0.01 Q1=31.3 Q2=5.54 M1=250 M2=12.02 T1=85 T2=47 P1=0.45 P2=0.31 err=00
//   hourly1 2009-03-15 5 Q1=98.7 Q2=65.4 ...         (heats and masses in 0.1)
//   daily2  2009-03-15 hour=12 Q1=12.5 ...
//   hourly2 2012-06-15 7 Q1=12.5 ...
//   integrals2 2009-05-12 M1=1234.5 fineM1=0.5 Q1=... fineQ1=... M2=... Q2=...
//
// Values left out are 0; err is two hex digits.

#include "tools/meterscenario.h"

#include <QHash>

QHash<QString, MeterScenario::Handler> olderGenerationStatements();
