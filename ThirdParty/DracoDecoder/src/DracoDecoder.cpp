#include "DracoDecoder/DracoDecoder.h"

namespace VornicDraco
{
EStatus DecodeMesh(const uint8_t* Data, size_t Size, FMesh& Out, std::string* Error)
{
	Out = FMesh();
	if (Error)
	{
		*Error = "not implemented";
	}
	return Size >= 5 && Data ? EStatus::Unsupported : EStatus::NotDraco;
}
} // namespace VornicDraco
