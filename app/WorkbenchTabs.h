// SPDX-License-Identifier: Apache-2.0
#pragma once

// The workbench's tabs, each a thin face over one core unit; see
// WorkbenchTab.h for how a tab is made.

#include "app/CardValuesTab.h"
#include "app/CipherTab.h"
#include "app/CryptogramTab.h"
#include "app/DiagnosisTab.h"
#include "app/DukptTab.h"
#include "app/EmvDataTab.h"
#include "app/KeyBlockTab.h"
#include "app/KeyPartsTab.h"
#include "app/MacTab.h"
#include "app/OdaTab.h"
#include "app/PinBlockTab.h"
#include "app/TransactionTab.h"
