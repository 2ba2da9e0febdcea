#pragma once

// The tab-order check of the dialogs' tests.

#include <QList>
#include <QWidget>

#include <gtest/gtest.h>

// Whether Tab, from the first of controls, reaches them in their order (other widgets of the
// chain between them aside) before it comes round again. On failure it names both orders.
::testing::AssertionResult TabOrderIs(const QList<QWidget*>& controls);
