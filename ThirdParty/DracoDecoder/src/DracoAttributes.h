// The attribute part of a draco mesh stream: attribute decoders, their value order, prediction
// schemes and the transforms back to floats.
#pragma once

#include "DracoConnectivity.h"
#include "DracoDecoder/DracoDecoder.h"

namespace VornicDraco::Detail
{
// Attributes with more components are refused (the format allows 255; meshes use at most four).
constexpr int MaxComponents = 16;

// Reads every attribute decoder after the connectivity; false with Error set on a damaged stream,
// with bUnsupported set when the stream uses something this decoder leaves out.
bool DecodeAttributes(FBuffer& Buffer, FConnectivity& Connectivity, FMesh& Out, std::string& Error, bool& bUnsupported);
} // namespace VornicDraco::Detail
