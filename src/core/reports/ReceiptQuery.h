#pragma once

#include "core/store/StoreConnection.h"

#include <QDate>
#include <QString>

#include <optional>

// The filters of the query window and the condition they select receipts with. Every value is
// bound; a text filter matches its whole field exactly unless it is AnyValue.
struct ReceiptQuery {
    // Matches every receipt whose field holds a value. It begins with a space, so that it sorts
    // before every entry of a sorted list.
    static inline const QString AnyValue = QStringLiteral(" 选择全部");
    // An amount bound that is no bound.
    static inline const QString Unlimited = QStringLiteral("无限");
    enum Status { AllStatuses, NormalOnly, VoidedOnly };

    QString number = AnyValue;
    QString payer = AnyValue;
    QString items = AnyValue;
    QString payModule = AnyValue;
    QString company = AnyValue;
    QString payee = AnyValue;
    QString remark = AnyValue;
    bool dateFilter = false;
    QDate firstDay;
    QDate lastDay;
    QString lowestAmount = Unlimited;
    QString highestAmount = Unlimited;
    int status = AllStatuses;

    // The condition on NewReceipt rows, or nothing when an amount bound is not a whole number
    // (an optional minus sign and digits).
    std::optional<BoundStatement> condition() const;
};
