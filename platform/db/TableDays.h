#pragma once

#include <QDateTime>

// Date-time values as the tables keep them: local time, days since 1899-12-30; an invalid
// QDateTime is 0 and 0 reads back as an invalid QDateTime.
[[nodiscard]] double DateTimeToDays(const QDateTime& Value);
[[nodiscard]] QDateTime DaysToDateTime(double Days);
