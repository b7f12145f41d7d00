// SPDX-License-Identifier: Apache-2.0
// The empty program of a layer's link check (cmake/KeymintLayers.cmake): it is
// linked with every object of one layer and the layers below it, so that a
// call into a layer above fails to link.
int main() { return 0; }
