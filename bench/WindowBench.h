// SPDX-License-Identifier: Apache-2.0
#pragma once

// The window the window benchmarks drive; it needs the application object.

namespace keymint::bench {

// Frees the window while the application object still exists.
void CloseBenchWindow();

}  // namespace keymint::bench
